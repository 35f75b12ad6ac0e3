#include "detect/enhanced/ItemOutline.h"

#include "detect/enhanced/HistogramMedian.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace tilvane::detect::enhanced {

namespace {

/// Walks from (x, y) one page pixel at a time by (dx, dy) while the next pixel differs from
/// the background. Returns the last differing pixel, or nothing when the walk went on for
/// more than `limit` steps. The page edge ends a walk like background does.
std::optional<cv::Point> WalkOut(const Bitmap24& page, const WorkingGrid& grid,
                                 const BackgroundModel& bg, cv::Point p, int dx, int dy,
                                 int limit) {
    auto differs = [&](int x, int y) {
        return bg.foreground(page.pixel(x, y), grid.cellX(x), grid.cellY(y));
    };
    for (int steps = 0;; ++steps) {
        const int nx = p.x + dx, ny = p.y + dy;
        if (nx < 0 || ny < 0 || nx >= page.width() || ny >= page.height() || !differs(nx, ny))
            return p;
        if (steps >= limit)
            return std::nullopt;
        p = cv::Point(nx, ny);
    }
}

/// The first pixel from `p` on, moving by (dx, dy) for at most `reach` pixels, that differs
/// from the background.
std::optional<cv::Point> FirstDiffering(const Bitmap24& page, const WorkingGrid& grid,
                                        const BackgroundModel& bg, cv::Point p, int dx, int dy,
                                        int reach) {
    for (int i = 0; i < reach; ++i, p += cv::Point(dx, dy)) {
        if (p.x < 0 || p.y < 0 || p.x >= page.width() || p.y >= page.height())
            return std::nullopt;
        if (bg.foreground(page.pixel(p.x, p.y), grid.cellX(p.x), grid.cellY(p.y)))
            return p;
    }
    return std::nullopt;
}

} // namespace

ItemSpans SpansOfLabel(const cv::Mat& labels, int label, cv::Rect box) {
    ItemSpans s;
    s.box = box;
    s.rowFirst.assign(static_cast<std::size_t>(box.height), -1);
    s.rowLast.assign(static_cast<std::size_t>(box.height), -1);
    s.columnFirst.assign(static_cast<std::size_t>(box.width), -1);
    s.columnLast.assign(static_cast<std::size_t>(box.width), -1);
    for (int j = 0; j < box.height; ++j) {
        const int* row = labels.ptr<int>(j);
        for (int i = 0; i < box.width; ++i) {
            if (row[i] != label)
                continue;
            const int x = box.x + i, y = box.y + j;
            auto& rf = s.rowFirst[static_cast<std::size_t>(j)];
            auto& cf = s.columnFirst[static_cast<std::size_t>(i)];
            if (rf < 0)
                rf = x;
            s.rowLast[static_cast<std::size_t>(j)] = x;
            if (cf < 0)
                cf = y;
            s.columnLast[static_cast<std::size_t>(i)] = y;
        }
    }
    return s;
}

std::optional<cv::RotatedRect> OutlineRectangle(const Bitmap24& page, const WorkingGrid& grid,
                                                const BackgroundModel& bg, const ItemSpans& spans) {
    const int k = grid.k;
    // From one cell inside the item's cells to beyond its teeth: the cells stop up to a cell
    // short of the paper edge, and teeth reach about 0.6 mm (a five-hundredth of an A4 side).
    const int limit = 3 * k + 4 + grid.pageLonger / 500;
    std::vector<cv::Point2f> points;
    auto walkPair = [&](int first, int last, int across, bool rows) {
        // Start one cell inside each end (or in the middle of a narrow span).
        int a = (first + 1) * k, b = last * k - 1;
        if (last - first < 2)
            a = b = (first + last + 1) * k / 2;
        const int along = rows ? 1 : 0;
        auto at = [&](int pos) { return rows ? cv::Point(pos, across) : cv::Point(across, pos); };
        const int dx = along, dy = 1 - along;
        if (auto s = FirstDiffering(page, grid, bg, at(a), dx, dy, k + 1))
            if (auto e = WalkOut(page, grid, bg, *s, -dx, -dy, limit))
                points.emplace_back(rows ? cv::Point2f(e->x, e->y + 0.5f)
                                         : cv::Point2f(e->x + 0.5f, e->y));
        if (auto s = FirstDiffering(page, grid, bg, at(b), -dx, -dy, k + 1))
            if (auto e = WalkOut(page, grid, bg, *s, dx, dy, limit))
                points.emplace_back(rows ? cv::Point2f(e->x + 1.0f, e->y + 0.5f)
                                         : cv::Point2f(e->x + 0.5f, e->y + 1.0f));
    };
    for (int j = 0; j < spans.box.height; ++j) {
        const int first = spans.rowFirst[static_cast<std::size_t>(j)];
        if (first < 0)
            continue;
        const int last = spans.rowLast[static_cast<std::size_t>(j)];
        for (int dy = 0; dy < k; ++dy)
            walkPair(first, last, (spans.box.y + j) * k + dy, true);
    }
    for (int i = 0; i < spans.box.width; ++i) {
        const int first = spans.columnFirst[static_cast<std::size_t>(i)];
        if (first < 0)
            continue;
        const int last = spans.columnLast[static_cast<std::size_t>(i)];
        for (int dx = 0; dx < k; ++dx)
            walkPair(first, last, (spans.box.x + i) * k + dx, false);
    }
    if (points.size() < 3)
        return std::nullopt;
    std::vector<cv::Point2f> hull;
    cv::convexHull(points, hull);
    if (hull.size() < 3)
        return std::nullopt;
    return cv::minAreaRect(hull);
}

