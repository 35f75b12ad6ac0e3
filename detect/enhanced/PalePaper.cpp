#include "detect/enhanced/PalePaper.h"

#include "detect/enhanced/RectSides.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace tilvane::detect::enhanced {

namespace {

/// Least difference, B + G + R, between the medians of the paper and the page either side of
/// an edge (a line's median over a hundred pixels or more is steady to a level or two).
constexpr int kMinStep = 6;
/// Most spread, B + G + R, of the line medians within one steady level.
constexpr int kSteadyRange = 6;
/// Share of an edge's pieces that must show the step, all the same way.
constexpr double kEdgeShare = 0.8;
constexpr int kEdgePieces = 10;
/// Share of a line's pixels nearer the paper than the page for it to be teeth, and how much
/// more often than over the open page's grain.
constexpr double kTeethShare = 0.15;
constexpr double kGrainAllowance = 0.1;
/// A step whose far side lies this near the page's dominant level, B + G + R, ends the search.
constexpr int kClearPage = 3;
/// Rounds of growth: a stamp's margin, then the sheet around it.
constexpr int kMaxRounds = 3;

int Level(RGB32 p) {
    return p.B + p.G + p.R;
}

class PaleEdges {
  public:
    PaleEdges(const Bitmap24& page, const WorkingGrid& grid, const BackgroundModel& bg)
        : page_(page), grid_(grid), bg_(bg) {
        const int longer = grid.pageLonger;
        step_ = std::max(1, longer / 1500);
        gap_ = std::max(2, longer / 400);     // about 0.75 mm on A4: blur and teeth
        plateau_ = std::max(3, longer / 150); // about 2 mm of steady level either side
        reach_ = std::max(plateau_, longer / 4);
        teeth_ = std::max(2, longer / 250); // about 1.2 mm
    }

    /// The rectangle grown to the next pale-paper edge beyond every side, if there is one.
    std::optional<cv::RotatedRect> growOnce(const cv::RotatedRect& rect) const {
        const std::array<Side, 4> sides = SidesOf(rect);
        const cv::Point2d centre(rect.center.x, rect.center.y);
        // Most items lie on open page: what lies just outside each side matches the page's
        // dominant colour there, and there is no paper to grow over.
        const int dominant = bg_.dominant.B + bg_.dominant.G + bg_.dominant.R;
        for (const Side& s : sides) {
            const int level =
                lineLevel(centre, s, gap_ + plateau_ / 2 + 0.5, -0.8 * s.half, 0.8 * s.half);
            if (level < 0 || std::abs(level - dominant) < kMinStep)
                return std::nullopt;
        }
        double grow[4];
        int sign[4];
        for (std::size_t i = 0; i < 4; ++i) {
            const std::optional<std::pair<double, int>> edge =
                nearestStep(centre, sides[i], dominant);
            if (!edge)
                return std::nullopt;
            grow[i] = edge->first;
            sign[i] = edge->second;
        }
        // Paper is paper all round: lighter than the page on every side, or darker.
        if (sign[0] != sign[1] || sign[0] != sign[2] || sign[0] != sign[3])
            return std::nullopt;
        const cv::RotatedRect grown = GrownBy(rect, grow);
        for (const Side& s : SidesOf(grown))
            if (!stepAlongWholeSide(cv::Point2d(grown.center.x, grown.center.y), s, sign[0]))
                return std::nullopt;
        return grown;
    }

  private:
    /// Visits the page pixels of the line `offset` outside side `s` (inside when negative),
    /// from `from` to `to` along it, `every` pixels apart; false when the line leaves the page.
    template <typename Visit>
    bool walk(const cv::Point2d& centre, const Side& s, double offset, double from, double to,
              double every, Visit&& visit) const {
        const cv::Point2d base = centre + s.normal * (s.distance + offset);
        for (double t = from; t <= to; t += every) {
            const cv::Point2d p = base + s.along * t;
            const int x = FloorToInt(p.x), y = FloorToInt(p.y);
            if (x < 0 || y < 0 || x >= page_.width() || y >= page_.height())
                return false;
            visit(page_.pixel(x, y));
        }
        return true;
    }

    /// The median of the levels gathered, or -1 with fewer than `least`.
    int medianLevel(std::size_t least) const {
        if (levels_.size() < least)
            return -1;
        auto mid = levels_.begin() + static_cast<std::ptrdiff_t>(levels_.size() / 2);
        std::nth_element(levels_.begin(), mid, levels_.end());
        return *mid;
    }

    /// The median level of the line `offset` outside side `s`, from `from` to `to` along it;
    /// -1 when the line leaves the page.
    int lineLevel(const cv::Point2d& centre, const Side& s, double offset, double from,
                  double to) const {
        levels_.clear();
        if (!walk(centre, s, offset, from, to, 2, [&](RGB32 p) { levels_.push_back(Level(p)); }))
            return -1;
        return medianLevel(8);
    }

    /// Whether the levels [a, b) hold steady; their median in `level`.
    static bool Steady(const std::vector<int>& m, int a, int b, int& level) {
        if (a < 0 || b > static_cast<int>(m.size()) || a >= b)
            return false;
        std::vector<int> v(m.begin() + a, m.begin() + b);
        if (std::find(v.begin(), v.end(), -1) != v.end())
            return false;
        const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        if (*hi - *lo > kSteadyRange)
            return false;
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        level = v[v.size() / 2];
        return true;
    }

