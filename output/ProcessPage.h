#pragma once

#include "core/EngineHost.h"
#include "core/Workspace.h"
#include "detect/DetectionState.h"

namespace tilvane::output {

/// Whether a processed page gets its preview-size stamps (the window shows them; the command
/// line extracts each stamp at full size when it writes it and needs no previews).
enum class Previews { Extract, Skip };

/// What every newly arrived page goes through (the page bitmap, PageDPI and PageName already
/// set, the old splits cleared): counts the page, takes its size, detects the splits when
/// automatic detection is on, selects the first split and extracts every stamp at preview
/// size. Opens the progress display when it is not open; the caller closes it.
void ProcessPage(core::Workspace& ws, detect::DetectionState& state, core::EngineHost& host,
                 Previews previews = Previews::Extract);

} // namespace tilvane::output
