#include "detect/enhanced/ItemMask.h"

#include "detect/enhanced/BackgroundDistance.h"
#include "detect/enhanced/LargeMats.h"
#include "detect/enhanced/RowBands.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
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
/// Where the group's outline steps by at least this share of the shortest item side across a
/// line of block-like perforation, the line parts two items that touch, not the stamps of a
/// block (a block is cut as one rectangle of paper).
constexpr double kStepShare = 0.08;
/// The outline either side of such a line is read from this share of the shortest item side
/// away from it on (clear of the teeth) to three times as far.
constexpr double kStepReachShare = 0.12;
/// Two touching items show background along all of the line between them, from the teeth on
/// either side: the longest stretch without it is at most this share of the shortest item side.
/// (A line along the edges of shorter neighbours runs through the taller item's print.)
constexpr double kBlindShare = 0.4;
/// Rounds of seam search: the whole page, then the pieces of what was cut, and so on.
constexpr int kCutRounds = 3;
/// The outline either side must run steady: its middle half within this many times the step.
constexpr double kSteadySpread = 1.5;
/// Background is looked for this many page pixels either side of a seam.
constexpr int kSeamReach = 2;
/// A valley is judged against the pixels this far either side.
constexpr int kValleyReach = 2;

/// Whether a run of set cells [start, end) on a line of `size` cells holds a segment of
/// `length` cells centred as OpenCV centres its kernels, the cells beyond the ends counting as
/// set: then the opening with that segment keeps the run whole, otherwise it clears it.
bool SegmentFits(int start, int end, int size, int length) {
    const int anchor = length / 2;
    const int lo = start == 0 ? 0 : start + anchor;
    const int hi = end == size ? end - 1 : end - length + anchor;
    return lo <= hi && lo <= end - 1 && hi >= start;
}

/// The opening of `items` with a horizontal (or vertical) segment of `length` cells, the
/// page border counting as set, found run by run: a long kernel costs nothing more. Also
/// which rows (columns) hold such runs. Nothing when no run is long enough.
struct LongRunMap {
    cv::Mat runs;
    std::vector<std::uint8_t> holds;
};

std::optional<LongRunMap> LongRuns(const cv::Mat& items, int length, bool vertical) {
    LongRunMap map;
    const int size = vertical ? items.rows : items.cols;
    const int lines = vertical ? items.cols : items.rows;
    auto at = [&](int line, int i) {
        return vertical ? items.at<std::uint8_t>(i, line) : items.ptr<std::uint8_t>(line)[i];
    };
    auto mark = [&](int line, int start, int end) {
        if (map.runs.empty()) {
            map.runs = LargeMat(items.rows, items.cols, CV_8U);
            map.runs.setTo(0);
            map.holds.assign(static_cast<std::size_t>(lines), 0);
        }
        map.holds[static_cast<std::size_t>(line)] = 1;
        if (vertical)
            map.runs(cv::Rect(line, start, 1, end - start)).setTo(255);
        else
            std::fill(map.runs.ptr<std::uint8_t>(line) + start,
                      map.runs.ptr<std::uint8_t>(line) + end, std::uint8_t{255});
    };
    // A run that can hold the segment touches an end of its line or is at least `length`
    // long, so it holds an end or a multiple of `length`: only runs through those cells are
    // measured, position by position across all lines (row by row for columns).
    std::vector<int> next(static_cast<std::size_t>(lines), 0); // cells before it are measured
    for (int p = 0;; p += length) {
        const int q = std::min(p, size - 1);
        for (int line = 0; line < lines; ++line) {
            int& n = next[static_cast<std::size_t>(line)];
            if (q < n || !at(line, q))
                continue;
            int start = q, end = q + 1;
            while (start > 0 && at(line, start - 1))
                --start;
            while (end < size && at(line, end))
                ++end;
            if (SegmentFits(start, end, size, length))
                mark(line, start, end);
            n = end;
        }
        if (q == size - 1)
            break;
    }
    return map.runs.empty() ? std::nullopt : std::optional<LongRunMap>(std::move(map));
}

