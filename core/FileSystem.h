#pragma once

#include <QString>

namespace tilvane::core {

/// True when something of that name is in its folder: a file, a folder, or a symbolic link
/// whether or not it leads anywhere (a dangling link is a taken name, not a free one).
bool EntryExists(const QString& path);

/// Makes writing beyond the process's file-size limit fail with an error (EFBIG) instead of
/// killing the process with SIGXFSZ in the middle of a write, so the failure is reported and
/// the temporary file removed. Called by every writer of files; the first call sets it.
void IgnoreFileSizeSignal();

} // namespace tilvane::core
