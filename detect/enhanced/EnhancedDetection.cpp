#include "detect/enhanced/EnhancedDetection.h"

#include "detect/enhanced/GridDetection.h"

#include "detect/enhanced/Glare.h"
#include "detect/enhanced/ItemMask.h"
#include "detect/enhanced/ItemOutline.h"
#include "detect/enhanced/LargeMats.h"
#include "detect/enhanced/PageBackground.h"
#include "detect/enhanced/PalePaper.h"
#include "detect/enhanced/PaperMargin.h"
#include "detect/enhanced/RowBands.h"
#include "detect/enhanced/WorkingMemory.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace tilvane::detect::enhanced {

namespace {

/// Shortest stamp side as a share of the longer page side (7.4 mm on A4).
constexpr double kMinSideShare = 0.025;
/// Longest item side over its shortest: longer things are edges, bars and lines.
constexpr double kMaxAspect = 6.0;
/// Least share of its turned rectangle an item's cells must fill.
constexpr double kMinFill = 0.55;
/// Least printed share of an item's inner part (paper slips fall below).
constexpr double kMinPrintedShare = 0.15;
/// A broken outline takes in the pieces whose boxes share at least this part of the smaller of
/// the two boxes with its own.
constexpr double kJoinShare = 2.0 / 3;

/// The rectangle as a split shape: angle brought into (-45, 45] with the sides exchanged at
/// each quarter turn, then into [0, 360).
SplitShape ToShape(const cv::RotatedRect& r) {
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
    SplitShape s;
    s.centerpt = PointF{r.center.x, r.center.y};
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

/// Whether an outline on the working grid can be an item at all, when its cells fill at least
/// `minFill` of its turned rectangle.
bool PlausibleItem(const std::vector<cv::Point>& contour, const WorkingGrid& grid,
                   double minFill = kMinFill) {
    const double minSide = kMinSideShare * (grid.pageLonger / grid.k);
    const double area = cv::contourArea(contour);
    if (area < minSide * minSide * 0.5)
        return false;
    const cv::RotatedRect r = cv::minAreaRect(contour);
    const double shorter = std::min(r.size.width, r.size.height);
    const double longer = std::max(r.size.width, r.size.height);
    if (shorter + 1 < minSide || longer > kMaxAspect * shorter)
        return false;
    if (area < minFill * r.size.area())
        return false;
    // Scanner lid edges and gutter shadows run along the page edge.
    if (TouchesBorder(cv::boundingRect(contour), grid) &&
        (longer > 3 * shorter || longer > 0.45 * (grid.pageLonger / grid.k)))
        return false;
    return true;
}

/// Whether an outline is large enough for an item but shaped as none: too long, or running
/// along the page edge. Outlines that only fill too little of their rectangle are left to the
/// joining of broken outlines: a pale print falls apart so.
bool MisShapen(const std::vector<cv::Point>& contour, const WorkingGrid& grid) {
    const double minSide = kMinSideShare * (grid.pageLonger / grid.k);
    return cv::contourArea(contour) >= minSide * minSide && !PlausibleItem(contour, grid, 0);
}

/// A stamp whose paper looks like the page shows only its print. A framed design with a pale
/// inside then falls apart where its frame line is thinner than a cell: into pieces of the
/// frame and the perforation, each of the right size but filling little of its rectangle, and
/// loose parts of the design inside them. Such a piece takes in the pieces whose boxes mostly
/// share its box, their gaps of a cell are closed, and where that gives a plausible item its
/// outline replaces theirs.
void JoinBrokenOutlines(std::vector<std::vector<cv::Point>>& contours, const WorkingGrid& grid) {
    // Specks add nothing that the closing does not; leaving them out keeps noisy pages quick.
    const double minSide = kMinSideShare * (grid.pageLonger / grid.k);
    std::vector<std::size_t> pieces;
    std::vector<cv::Rect> boxes;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        const cv::Rect box = cv::boundingRect(contours[i]);
        if (9.0 * box.area() >= minSide * minSide) {
            pieces.push_back(i);
            boxes.push_back(box);
        }
    }
    const std::size_t n = pieces.size();
    std::vector<std::size_t> parent(n);
    for (std::size_t a = 0; a < n; ++a)
        parent[a] = a;
    auto root = [&](std::size_t a) {
        while (parent[a] != a)
            a = parent[a] = parent[parent[a]];
        return a;
    };
    bool anyBroken = false;
    for (std::size_t a = 0; a < n; ++a) {
        // A piece that fills enough of its box fills its turned rectangle no worse.
        const auto& contour = contours[pieces[a]];
        if (cv::contourArea(contour) >= kMinFill * boxes[a].area() ||
            PlausibleItem(contour, grid) || !PlausibleItem(contour, grid, 0))
            continue;
        anyBroken = true;
        for (std::size_t b = 0; b < n; ++b)
            if (b != a && (boxes[a] & boxes[b]).area() >=
                              kJoinShare * std::min(boxes[a].area(), boxes[b].area()))
                parent[root(b)] = root(a);
    }
    if (!anyBroken)
        return;
    std::vector<std::vector<std::size_t>> members(n);
    for (std::size_t a = 0; a < n; ++a)
        members[root(a)].push_back(a);
    const std::size_t count = contours.size();
    std::vector<bool> joined(count, false);
    for (const auto& group : members) {
        if (group.size() < 2)
            continue;
        cv::Rect box;
        for (std::size_t a : group)
            box |= boxes[a];
        // A cell of empty margin, into which the closing may grow and then shrink back.
        box = cv::Rect(box.x - 1, box.y - 1, box.width + 2, box.height + 2);
        cv::Mat cells(box.size(), CV_8U, cv::Scalar(0));
        for (std::size_t a : group)
            cv::drawContours(cells, contours, static_cast<int>(pieces[a]), cv::Scalar(255),
                             cv::FILLED, cv::LINE_8, cv::noArray(), INT_MAX, -box.tl());
        cv::morphologyEx(cells, cells, cv::MORPH_CLOSE,
                         cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)),
                         cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
        std::vector<std::vector<cv::Point>> outer;
        cv::findContours(cells, outer, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE, box.tl());
        if (outer.empty())
            continue;
        auto largest =
            std::max_element(outer.begin(), outer.end(), [](const auto& a, const auto& b) {
                return cv::contourArea(a) < cv::contourArea(b);
            });
        if (!PlausibleItem(*largest, grid))
            continue;
        for (std::size_t a : group)
            joined[pieces[a]] = true;
        contours.push_back(std::move(*largest));
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < contours.size(); ++i)
        if (i >= count || !joined[i]) {
            if (kept != i)
                contours[kept] = std::move(contours[i]);
            ++kept;
        }
    contours.resize(kept);
}