double PrintedShare(const cv::Mat& samples, const WorkingGrid& grid, const BackgroundModel& bg,
                    const cv::RotatedRect& rect) {
    const double angle = rect.angle * CV_PI / 180.0;
    const double c = std::cos(angle), s = std::sin(angle);
    const double hw = rect.size.width / 2, hh = rect.size.height / 2;
    if (!(hw > 0 && hh > 0))
        return 0;
    const cv::Rect box =
        rect.boundingRect() & cv::Rect(0, 0, grid.width * grid.k, grid.height * grid.k);
    std::array<ByteHistogram, 3> band{};
    int bandCount = 0;
    const int k = grid.k;
    const int cx0 = box.x / k, cx1 = std::min((box.x + box.width - 1) / k, grid.width - 1);
    const int cy0 = box.y / k, cy1 = std::min((box.y + box.height - 1) / k, grid.height - 1);
    // Per row, the cells whose centres lie in a band of the rectangle's frame form ranges:
    // inner is where both |u| and |v| are at most 0.6 (u, v as shares of the half sides),
    // the band where both are at most 0.95 but not both under 0.82.
    const double offset = k / 2 + 0.5 - rect.center.x;
    struct Span {
        int first, last;
    };
    // The cells cx0..cx1 of row `py` (centre minus rectangle centre) with |a px + b py| <= t.
    auto slab = [&](double a, double b, double py, double t) {
        const double at = b * py;
        if (std::fabs(a) < 1e-12)
            return std::fabs(at) <= t ? Span{cx0, cx1} : Span{cx0, cx0 - 1};
        double p0 = (-t - at) / a, p1 = (t - at) / a;
        if (p0 > p1)
            std::swap(p0, p1);
        const double lo = std::ceil((p0 - offset) / k), hi = std::floor((p1 - offset) / k);
        return Span{static_cast<int>(std::clamp<double>(lo, cx0, cx1 + 1.0)),
                    static_cast<int>(std::clamp<double>(hi, cx0 - 1.0, cx1))};
    };
    auto both = [&](double py, double share) {
        const Span u = slab(c, s, py, share * hw), v = slab(-s, c, py, share * hh);
        return Span{std::max(u.first, v.first), std::min(u.last, v.last)};
    };
    std::size_t innerCount = 0;
    auto addBand = [&](int cy, int first, int last) {
        const std::uint8_t* p = samples.ptr<std::uint8_t>(cy) + 3 * first;
        for (int cx = first; cx <= last; ++cx, p += 3) {
            for (std::size_t ch = 0; ch < 3; ++ch)
                ++band[ch][p[ch]];
            ++bandCount;
        }
    };
    for (int cy = cy0; cy <= cy1; ++cy) {
        const double py = cy * k + k / 2 + 0.5 - rect.center.y;
        const Span inner = both(py, 0.6), outer = both(py, 0.95), middle = both(py, 0.82);
        innerCount += static_cast<std::size_t>(std::max(0, inner.last - inner.first + 1));
        if (middle.first > middle.last) {
            addBand(cy, outer.first, outer.last);
        } else {
            addBand(cy, outer.first, std::min(outer.last, middle.first - 1));
            addBand(cy, std::max(outer.first, middle.last + 1), outer.last);
        }
    }
    if (innerCount == 0 || bandCount == 0)
        return 0;
    // The paper's colour: the band's median per channel.
    int paper[3];
    for (std::size_t ch = 0; ch < 3; ++ch)
        paper[ch] = HistogramMedian(band[ch], bandCount);
    const int ink = std::max(30, bg.threshold);
    std::size_t printed = 0;
    for (int cy = cy0; cy <= cy1; ++cy) {
        const Span inner = both(cy * k + k / 2 + 0.5 - rect.center.y, 0.6);
        const std::uint8_t* p = samples.ptr<std::uint8_t>(cy) + 3 * inner.first;
        for (int cx = inner.first; cx <= inner.last; ++cx, p += 3)
            printed +=
                std::abs(p[0] - paper[0]) + std::abs(p[1] - paper[1]) + std::abs(p[2] - paper[2]) >
                ink;
    }
    return static_cast<double>(printed) / static_cast<double>(innerCount);
}

} // namespace tilvane::detect::enhanced
