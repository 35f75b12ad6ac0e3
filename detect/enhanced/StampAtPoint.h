#pragma once

#include "detect/Bitmap24.h"
#include "detect/SplitGeometry.h"

#include <optional>

namespace tilvane::detect::enhanced {

/// The stamp under page point `at`: the enhanced detector's turned rectangle (paper, teeth and
/// margin) of the item that contains the point, or nothing when no stamp-like item does.
///
/// The detector runs on a square window of the page centred on the point, about four times
/// `typicalSide` (page pixels; the longer side of the page's other stamps, or a guess from the
/// resolution), so that the page around the stamp shows what the background is. An item cut
/// by the window's edge inside the page does not count; the window then doubles, up to the
/// whole page, as it does when nothing is found. The smallest item containing the point wins.
/// The point outside the page, or a page too small to search, gives nothing.
std::optional<SplitShape> FindStampAt(const Bitmap24& page, PointF at, double typicalSide);

/// Whether `p` lies inside the turned rectangle of `shape` (its border included).
bool ShapeContains(const SplitShape& shape, PointF p);

} // namespace tilvane::detect::enhanced
