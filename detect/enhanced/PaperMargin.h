#pragma once

#include "detect/Bitmap24.h"
#include "detect/enhanced/PageBackground.h"

#include <opencv2/core.hpp>

namespace tilvane::detect::enhanced {

/// Widens an item's rectangle over the pale paper around its print. The margin of a stamp
/// printed on white paper can differ from a cream or grey album page by less than the page's
/// own grain, pixel by pixel, so the outline stops at the print; along a whole line parallel
/// to a side the difference shows. Each side moves out while most pixels of such lines are
/// nearer to the paper's colour (the median just outside the rectangle) than to the page's,
/// then over the perforation teeth while some are. Returns `rect` unchanged when the paper
/// outside does not differ from the page.
cv::RotatedRect GrowOverMargin(const Bitmap24& page, const WorkingGrid& grid,
                               const BackgroundModel& background, const cv::RotatedRect& rect);

} // namespace tilvane::detect::enhanced
