#pragma once

#include "detect/Bitmap24.h"
#include "detect/enhanced/PageBackground.h"

#include <opencv2/core.hpp>

namespace tilvane::detect::enhanced {

/// Removes thin straight lines (film edges of stockbook strips, ruled lines, thin scanner
/// edges) from `items` (CV_8U, 255 = item cell): cells of runs longer than 30 percent of the
/// page side that are under five cells thick, except where an item lies above and below
/// (or left and right of) them, so a line crossing a stamp keeps the stamp whole.
void RemoveThinLines(cv::Mat& items);

/// Separates items that touch: within each group of item cells it looks at full resolution
/// for page columns and rows along which at least 72 percent of the group's extent shows
/// background within two pixels (the gap between two stamps, or their teeth and the holes
/// between them), at least `minSide` page pixels from the group's ends, and clears the
/// cells of the best such line of each run. A block of unseparated stamps shows background
/// only through its holes, about half of its extent, and stays whole.
void CutAtSeams(const Bitmap24& page, const WorkingGrid& grid, const BackgroundModel& background,
                double minSide, cv::Mat& items);

} // namespace tilvane::detect::enhanced
