#pragma once

#include "core/EngineHost.h"
#include "core/Workspace.h"
#include "detect/DetectionState.h"

namespace tilvane::output {

/// Detects the splits of the open page again with the detector `ws.settings` chooses now
/// (standard, or enhanced when EnhancedDetection is set), for example right after the user
/// switched "Enhanced detection" in the Options menu. Discards the current splits with their
/// stamps and previews (the caller asks ConfirmUnsaved first when it must), runs FindSplits,
/// selects the first split and extracts every stamp at preview size. Opens the progress
/// display when it is not open; the caller closes it. Returns false and changes nothing when
/// no page has been processed (PageWidth is 0 or the page bitmap is empty).
bool RedetectPage(core::Workspace& ws, detect::DetectionState& state, core::EngineHost& host);

} // namespace tilvane::output