    /// The step beyond side `s` from steady paper to steady page, as the distance to move the
    /// side out and the sign of paper minus page. Of several, the one whose far side comes
    /// nearest the page's dominant colour: the edge of a sheet, not the tint of its middle or
    /// the stamp's own margin on it.
    std::optional<std::pair<double, int>> nearestStep(const cv::Point2d& centre, const Side& s,
                                                      int dominant) const {
        struct Candidate {
            int edge, paper, open;
        };
        std::optional<Candidate> best;
        const int n = reach_ / step_;
        const int g = (gap_ + step_ - 1) / step_, w = (plateau_ + step_ - 1) / step_;
        const double span = 0.8 * s.half;
        std::vector<int> m;
        m.reserve(static_cast<std::size_t>(n));
        for (int j = 0; j < n; ++j) {
            m.push_back(lineLevel(centre, s, j * step_ + 0.5, -span, span));
            if (m.back() < 0)
                break;
            // The edge at j - g - w is decided once the page beyond it is in.
            const int e = j - g - w + 1;
            int paper = 0, open = 0;
            if (e - g - w < 0 || !Steady(m, e - g - w, e - g + 1, paper) ||
                !Steady(m, e + g, e + g + w, open))
                continue;
            if (std::abs(paper - open) < kMinStep)
                continue;
            // The far side is open page: it matches the page's background there.
            const cv::Point2d p = centre + s.normal * (s.distance + (e + g) * step_);
            const int x = std::clamp(static_cast<int>(p.x), 0, page_.width() - 1),
                      y = std::clamp(static_cast<int>(p.y), 0, page_.height() - 1);
            const std::uint8_t* b =
                bg_.colour.ptr<std::uint8_t>(grid_.cellY(y)) + 3 * grid_.cellX(x);
            if (std::abs(open - (b[0] + b[1] + b[2])) > bg_.threshold)
                continue;
            if (!best || std::abs(open - dominant) < std::abs(best->open - dominant))
                best = Candidate{e, paper, open};
            if (std::abs(open - dominant) <= kClearPage)
                break;
        }
        if (!best)
            return std::nullopt;
        return std::pair<double, int>(
            overTeeth(centre, s, best->edge * step_, best->paper, best->open),
            best->paper > best->open ? 1 : -1);
    }

    /// The share of the line `offset` outside side `s` nearer the paper's level than the
    /// page's.
    double paperShare(const cv::Point2d& centre, const Side& s, double offset, int paper,
                      int open) const {
        const double span = 0.8 * s.half;
        int near = 0, total = 0;
        const bool onPage = walk(centre, s, offset, -span, span, 2, [&](RGB32 p) {
            const int level = Level(p);
            near += std::abs(level - paper) < std::abs(level - open);
            ++total;
        });
        return onPage && total > 0 ? static_cast<double>(near) / total : 0.0;
    }

    /// The edge found at `edge` from the line medians lies where half of each line is paper:
    /// halfway over perforation teeth. It moves out while the lines still show the teeth,
    /// paper more often than the open page beyond shows its grain so.
    double overTeeth(const cv::Point2d& centre, const Side& s, double edge, int paper,
                     int open) const {
        const double grain = paperShare(centre, s, edge + teeth_ + gap_, paper, open);
        const double least = std::max(kTeethShare, grain + kGrainAllowance);
        double d = edge;
        while (d < edge + teeth_ && paperShare(centre, s, d + 0.5, paper, open) >= least)
            d += 1;
        return d;
    }

    /// The median level of the band of lines from `near` to `far` outside side `s` (inside
    /// for negative offsets), between `from` and `to` along it; -1 when it leaves the page.
    int bandLevel(const cv::Point2d& centre, const Side& s, double near, double far, double from,
                  double to) const {
        levels_.clear();
        const double first = std::min(near, far), last = std::max(near, far);
        for (double d = first; d <= last; d += step_)
            if (!walk(centre, s, d, from, to, 1, [&](RGB32 p) { levels_.push_back(Level(p)); }))
                return -1;
        return medianLevel(1);
    }

    /// Whether side `s` is a paper edge along most of its length: pieces of it with the paper
    /// inside and the page outside, differing by the step the same way.
    bool stepAlongWholeSide(const cv::Point2d& centre, const Side& s, int sign) const {
        const double piece = 1.8 * s.half / kEdgePieces;
        int showing = 0;
        for (int i = 0; i < kEdgePieces; ++i) {
            const double from = -0.9 * s.half + i * piece, to = from + piece;
            const int inside = bandLevel(centre, s, -gap_ - 0.5, -gap_ - plateau_ + 0.5, from, to),
                      outside = bandLevel(centre, s, gap_ + 0.5, gap_ + plateau_ - 0.5, from, to);
            if (inside < 0 || outside < 0)
                return false;
            showing += (inside - outside) * sign >= kMinStep * 2 / 3;
        }
        return showing >= kEdgeShare * kEdgePieces;
    }

    const Bitmap24& page_;
    const WorkingGrid& grid_;
    const BackgroundModel& bg_;
    int step_, gap_, plateau_, reach_, teeth_;
    mutable std::vector<int> levels_;
};

} // namespace

cv::RotatedRect GrowToPalePaper(const Bitmap24& page, const WorkingGrid& grid,
                                const BackgroundModel& background, const cv::RotatedRect& rect) {
    if (!(rect.size.width > 2 && rect.size.height > 2))
        return rect;
    const PaleEdges edges(page, grid, background);
    cv::RotatedRect current = rect;
    for (int round = 0; round < kMaxRounds; ++round) {
        const std::optional<cv::RotatedRect> grown = edges.growOnce(current);
        if (!grown)
            break;
        current = *grown;
    }
    return current;
}

} // namespace tilvane::detect::enhanced