/// One direction of RemoveThinLines: runs of at least `length` cells, less those at least
/// five cells thick and those with item cells within three cells on both sides.
void RemoveLines(cv::Mat& items, int length, bool vertical) {
    const std::optional<LongRunMap> found = LongRuns(items, length, vertical);
    if (!found)
        return;
    const cv::Size across = vertical ? cv::Size(5, 1) : cv::Size(1, 5);
    const cv::Size straddle = vertical ? cv::Size(7, 1) : cv::Size(1, 7);
    // A line changes only cells within a few cells of it across: the work is done on the bands
    // of rows (columns) that hold runs, widened by more than the kernels reach.
    constexpr int kBandMargin = 8;
    const cv::Mat& runs = found->runs;
    const int lines = vertical ? items.cols : items.rows;
    auto held = [&](int i) { return found->holds[static_cast<std::size_t>(i)] != 0; };
    for (int i = 0; i < lines;) {
        if (!held(i)) {
            ++i;
            continue;
        }
        int end = i + 1; // the band runs on while runs lie within twice the margin
        for (int j = end; j < lines && j < end + 2 * kBandMargin; ++j)
            if (held(j))
                end = j + 1;
        const int a = std::max(0, i - kBandMargin), b = std::min(lines, end + kBandMargin);
        const cv::Rect band =
            vertical ? cv::Rect(a, 0, b - a, items.rows) : cv::Rect(0, a, items.cols, b - a);
        cv::Mat thick, inside;
        cv::morphologyEx(runs(band), thick, cv::MORPH_OPEN,
                         cv::getStructuringElement(cv::MORPH_RECT, across));
        cv::erode(items(band), inside, cv::getStructuringElement(cv::MORPH_RECT, straddle));
        const cv::Mat remove = runs(band) & ~thick & ~inside;
        items(band).setTo(0, remove);
        i = end;
    }
}

/// The seam search over one direction of a group: `count` lines (page columns or rows)
/// starting at page line `first`, looked at across `positions` sampled page positions `step`
/// pixels apart. Only lines [from, to) can become seams (a seam keeps `minSide` from the
/// group's ends), so only they are tallied. The positions may be added in any order.
class SeamSearch {
  public:
    /// `inside(line, position)` says whether the cell there belongs to an item; the group's
    /// extent along each line runs from its first to its last such position.
    template <typename Inside>
    SeamSearch(int first, int count, int from, int to, int positions, const Inside& inside)
        : first_(first), count_(count), from_(from), to_(to),
          lo_(static_cast<std::size_t>(count), -1), hi_(static_cast<std::size_t>(count), -1),
          any_(static_cast<std::size_t>(count), 0), both_(any_), on_(any_), spans_(any_),
          blind_(any_), longestBlind_(any_) {
        // Every line's extent, not only those that can become seams: the outline either side
        // of a seam tells touching items from a block.
        for (int i = 0; i < count; ++i) {
            int lo = 0, hi = positions - 1;
            while (lo < positions && !inside(i, lo))
                ++lo;
            if (lo == positions)
                continue;
            while (!inside(i, hi))
                --hi;
            lo_[static_cast<std::size_t>(i)] = lo;
            hi_[static_cast<std::size_t>(i)] = hi;
        }
    }

    /// Adds position `r`: `strong[i - base]` (1 or 0) says whether line i shows clearly
    /// background there, for lines from - 2 to to + 2 (0 for lines beyond the group).
    /// Counts per line the positions with background on it or within reach (any), on both
    /// sides at once (both), and on the line itself (on).
    void add(int r, const std::uint8_t* strong, int base) {
        static_assert(kSeamReach == 2);
        // Without branches, so that the walk over the lines runs on vector registers.
        for (int i = from_; i < to_; ++i) {
            const auto u = static_cast<std::size_t>(i);
            const int within = static_cast<int>(r >= lo_[u]) & static_cast<int>(r <= hi_[u]);
            const std::uint8_t* line = strong + (i - base);
            const int left = line[-2] | line[-1], right = line[1] | line[2];
            const int centre = line[0];
            spans_[u] += within;
            const int seen = left | right | centre;
            any_[u] += within & seen;
            blind_[u] = within ? (seen ? 0 : blind_[u] + 1) : blind_[u];
            longestBlind_[u] = std::max(longestBlind_[u], blind_[u]);
            both_[u] += within & left & right;
            on_[u] += within & centre;
        }
    }

    /// Adds the tallies of line i at once, when the caller walks the lines instead of the
    /// positions: positions from(i) to to(i) lie within the group's extent.
    int extentFirst(int i) const { return lo_[static_cast<std::size_t>(i)]; }
    int extentLast(int i) const { return hi_[static_cast<std::size_t>(i)]; }
    void addLine(int i, int any, int both, int on, int longestBlind) {
        const auto u = static_cast<std::size_t>(i);
        spans_[u] += hi_[u] - lo_[u] + 1;
        any_[u] += any;
        longestBlind_[u] = std::max(longestBlind_[u], longestBlind);
        both_[u] += both;
        on_[u] += on;
    }

