#pragma once

#include "detect/Bitmap24.h"
#include "detect/enhanced/PageBackground.h"

#include <opencv2/core.hpp>

namespace tilvane::detect::enhanced {

/// Widens an item's rectangle to the edge of pale paper around it: a souvenir sheet whose wide
/// margin, or a stamp whose white margin, differs from a white page by less than the page's
/// own grain pixel by pixel, and which the background estimate takes in as page where it is
/// wide. Along whole lines parallel to the sides the paper's edge shows as a step between two
/// steady levels. The rectangle grows to the nearest such step beyond each side, but only when
/// all four are found and the step runs along the whole of each new side; then again from
/// there, so that a stamp's own margin and the sheet it is printed on are both taken in.
/// Returns `rect` unchanged when no paper edge surrounds it.
cv::RotatedRect GrowToPalePaper(const Bitmap24& page, const WorkingGrid& grid,
                                const BackgroundModel& background, const cv::RotatedRect& rect);

} // namespace tilvane::detect::enhanced
