#include "detect/enhanced/PaperMargin.h"

#include "detect/enhanced/HistogramMedian.h"
#include "detect/enhanced/RectSides.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace tilvane::detect::enhanced {

namespace {

/// Least L1 distance over B, G and R between the paper and the page for a margin to count.
constexpr int kMinPaperContrast = 15;
/// Share of a line's pixels that must look like paper to be margin, and to be teeth.
constexpr double kMarginShare = 0.5;
constexpr double kTeethShare = 0.15;
/// On a grained page whose mean colour is near the paper's: the share of a line's pixels that
/// must look like paper to be margin, and the most the open page beyond may show.
constexpr double kPlainShare = 0.8;
constexpr double kMaxGrainShare = 0.5;
/// The open page is grained when neighbouring pixels along a line differ by this much on
/// average (L1 over B, G and R), and by this factor more than along the paper.
constexpr double kMinGrain = kMinPaperContrast;
constexpr double kGrainOverPaper = 2;
/// Teeth must look like paper more often than this over the open page's grain.
constexpr double kGrainAllowance = 0.1;
/// Share of the line past the teeth that must match the page: the paper ends in open page.
constexpr double kOpenShare = 0.6;
/// Sides that must show a margin for the rectangle to grow.
constexpr int kMinMarginSides = 2;
/// Lines within this many pixels of the outline may still be the print's blurred edge.
constexpr int kEdgeBlur = 3;
/// Pixels this far apart along a line are looked at.
constexpr double kAlongStep = 3;
/// Lines are looked at along the middle of each side (corners may be cut or touch others).
constexpr double kSideShare = 0.8;

int Distance(RGB32 p, const std::uint8_t* c) {
    return std::abs(p.B - c[0]) + std::abs(p.G - c[1]) + std::abs(p.R - c[2]);
}

} // namespace

