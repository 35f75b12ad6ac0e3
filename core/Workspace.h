#pragma once

#include "core/PageDocument.h"
#include "core/Settings.h"

#include <QString>

namespace tilvane::core {

/// Everything a process works on: the user's settings, the base-name scheme, the one page
/// document and the folder the settings files live in. One instance per process, owned by
/// the main window or the command line and passed to the engine operations.
struct Workspace {
    Settings settings;
    BaseNameSettings baseNames;
    PageDocument doc;
    QString dataFolder;   ///< ends with a separator; empty in tests that keep no settings
};

} // namespace tilvane::core