    /// The page lines to cut.
    std::vector<int> seams(int minSide, int step) const;

  private:
    /// Whether the group's extent differs either side of line i by at least `least` positions
    /// at its start or its end, read on the lines `near` to `far` away on either side.
    bool stepsAt(int i, int near, int far, double least) const;

    int first_, count_, from_, to_;
    std::vector<int> lo_, hi_, any_, both_, on_, spans_;
    /// Per line the positions since background was last seen on or beside it, and the most.
    std::vector<int> blind_, longestBlind_;
};

bool SeamSearch::stepsAt(int i, int near, int far, double least) const {
    // The median extent of each side, and how far its middle half spreads: the edge of an
    // item runs steady (its teeth aside), the print of a pale item that fell into pieces does
    // not.
    struct Side {
        double median = -1, spread = 0;
    };
    auto side = [&](const std::vector<int>& extent, int a, int b) {
        std::vector<int> v;
        for (int j = std::max(0, a); j <= std::min(count_ - 1, b); ++j)
            if (lo_[static_cast<std::size_t>(j)] >= 0)
                v.push_back(extent[static_cast<std::size_t>(j)]);
        Side s;
        if (v.empty())
            return s;
        std::sort(v.begin(), v.end());
        s.median = v[v.size() / 2];
        s.spread = v[v.size() * 3 / 4] - v[v.size() / 4];
        return s;
    };
    for (const std::vector<int>* extent : {&lo_, &hi_}) {
        const Side before = side(*extent, i - far, i - near),
                   after = side(*extent, i + near, i + far);
        if (before.median >= 0 && after.median >= 0 &&
            std::abs(before.median - after.median) >= least &&
            std::max(before.spread, after.spread) <= kSteadySpread * least)
            return true;
    }
    return false;
}

std::vector<int> SeamSearch::seams(int minSide, int step) const {
    // Lines with background along most of their extent come in runs a few pixels wide. The
    // line of a run with the most background on it decides: a clean gap line, or background
    // from holes on one side or the other (the teeth of two stamps) is a seam; holes centred
    // on the line, background on both sides in the same rows, are the perforation of a block.
    std::vector<int> seams;
    int best = -1;
    double runAny = 0; // the most background any line of the run shows
    const int minSpan = std::max(1, minSide / step);
    const int count = count_;
    for (int i = 0; i <= count; ++i) {
        const auto u = static_cast<std::size_t>(std::min(i, count - 1));
        const bool inRun = i < count && i >= minSide && i < count - minSide &&
                           spans_[u] >= minSpan && any_[u] >= kRunShare * spans_[u];
        if (inRun) {
            if (best < 0 || on_[u] * spans_[static_cast<std::size_t>(best)] >
                                on_[static_cast<std::size_t>(best)] * spans_[u])
                best = i;
            runAny = std::max(runAny, static_cast<double>(any_[u]) / spans_[u]);
            continue;
        }
        if (best < 0)
            continue;
        const auto b = static_cast<std::size_t>(best);
        if (on_[b] >= kGapShare * spans_[b] ||
            (runAny >= kSeamShare && both_[b] <= kBlockShare * any_[b]) ||
            (longestBlind_[b] <= kBlindShare * minSpan &&
             stepsAt(best, std::max(1, static_cast<int>(kStepReachShare * minSide)),
                     std::max(2, static_cast<int>(3 * kStepReachShare * minSide)),
                     std::max(2.0, kStepShare * minSide / step))))
            seams.push_back(first_ + best);
        best = -1;
        runAny = 0;
    }
    return seams;
}

/// Decides per page pixel whether it is clearly background, or on a light page a thin valley
/// towards it: a gap of a pixel or two that the scanner's blur and the JPEG coding have
/// filled in with the papers on either side. (On a dark page the printed lines of the stamps
/// are such valleys too.)
class GapTest {
  public:
    explicit GapTest(const BackgroundModel& bg)
        : strongLimit_(static_cast<std::uint16_t>(std::max(bg.threshold / 2, 8))),
          valleyLimit_(static_cast<std::uint16_t>(3 * bg.threshold)),
          light_(bg.dominant.B + bg.dominant.G + bg.dominant.R >= 180) {}