cv::RotatedRect GrowOverMargin(const Bitmap24& page, const WorkingGrid& grid,
                               const BackgroundModel& bg, const cv::RotatedRect& rect) {
    if (!(rect.size.width > 2 && rect.size.height > 2))
        return rect;
    const std::array<Side, 4> sides = SidesOf(rect);
    const cv::Point2d centre(rect.center.x, rect.center.y);
    const int longer = grid.pageLonger;
    // A margin of up to about 8 mm and teeth of up to about 1.2 mm on an A4 page.
    const int maxMargin = std::max(2, longer / 36), maxTeeth = std::max(2, longer / 250);

    // The page pixel at `offset` pixels outside a side, `t` along it; false off the page.
    auto pixelAt = [&](const Side& s, double offset, double t, int& x, int& y) {
        const cv::Point2d p = centre + s.normal * (s.distance + offset) + s.along * t;
        x = FloorToInt(p.x);
        y = FloorToInt(p.y);
        return x >= 0 && y >= 0 && x < page.width() && y < page.height();
    };
    auto forEachOnLine = [&](const Side& s, double offset, auto&& visit) {
        const double reach = kSideShare * s.half;
        for (double t = -reach; t <= reach; t += kAlongStep) {
            int x, y;
            if (pixelAt(s, offset, t, x, y))
                visit(x, y);
        }
    };

    // The paper's colour: the median of the first few lines outside all four sides, past the
    // print's blurred edge.
    std::array<ByteHistogram, 3> histogram{};
    int n = 0;
    for (const Side& s : sides)
        for (double offset = kEdgeBlur + 0.5; offset < kEdgeBlur + 4; offset += 1)
            forEachOnLine(s, offset, [&](int x, int y) {
                const RGB32 p = page.pixel(x, y);
                ++histogram[0][p.B], ++histogram[1][p.G], ++histogram[2][p.R];
                ++n;
            });
    if (n == 0)
        return rect;
    std::uint8_t paper[3];
    for (std::size_t c = 0; c < 3; ++c)
        paper[c] = HistogramMedian(histogram[c], n);

    auto expectedAt = [&](int x, int y) {
        return bg.colour.ptr<std::uint8_t>(grid.cellY(y)) + 3 * grid.cellX(x);
    };
    // The share of a line's pixels nearer to the paper than to the page there; the paper
    // must stand clearly apart from the page where the line runs.
    auto paperShare = [&](const Side& s, double offset, bool& distinct) {
        int paperLike = 0, total = 0, contrast = 0;
        forEachOnLine(s, offset, [&](int x, int y) {
            const std::uint8_t* e = expectedAt(x, y);
            const RGB32 p = page.pixel(x, y);
            paperLike += Distance(p, paper) < Distance(p, e);
            contrast +=
                std::abs(paper[0] - e[0]) + std::abs(paper[1] - e[1]) + std::abs(paper[2] - e[2]);
            ++total;
        });
        distinct = total > 0 && contrast >= kMinPaperContrast * total;
        return total > 0 ? static_cast<double>(paperLike) / total : 0.0;
    };

    // The share of a line's pixels that match the page.
    auto backgroundShare = [&](const Side& s, double offset) {
        int matching = 0, total = 0;
        forEachOnLine(s, offset, [&](int x, int y) {
            matching += !bg.foreground(page.pixel(x, y), grid.cellX(x), grid.cellY(y));
            ++total;
        });
        return total > 0 ? static_cast<double>(matching) / total : 0.0;
    };

    // The mean difference of neighbouring pixels along a line: the grain of the page there.
    auto grain = [&](const Side& s, double offset) {
        long sum = 0;
        int pairs = 0;
        bool first = true;
        RGB32 last{};
        forEachOnLine(s, offset, [&](int x, int y) {
            const RGB32 p = page.pixel(x, y);
            if (!first) {
                sum += std::abs(p.B - last.B) + std::abs(p.G - last.G) + std::abs(p.R - last.R);
                ++pairs;
            }
            first = false;
            last = p;
        });
        return pairs > 0 ? static_cast<double>(sum) / pairs : 0.0;
    };

    double grow[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const Side& s = sides[i];
        // The outline may end a pixel or two inside the print's blurred edge.
        bool distinct = false;
        int margin = 0;
        while (margin < kEdgeBlur &&
               !(paperShare(s, margin + 0.5, distinct) >= kMarginShare && distinct))
            ++margin;
        // On a grained page (linen, honeycomb) whose mean colour comes close to the paper's,
        // plain paper still shows as lines nearly all paper-like, which the grain's are not.
        bool onGrain = false;
        if (margin == kEdgeBlur) {
            margin = 0;
            while (margin < kEdgeBlur && paperShare(s, margin + 0.5, distinct) < kPlainShare)
                ++margin;
            if (margin == kEdgeBlur)
                continue;
            onGrain = true;
        }
        while (margin < maxMargin) {
            const double share = paperShare(s, margin + 0.5, distinct);
            if (share < (onGrain && !distinct ? kPlainShare : kMarginShare) ||
                !(distinct || onGrain))
                break;
            ++margin;
        }
        // The paper must end in open page: a margin running on into a neighbour's paper or
        // into film and haze gives no edge to move to.
        if (margin == maxMargin)
            continue;
        // Teeth are told from the page's grain by the share of paper-like pixels the open
        // page beyond them shows. Paper told from the grain alone needs the grain to look
        // clearly less like paper than the margin did.
        const double beyond = paperShare(s, margin + maxTeeth + 1.5, distinct);
        if (onGrain) {
            const double open = grain(s, margin + maxTeeth + 1.5);
            if (beyond > kMaxGrainShare || open < kMinGrain ||
                open < kGrainOverPaper * grain(s, margin - 0.5))
                continue;
        }
        const double teethShare = std::max(kTeethShare, beyond + kGrainAllowance);
        int edge = margin;
        while (edge < margin + maxTeeth && paperShare(s, edge + 0.5, distinct) >= teethShare &&
               (distinct || onGrain))
            ++edge;
        if (edge == margin + maxTeeth || backgroundShare(s, edge + 1.5) < kOpenShare)
            continue;
        grow[i] = edge;
    }
    // A stamp's margin runs around it; paper found beside one side only is a shadow, haze
    // or a slip of paper next to it.
    if (std::count_if(std::begin(grow), std::end(grow), [](double g) { return g > 0; }) <
        kMinMarginSides)
        return rect;
    return GrownBy(rect, grow);
}

} // namespace tilvane::detect::enhanced