/// An item's rectangle, and whether it grew to the pale paper around it.
struct FoundItem {
    cv::RotatedRect rect;
    bool onPalePaper;
};

/// The shapes of the items found (in the order of their outlines), less those lying on the
/// pale paper another item grew to: the stamps of a souvenir sheet found one by one are the
/// sheet's, and found once.
std::vector<SplitShape> WithoutItemsOnSheets(const std::vector<std::optional<FoundItem>>& found) {
    std::vector<FoundItem> items;
    for (const std::optional<FoundItem>& f : found)
        if (f)
            items.push_back(*f);
    std::vector<bool> dropped(items.size(), false);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].onPalePaper || dropped[i])
            continue;
        cv::Point2f corners[4];
        items[i].rect.points(corners);
        const std::vector<cv::Point2f> sheet(corners, corners + 4);
        for (std::size_t j = 0; j < items.size(); ++j)
            if (j != i && !dropped[j] && items[j].rect.size.area() <= items[i].rect.size.area() &&
                cv::pointPolygonTest(sheet, items[j].rect.center, false) > 0)
                dropped[j] = true;
    }
    std::vector<SplitShape> shapes;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!dropped[i])
            shapes.push_back(ToShape(items[i].rect));
    return shapes;
}

} // namespace

std::vector<SplitShape> DetectOnGrid(const Bitmap24& page, const WorkingGrid& grid,
                                     const cv::Mat& samples, const BackgroundModel& background,
                                     const std::function<void(int percent)>& progress,
                                     WorkingMemory* memory) {
    cv::Mat matching =
        CountBackgroundPixels(page, grid, background, memory ? &memory->counts : nullptr);

    // A cell belongs to an item when fewer than k of its page pixels match the background:
    // then no background row or column crosses it, and a one-pixel gap separates items.
    cv::Mat items;
    if (memory) {
        UseLargeMemory(memory->items);
        memory->items.create(matching.rows, matching.cols, CV_8U);
        items = memory->items;
    } else {
        items = LargeMat(matching.rows, matching.cols, CV_8U);
    }
    cv::compare(matching, cv::Scalar(grid.k), items, cv::CMP_LT);
    matching.release(); // the counts are done with; the steps below take memory of their own
    RemoveThinLines(items);
    const double minSide = kMinSideShare * grid.pageLonger;
    CutAtSeams(page, grid, background, minSide, items);
    if (progress)
        progress(48);

    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(items, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    // Glare joins the items it crosses into a shape no item has: its washed-out page is taken
    // out of such shapes, and the items found again.
    std::vector<bool> misShapen(contours.size());
    for (std::size_t i = 0; i < contours.size(); ++i)
        misShapen[i] = MisShapen(contours[i], grid);
    if (RemoveGlare(items, samples, background, contours, misShapen)) {
        contours.clear();
        cv::findContours(items, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    }
    JoinBrokenOutlines(contours, grid);
    // The items on the cores, one at a time; each keeps its shape in its own place, and the
    // shapes are taken in the order of the outlines.
    std::vector<std::optional<FoundItem>> found(contours.size());
    ForEachItem(static_cast<int>(contours.size()), [&](int item) {
        const auto i = static_cast<std::size_t>(item);
        cv::Mat cells;
        if (!PlausibleItem(contours[i], grid))
            return;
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
            return;
        if (PrintedShare(samples, grid, background, *rect) < kMinPrintedShare)
            return;
        const cv::RotatedRect paper = GrowToPalePaper(page, grid, background, *rect);
        found[i] = FoundItem{paper, paper.size.area() > rect->size.area()};
    });
    std::vector<SplitShape> shapes = WithoutItemsOnSheets(found);
    if (progress)
        progress(75);
    return shapes;
}

void UseOneThread() {
    // OpenCV's calls here each take well under a millisecond: handing parts of them to its
    // thread pool costs more processor time in wake-ups than it saves, and page jobs run in
    // parallel already.
    static const bool singleThreaded = [] {
        cv::setNumThreads(0);
        return true;
    }();
    (void)singleThreaded;
}

std::vector<SplitShape>
DetectEnhancedSplitShapes(const Bitmap24& page, const std::function<void(int percent)>& progress) {
    return DetectEnhancedSplitShapes(page, progress, nullptr);
}

std::shared_ptr<WorkingMemory> NewWorkingMemory() {
    return std::make_shared<WorkingMemory>();
}

std::vector<SplitShape> DetectEnhancedSplitShapes(const Bitmap24& page,
                                                  const std::function<void(int percent)>& progress,
                                                  WorkingMemory* memory) {
    UseOneThread();
    const WorkingGrid grid = ChooseWorkingGrid(page.width(), page.height());
    if (page.isEmpty() || grid.width < kMinGridSide || grid.height < kMinGridSide) {
        if (progress) {
            progress(48);
            progress(75);
        }
        return {};
    }
    const cv::Mat samples = SampleCells(page, grid, memory ? &memory->samples : nullptr);
    const BackgroundModel background =
        EstimateBackground(samples, memory ? &memory->colour : nullptr);
    return DetectOnGrid(page, grid, samples, background, progress, memory);
}

} // namespace tilvane::detect::enhanced
