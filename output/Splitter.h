#pragma once

#include "output/StampExtraction.h"

namespace tilvane::output {

/// Extracts split `nr` with its corners, width and height rounded to whole pixels and its
/// own quarter turn and flags. False (with `reason` when given) for an index outside the
/// list or when ExtractStamp fails.
bool Split(core::Workspace& ws, core::EngineHost& host, int nr, AntiAlias antiAlias, bool thumbOnly,
           QString* reason = nullptr);

/// Batch extraction at preview size with nearest-pixel sampling. With an empty list nothing
/// happens and false is returned. Unless `redrawOnly`: with `splitOnly` = -1 all stamps are
/// freed and every split is cropped, the progress showing Round(25 / count * (i + 1)) + 75
/// and "Cropping stamp #<i + 1>"; with another value the progress shows 0 and
/// "Processing..." and that split alone is cropped when it exists. True means the preview
/// panel must be refreshed.
bool DrawSplits(core::Workspace& ws, core::EngineHost& host, bool redrawOnly, int splitOnly);

/// Frees every stamp bitmap and preview image of the page.
void FreeStampBitmaps(core::Workspace& ws);

} // namespace tilvane::output
