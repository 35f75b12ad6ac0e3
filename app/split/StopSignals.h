#pragma once

namespace tilvane::app {

/// Makes SIGINT, SIGTERM and SIGHUP end the process only after the temporary files of
/// writes in progress are removed (output::temporaryfiles). The signals are blocked in the
/// calling thread and every thread started after, and a thread of its own waits for them;
/// it then removes the files, holds their lock so that no new one appears, and raises the
/// signal again with its default action, so the process still ends killed by that signal.
/// Call first thing in main, before any other thread is started.
void RemoveTemporaryFilesWhenStopped();

} // namespace tilvane::app