    /// The verdicts for `n` pixels of a page row from their distances and those of the same
    /// columns kValleyReach rows above and below.
    void across(const std::uint16_t* above, const std::uint16_t* distances,
                const std::uint16_t* below, int n, std::uint8_t* __restrict strong) const {
        static_assert(kValleyReach == 2);
        const Limits l = limits();
        for (int i = 0; i < n; ++i)
            strong[i] = Verdict(l, distances[i], std::min(above[i], below[i]));
    }

    /// `distances` holds the background distances of a line of pixels with kValleyReach
    /// more at each end; `strong` gets the verdict for the inner `n` of them, with two zeros
    /// at each end.
    void run(const std::uint16_t* distances, int n, std::uint8_t* __restrict strong) const {
        static_assert(kValleyReach == 2);
        strong[0] = strong[1] = strong[n + 2] = strong[n + 3] = 0;
        const Limits l = limits();
        for (int i = 2; i < n + 2; ++i)
            strong[i] = Verdict(l, distances[i], std::min(distances[i - 2], distances[i + 2]));
    }

  private:
    /// The limits as plain values: read through `this`, the compiler would reload them for
    /// every pixel, as the verdicts are bytes that may alias them.
    struct Limits {
        std::uint16_t strong, valley, light;
    };
    Limits limits() const {
        return {strongLimit_, valleyLimit_, light_ ? std::uint16_t{1} : std::uint16_t{0}};
    }

    /// Of a pixel at distance `d` from the background between pixels at least `sides` from
    /// it. Sixteen-bit terms (distances reach 765) and no branch, so that the loops above run
    /// on vector registers.
    static std::uint8_t Verdict(Limits l, std::uint16_t d, std::uint16_t sides) {
        const auto tenD = static_cast<std::uint16_t>(10 * d);
        const auto sixSides = static_cast<std::uint16_t>(6 * sides);
        return static_cast<std::uint8_t>((d <= l.strong) |
                                         ((d <= l.valley) & (tenD <= sixSides) & l.light));
    }

    std::uint16_t strongLimit_, valleyLimit_;
    bool light_;
};

/// The groups CutAtSeams searches (those at least `least` page pixels wide or high on a grid
/// of cell size `k`), as indices into `contours`, gathered into sets whose boxes overlap one
/// another in a chain; the boxes of two sets share no cell. Sets and their indices in the
/// order of the contours.
std::vector<std::vector<std::size_t>>
OverlappingSets(const std::vector<std::vector<cv::Point>>& contours, int k, int least) {
    std::vector<std::size_t> searched;
    std::vector<cv::Rect> boxes;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        const cv::Rect box = cv::boundingRect(contours[i]);
        if (box.width * k >= least || box.height * k >= least) {
            searched.push_back(i);
            boxes.push_back(box);
        }
    }
    std::vector<std::size_t> parent(searched.size());
    for (std::size_t a = 0; a < parent.size(); ++a)
        parent[a] = a;
    auto root = [&](std::size_t a) {
        while (parent[a] != a)
            a = parent[a] = parent[parent[a]];
        return a;
    };
    for (std::size_t a = 0; a < boxes.size(); ++a)
        for (std::size_t b = a + 1; b < boxes.size(); ++b)
            if ((boxes[a] & boxes[b]).area() > 0)
                parent[std::max(root(a), root(b))] = std::min(root(a), root(b));
    std::vector<std::vector<std::size_t>> sets;
    std::vector<std::size_t> setOf(searched.size());
    for (std::size_t a = 0; a < searched.size(); ++a) {
        const std::size_t r = root(a);
        if (r == a) {
            setOf[a] = sets.size();
            sets.emplace_back();
        }
        sets[setOf[r]].push_back(searched[a]);
    }
    return sets;
}

} // namespace

void RemoveThinLines(cv::Mat& items) {
    const int longX = std::max(3, items.cols * 3 / 10), longY = std::max(3, items.rows * 3 / 10);
    RemoveLines(items, longX, false);
    RemoveLines(items, longY, true);
}

