#include "detect/enhanced/ItemMask.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace tilvane::detect::enhanced {

namespace {

/// Least share of a seam's extent that must show background.
constexpr double kSeamShare = 0.64;
/// Lines with background along this share of their extent form the runs a seam is sought in.
constexpr double kRunShare = 0.45;
/// A line with background along this share of its extent is a gap whatever its sides show.
constexpr double kGapShare = 0.9;
/// Most rows with background on both sides of a seam, as a share of its background rows.
constexpr double kBlockShare = 0.8;
/// Background is looked for this many page pixels either side of a seam.
constexpr int kSeamReach = 2;
/// A valley is judged against the pixels this far either side.
constexpr int kValleyReach = 2;

/// One direction of RemoveThinLines: `along` is the kernel of a long run, `across` of a
/// thick one, `straddle` of the cells on both sides.
void RemoveLines(cv::Mat& items, cv::Size along, cv::Size across, cv::Size straddle) {
    cv::Mat runs, thick, inside;
    cv::morphologyEx(items, runs, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, along));
    cv::morphologyEx(runs, thick, cv::MORPH_OPEN,
                     cv::getStructuringElement(cv::MORPH_RECT, across));
    cv::erode(items, inside, cv::getStructuringElement(cv::MORPH_RECT, straddle));
    cv::Mat remove = runs & ~thick & ~inside;
    items.setTo(0, remove);
}

/// Seam search over one direction. `lines` page lines (columns when `columns`), each
/// `extent` pixels long; `strong(line, pos)` says whether the page pixel there is clearly
/// background and `inside(line, pos)` whether its cell belongs to the group. Returns the
/// lines to cut.
template <typename Strong, typename Inside>
std::vector<int> FindSeams(int first, int count, int posFirst, int posCount, int step, int minSide,
                           const Strong& strong, const Inside& inside) {
    // The group's extent along each line, from its first to its last cell there.
    std::vector<int> lo(static_cast<std::size_t>(count), -1),
        hi(static_cast<std::size_t>(count), -1);
    for (int pos = posFirst; pos < posFirst + posCount; pos += step)
        for (int i = 0; i < count; ++i)
            if (inside(first + i, pos)) {
                if (lo[static_cast<std::size_t>(i)] < 0)
                    lo[static_cast<std::size_t>(i)] = pos;
                hi[static_cast<std::size_t>(i)] = pos;
            }
    // Per line: rows with background on it or within reach (any), on both sides at once
    // (both), and on the line itself (on).
    std::vector<int> any(static_cast<std::size_t>(count), 0), both(any), on(any), spans(any);
    std::vector<int> prefix(static_cast<std::size_t>(count) + 1);
    auto sum = [&](int a, int b) { // strong pixels on lines [a, b)
        a = std::clamp(a, 0, count), b = std::clamp(b, 0, count);
        return prefix[static_cast<std::size_t>(b)] - prefix[static_cast<std::size_t>(a)];
    };
    for (int pos = posFirst; pos < posFirst + posCount; pos += step) {
        prefix[0] = 0;
        for (int i = 0; i < count; ++i)
            prefix[static_cast<std::size_t>(i) + 1] =
                prefix[static_cast<std::size_t>(i)] + strong(first + i, pos);
        for (int i = 0; i < count; ++i) {
            const auto u = static_cast<std::size_t>(i);
            if (pos < lo[u] || pos > hi[u])
                continue;
            ++spans[u];
            const bool left = sum(i - kSeamReach, i) > 0,
                       right = sum(i + 1, i + 1 + kSeamReach) > 0;
            const bool centre = sum(i, i + 1) > 0;
            any[u] += left || right || centre;
            both[u] += left && right;
            on[u] += centre;
        }
    }
    // Lines with background along most of their extent come in runs a few pixels wide. The
    // line of a run with the most background on it decides: a clean gap line, or background
    // from holes on one side or the other (the teeth of two stamps) is a seam; holes centred
    // on the line, background on both sides in the same rows, are the perforation of a block.
    std::vector<int> seams;
    int best = -1;
    double runAny = 0; // the most background any line of the run shows
    const int minSpan = std::max(1, minSide / step);
    for (int i = 0; i <= count; ++i) {
        const auto u = static_cast<std::size_t>(std::min(i, count - 1));
        const bool inRun = i < count && i >= minSide && i < count - minSide &&
                           spans[u] >= minSpan && any[u] >= kRunShare * spans[u];
        if (inRun) {
            if (best < 0 || on[u] * spans[static_cast<std::size_t>(best)] >
                                on[static_cast<std::size_t>(best)] * spans[u])
                best = i;
            runAny = std::max(runAny, static_cast<double>(any[u]) / spans[u]);
            continue;
        }
        if (best < 0)
            continue;
        const auto b = static_cast<std::size_t>(best);
        if (on[b] >= kGapShare * spans[b] ||
            (runAny >= kSeamShare && both[b] <= kBlockShare * any[b]))
            seams.push_back(first + best);
        best = -1;
        runAny = 0;
    }
    return seams;
}

} // namespace

