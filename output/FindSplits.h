#pragma once

#include "core/EngineHost.h"
#include "core/Workspace.h"
#include "detect/DetectionState.h"

namespace tilvane::output {

/// Replaces the split list with the splits found on the page bitmap: detection on the
/// reduced grid, a split per kept cluster, reading order and automatic names, then the page
/// margins added to every split. Reports progress at 48 and 75 percent; a failure of the map
/// builder is shown once and the run goes on with what was built. Expects the stamps of the
/// old splits to be freed and PageWidth/PageHeight to be set.
void FindSplits(core::Workspace& ws, detect::TDetectionState& state, core::EngineHost& host);

} // namespace tilvane::output
