#pragma once

#include "detect/Bitmap24.h"
#include "detect/enhanced/PageBackground.h"

#include <opencv2/core.hpp>

#include <optional>
#include <vector>

namespace tilvane::detect::enhanced {

/// Where one item lies on the working grid: for each working row of its bounding box the
/// first and last cell of the item in that row (-1 for none), and the same per column.
struct ItemSpans {
    cv::Rect box; ///< working cells
    std::vector<int> rowFirst, rowLast;
    std::vector<int> columnFirst, columnLast;
};

/// The spans of the cells labelled `label` in `labels` (CV_32S), a map of the working cells
/// of `box` only (its cell (0, 0) is the box's top left cell).
ItemSpans SpansOfLabel(const cv::Mat& labels, int label, cv::Rect box);

/// The smallest turned rectangle around the item's paper in page pixels (edges of pixels,
/// perforation teeth included). From just inside the item's cells each page row walks out to
/// the left and to the right and each page column up and down while the pixels differ from
/// the background; the last differing pixels are the outline. A walk that does not end
/// within a few cells ran into something touching the item (a neighbour without a gap, a
/// film edge line) and is ignored. Nothing when fewer than three outline points are found.
std::optional<cv::RotatedRect> OutlineRectangle(const Bitmap24& page, const WorkingGrid& grid,
                                                const BackgroundModel& background,
                                                const ItemSpans& spans);

/// The share (0 to 1) of the inner part of `rect` (page pixels; the middle 60 percent of each
/// side) whose samples differ clearly from the item's own paper, taken as the median colour
/// of a band just inside its edge. Printed stamps cover most of it; paper slips with a few
/// handwritten lines little.
double PrintedShare(const cv::Mat& samples, const WorkingGrid& grid,
                    const BackgroundModel& background, const cv::RotatedRect& rect);

} // namespace tilvane::detect::enhanced