void CutAtSeams(const Bitmap24& page, const WorkingGrid& grid, const BackgroundModel& bg,
                double minSide, cv::Mat& items) {
    const int k = grid.k;
    const GapTest gapTest(bg);
    const int side = static_cast<int>(minSide);
    const int step = std::max(1, k / 2);
    const int pageWidth = page.width(), pageHeight = page.height();
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(items, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);

    // The search of one group, which reads and clears cells of its own box only; true when it
    // cut the group.
    auto cutGroup = [&](const std::vector<cv::Point>& contour) {
        bool cut = false;
        // Reused by both directions: distances with kValleyReach pixels more at each end, and
        // the verdicts.
        std::vector<std::uint16_t> distances;
        std::vector<std::uint8_t> strong;
        // The expected background of the stretch of page row being compared, and its cell row.
        std::vector<std::uint8_t> expectedBuffer;
        const std::uint8_t* expected = nullptr;
        int expectedRow = -1;
        std::vector<std::uint16_t> spanDistances;

        const cv::Rect box = cv::boundingRect(contour);
        const int x0 = box.x * k, y0 = box.y * k, w = box.width * k, h = box.height * k;
        if (w < 2 * side && h < 2 * side)
            return false;
        if (w >= 2 * side) {
            // Page columns across sampled page rows.
            const int positions = (h + step - 1) / step;
            expectedRow = -1;
            std::vector<int> lineCell(static_cast<std::size_t>(w));
            for (int i = 0; i < w; ++i)
                lineCell[static_cast<std::size_t>(i)] = (x0 + i) / k;
            SeamSearch search(x0, w, side, w - side, positions, [&](int i, int r) {
                return items.at<std::uint8_t>((y0 + r * step) / k,
                                              lineCell[static_cast<std::size_t>(i)]) != 0;
            });
            // Verdicts for the lines within reach of those that can become seams, `lines` of
            // them from box line `base`; their distances take two pixels more at each end,
            // page columns cx - 2 to cx + lines + 2, those beyond the page edge taken from it.
            const int base = std::max(0, side - 2), lines = std::min(w, w - side + 2) - base;
            const int cx = x0 + base;
            const int xa = std::max(0, cx - 2), xb = std::min(pageWidth, cx + lines + 2);
            distances.resize(static_cast<std::size_t>(lines) + 4);
            strong.resize(static_cast<std::size_t>(lines) + 4);
            for (int r = 0; r < positions; ++r) {
                const int y = std::min(y0 + r * step, pageHeight - 1);
                std::uint16_t* d = distances.data() + (xa - (cx - 2));
                if (grid.cellY(y) != expectedRow) {
                    expectedRow = grid.cellY(y);
                    expected = ExpectedSpan(bg, grid, expectedRow, xa, xb, expectedBuffer);
                }
                BackgroundDistances(page.bits() + page.rowBytes() * y + 3 * xa, expected, xb - xa,
                                    d);
                for (int j = 0; j < xa - (cx - 2); ++j)
                    distances[static_cast<std::size_t>(j)] = d[0];
                for (int j = xb - (cx - 2); j < lines + 4; ++j)
                    distances[static_cast<std::size_t>(j)] = d[xb - xa - 1];
                gapTest.run(distances.data(), lines, strong.data());
                search.add(r, strong.data() + 2, base);
            }
            for (int x : search.seams(side, step)) {
                items(cv::Rect(x / k, box.y, 1, box.height)).setTo(0);
                cut = true;
            }
        }
        if (h >= 2 * side) {
            // Page rows across sampled page columns, a band of columns at a time: the
            // distances are gathered row by row and kept per column.
            const int positions = (w + step - 1) / step;
            expectedRow = -1;
            std::vector<int> lineCell(static_cast<std::size_t>(h));
            for (int i = 0; i < h; ++i)
                lineCell[static_cast<std::size_t>(i)] = (y0 + i) / k;
            SeamSearch search(y0, h, side, h - side, positions, [&](int i, int r) {
                return items.at<std::uint8_t>(lineCell[static_cast<std::size_t>(i)],
                                              (x0 + r * step) / k) != 0;
            });
            // As above: page rows cy - 2 to cy + lines + 2. They are walked in order, with
            // the distances of the last five rows at the sampled columns and the verdicts of
            // the last five lines, each line tallied once the verdicts two lines beyond it
            // are known.
            const int base = std::max(0, side - 2), lines = std::min(h, h - side + 2) - base;
            const int cy = y0 + base;
            const auto n = static_cast<std::size_t>(positions);
            distances.resize(5 * n);
            strong.assign(5 * n, 0);
            // The page columns from x0 on are compared in one flat walk and every step-th
            // distance kept.
            const int span = std::min(w, pageWidth - x0);
            std::vector<std::uint16_t>& all = spanDistances;
            all.resize(static_cast<std::size_t>(span));
            auto distanceRow = [&](int u) { // page row cy - 2 + u
                const int y = std::clamp(cy - 2 + u, 0, pageHeight - 1);
                if (grid.cellY(y) != expectedRow) {
                    expectedRow = grid.cellY(y);
                    expected = ExpectedSpan(bg, grid, expectedRow, x0, x0 + span, expectedBuffer);
                }
                std::uint16_t* d = &distances[static_cast<std::size_t>(u % 5) * n];
                const std::uint8_t* pixels = page.bits() + page.rowBytes() * y + 3 * x0;
                if (step == 1 && span == positions) {
                    BackgroundDistances(pixels, expected, span, d);
                    return;
                }
                BackgroundDistances(pixels, expected, span, all.data());
                // Positions past the page edge repeat its last column.
                const int inside = std::min(positions, (span - 1) / step + 1);
                for (int r = 0; r < inside; ++r)
                    d[r] = all[static_cast<std::size_t>(r * step)];
                std::fill(d + inside, d + positions, all[static_cast<std::size_t>(span - 1)]);
            };
            auto rowOf = [&](std::vector<std::uint8_t>& v, int t) {
                return &v[static_cast<std::size_t>((t + 5) % 5) * n];
            };
            auto distancesOf = [&](int u) {
                return &distances[static_cast<std::size_t>(u % 5) * n];
            };
            for (int u = 0; u < 4 && u < lines + 4; ++u)
                distanceRow(u);
            for (int t = 0; t < lines + 2; ++t) {
                std::uint8_t* verdicts = rowOf(strong, t);
                if (t < lines) {
                    distanceRow(t + 4);
                    gapTest.across(distancesOf(t), distancesOf(t + 2), distancesOf(t + 4),
                                   positions, verdicts);
                } else {
                    std::fill(verdicts, verdicts + n, std::uint8_t{0});
                }
                const int i = t - 2 + base; // the line now known two lines either side
                if (i < side || i >= h - side || search.extentFirst(i) < 0)
                    continue;
                const std::uint8_t *a0 = rowOf(strong, t - 4), *a1 = rowOf(strong, t - 3),
                                   *c = rowOf(strong, t - 2), *b0 = rowOf(strong, t - 1),
                                   *b1 = verdicts;
                int any = 0, both = 0, on = 0, blind = 0, longestBlind = 0;
                for (int r = search.extentFirst(i); r <= search.extentLast(i); ++r) {
                    const int above = a0[r] | a1[r], below = b0[r] | b1[r];
                    const int seen = above | below | c[r];
                    any += seen;
                    blind = seen ? 0 : blind + 1;
                    longestBlind = std::max(longestBlind, blind);
                    both += above & below;
                    on += c[r];
                }
                search.addLine(i, any, both, on, longestBlind);
            }
            for (int y : search.seams(side, step)) {
                items(cv::Rect(box.x, y / k, box.width, 1)).setTo(0);
                cut = true;
            }
        }
        return cut;
    };
    // A group reads and clears cells of its own box only, so groups whose boxes share no
    // cell are searched side by side on the cores; those whose boxes overlap are searched
    // one after the other in their order, as the cuts in one may change what the next sees.
    // The pieces of a group that was cut are searched again: the rows of a grid whose rows
    // are shifted against each other part only once the rows are apart.
    for (int round = 0; round < kCutRounds && !contours.empty(); ++round) {
        const std::vector<std::vector<std::size_t>> sets = OverlappingSets(contours, k, 2 * side);
        std::vector<char> cut(contours.size(), 0);
        ForEachItem(static_cast<int>(sets.size()), [&](int set) {
            for (std::size_t i : sets[static_cast<std::size_t>(set)])
                cut[i] = cutGroup(contours[i]) ? 1 : 0;
        });
        std::vector<cv::Rect> cutBoxes;
        for (std::size_t i = 0; i < contours.size(); ++i)
            if (cut[i])
                cutBoxes.push_back(cv::boundingRect(contours[i]));
        if (cutBoxes.empty() || round + 1 == kCutRounds)
            break;
        std::vector<std::vector<cv::Point>> all, pieces;
        cv::findContours(items, all, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
        for (auto& contour : all) {
            const cv::Rect box = cv::boundingRect(contour);
            if (std::any_of(cutBoxes.begin(), cutBoxes.end(),
                            [&](const cv::Rect& b) { return (box & b) == box; }))
                pieces.push_back(std::move(contour));
        }
        contours = std::move(pieces);
    }
}

} // namespace tilvane::detect::enhanced
