#pragma once

#include "core/EngineHost.h"
#include "core/Workspace.h"
#include "detect/DetectionState.h"

namespace tilvane::output {

/// Whether the enhanced detector's frames are compared with the standard detector's, which
/// marks those the two disagree about (FrameChecks); the window shows the marks, the command
/// line does not need them.
enum class CrossCheck { WithStandard, None };

/// Replaces the split list with the splits found on the page bitmap by the detector the
/// settings choose, then puts them into reading order and names them automatically.
///
/// Standard detection (the default): detection on the reduced grid, a split per kept cluster,
/// and after naming the page margins added to every split; a failure of the map builder is
/// shown once and the run goes on with what was built. Enhanced detection
/// (`settings.EnhancedDetection`): the tight, possibly turned rectangles of the enhanced
/// detector, which are not grown; with `crossCheck` the standard detector runs at the same
/// time on another thread, into `state`, and its frames are compared with the enhanced ones;
/// without, `state` is left as it was. Either reports progress at 48 and 75 percent. Every
/// split found carries the reasons it needs a look (FrameChecks). Expects the stamps of the
/// old splits to be freed and PageWidth/PageHeight to be set.
void FindSplits(core::Workspace& ws, detect::DetectionState& state, core::EngineHost& host,
                CrossCheck crossCheck = CrossCheck::WithStandard);

} // namespace tilvane::output