void RemoveThinLines(cv::Mat& items) {
    const int longX = std::max(3, items.cols * 3 / 10), longY = std::max(3, items.rows * 3 / 10);
    RemoveLines(items, cv::Size(longX, 1), cv::Size(1, 5), cv::Size(1, 7));
    RemoveLines(items, cv::Size(1, longY), cv::Size(5, 1), cv::Size(7, 1));
}

void CutAtSeams(const Bitmap24& page, const WorkingGrid& grid, const BackgroundModel& bg,
                double minSide, cv::Mat& items) {
    const int k = grid.k;
    const int strongLimit = std::max(bg.threshold / 2, 8);
    auto distance = [&](int x, int y) {
        x = std::clamp(x, 0, page.width() - 1);
        y = std::clamp(y, 0, page.height() - 1);
        const TRGB32 p = page.pixel(x, y);
        const std::uint8_t* b = bg.colour.ptr<std::uint8_t>(std::min(y / k, grid.height - 1)) +
                                3 * std::min(x / k, grid.width - 1);
        return std::abs(p.B - b[0]) + std::abs(p.G - b[1]) + std::abs(p.R - b[2]);
    };
    // Clearly background, or on a light page a thin valley towards it: a gap of a pixel or
    // two that the scanner's blur and the JPEG coding have filled in with the papers on either
    // side. (On a dark page the printed lines of the stamps are such valleys too.)
    const bool light = bg.dominant.B + bg.dominant.G + bg.dominant.R >= 180;
    auto gapLike = [&](int x, int y, int dx, int dy) {
        const int d = distance(x, y);
        if (d <= strongLimit)
            return true;
        if (!light)
            return false;
        const int sides = std::min(distance(x - dx, y - dy), distance(x + dx, y + dy));
        return d <= 3 * bg.threshold && 10 * d <= 6 * sides;
    };
    auto strong = [&](int x, int y) { return gapLike(x, y, kValleyReach, 0); };
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(items, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    const int side = static_cast<int>(minSide);
    const int step = std::max(1, k / 2);
    for (const auto& contour : contours) {
        const cv::Rect box = cv::boundingRect(contour);
        const int x0 = box.x * k, y0 = box.y * k, w = box.width * k, h = box.height * k;
        if (w < 2 * side && h < 2 * side)
            continue;
        auto inside = [&](int x, int y) { return items.at<std::uint8_t>(y / k, x / k) != 0; };
        if (w >= 2 * side) {
            const auto seams = FindSeams(x0, w, y0, h, step, side, strong, inside);
            for (int x : seams)
                items(cv::Rect(x / k, box.y, 1, box.height)).setTo(0);
        }
        if (h >= 2 * side) {
            const auto seams = FindSeams(
                y0, h, x0, w, step, side,
                [&](int y, int x) { return gapLike(x, y, 0, kValleyReach); },
                [&](int y, int x) { return inside(x, y); });
            for (int y : seams)
                items(cv::Rect(box.x, y / k, box.width, 1)).setTo(0);
        }
    }
}

} // namespace tilvane::detect::enhanced
