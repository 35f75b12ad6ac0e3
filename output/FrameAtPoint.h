#pragma once

#include "core/PageDocument.h"
#include "detect/SplitGeometry.h"

#include <optional>

namespace tilvane::output {

/// The longer side of a typical stamp on the page, page pixels: the median of the page's
/// splits, or 35 mm at the page's resolution (300 DPI when it has none) on a page without.
double TypicalStampSide(const core::PageDocument& doc);

/// The frame of the stamp under page point `at` (turned rectangle with teeth and margin),
/// searched around the point with the enhanced detector; nothing when no stamp-like item
/// contains the point. Serves a click in add mode and `tilvane-split --frame-at`.
std::optional<detect::SplitShape> FrameAtPoint(const core::PageDocument& doc, detect::PointF at);

} // namespace tilvane::output
