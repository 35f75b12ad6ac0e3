#include "detect/enhanced/EnhancedDetection.h"

#include "detect/enhanced/ItemMask.h"
#include "detect/enhanced/ItemOutline.h"
#include "detect/enhanced/PageBackground.h"
#include "detect/enhanced/PaperMargin.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cmath>

namespace tilvane::detect::enhanced {

namespace {

/// Fewest working cells a side must have for a page to be searched at all.
constexpr int kMinGridSide = 16;
/// Shortest stamp side as a share of the longer page side (7.4 mm on A4).
constexpr double kMinSideShare = 0.025;
/// Longest item side over its shortest: longer things are edges, bars and lines.
constexpr double kMaxAspect = 6.0;
/// Least share of its turned rectangle an item's cells must fill.
constexpr double kMinFill = 0.55;
/// Least printed share of an item's inner part (paper slips fall below).
constexpr double kMinPrintedShare = 0.15;

/// The rectangle as a split shape: angle brought into (-45, 45] with the sides exchanged at
/// each quarter turn, then into [0, 360).
TSplitShape ToShape(const cv::RotatedRect& r) {
    double angle = r.angle;
    double w = r.size.width, h = r.size.height;
    while (angle > 45) {
        angle -= 90;
        std::swap(w, h);
    }
    while (angle <= -45) {
        angle += 90;
        std::swap(w, h);
    }
    TSplitShape s;
    s.centerpt = TFPoint{r.center.x, r.center.y};
    s.width = w;
    s.height = h;
    s.rotangle = NormalizeAngle(angle);
    UpdateCorners(s);
    return s;
}

bool TouchesBorder(const cv::Rect& box, const WorkingGrid& grid) {
    return box.x <= 0 || box.y <= 0 || box.x + box.width >= grid.width ||
           box.y + box.height >= grid.height;
}

/// Whether an outline on the working grid can be an item at all.
bool PlausibleItem(const std::vector<cv::Point>& contour, const WorkingGrid& grid) {
    const double minSide = kMinSideShare * std::max(grid.width, grid.height);
    const double area = cv::contourArea(contour);
    if (area < minSide * minSide * 0.5)
        return false;
    const cv::RotatedRect r = cv::minAreaRect(contour);
    const double shorter = std::min(r.size.width, r.size.height);
    const double longer = std::max(r.size.width, r.size.height);
    if (shorter + 1 < minSide || longer > kMaxAspect * shorter)
        return false;
    if (area < kMinFill * r.size.area())
        return false;
    // Scanner lid edges and gutter shadows run along the page edge.
    if (TouchesBorder(cv::boundingRect(contour), grid) &&
        (longer > 3 * shorter || longer > 0.45 * std::max(grid.width, grid.height)))
        return false;
    return true;
}

} // namespace

std::vector<TSplitShape>
DetectEnhancedSplitShapes(const Bitmap24& page, const std::function<void(int percent)>& progress) {
    std::vector<TSplitShape> shapes;
    const WorkingGrid grid = ChooseWorkingGrid(page.width(), page.height());
    if (page.isEmpty() || grid.width < kMinGridSide || grid.height < kMinGridSide) {
        if (progress) {
            progress(48);
            progress(75);
        }
        return shapes;
    }
    const cv::Mat samples = SampleCells(page, grid);
    const BackgroundModel background = EstimateBackground(samples);
    const cv::Mat matching = CountBackgroundPixels(page, grid, background);

    // A cell belongs to an item when fewer than k of its page pixels match the background:
    // then no background row or column crosses it, and a one-pixel gap separates items.
    cv::Mat items;
    cv::compare(matching, cv::Scalar(grid.k), items, cv::CMP_LT);
    RemoveThinLines(items);
    const double minSide = kMinSideShare * std::max(page.width(), page.height());
    CutAtSeams(page, grid, background, minSide, items);
    if (progress)
        progress(48);

    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(items, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    cv::Mat cells;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        if (!PlausibleItem(contours[i], grid))
            continue;
        // Filled, so that holes inside the item (pale print, perforations of a sheet) count;
        // drawn into a map of the item's own box only.
        const cv::Rect box = cv::boundingRect(contours[i]);
        cells.create(box.size(), CV_32S);
        cells.setTo(0);
        cv::drawContours(cells, contours, static_cast<int>(i), cv::Scalar(1), cv::FILLED,
                         cv::LINE_8, cv::noArray(), INT_MAX, -box.tl());
        const ItemSpans spans = SpansOfLabel(cells, 1, box);
        std::optional<cv::RotatedRect> rect = OutlineRectangle(page, grid, background, spans);
        if (rect)
            rect = GrowOverMargin(page, grid, background, *rect);
        if (!rect || std::min(rect->size.width, rect->size.height) < minSide)
            continue;
        if (PrintedShare(samples, grid, background, *rect) < kMinPrintedShare)
            continue;
        shapes.push_back(ToShape(*rect));
    }
    if (progress)
        progress(75);
    return shapes;
}

} // namespace tilvane::detect::enhanced
