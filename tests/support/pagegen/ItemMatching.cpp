/*
 * Scores found shapes against true items as turned rectangles. Both outlines become four-corner
 * polygons, the truth is clipped against the found rectangle, and areas from the shoelace formula
 * give IoU or coverage. MatchItems scores every truth-shape pair, then keeps pairs greedily from
 * the highest IoU down. AngleError compares rectangle angles while ignoring quarter turns.
 */
#include "tests/support/pagegen/ItemMatching.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tilvane::pagegen {

namespace {

struct P {
    double x, y;
};
using Polygon = std::vector<P>;

// Shoelace formula; the absolute value makes the result independent of winding.
double Area(const Polygon& p) {
    double a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const P& u = p[i];
        const P& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return std::fabs(a) / 2;
}

/// Sutherland-Hodgman: `subject` clipped by the convex polygon `clip` (either orientation).
Polygon Clip(Polygon subject, const Polygon& clip) {
    // The sign of the clip polygon's signed area flips side() so that non-negative always means
    // inside, whichever way clip winds.
    double orientation = 0;
    for (std::size_t i = 0; i < clip.size(); ++i) {
        const P& u = clip[i];
        const P& v = clip[(i + 1) % clip.size()];
        orientation += u.x * v.y - v.x * u.y;
    }
    const double sign = orientation >= 0 ? 1 : -1;
    for (std::size_t i = 0; i < clip.size() && !subject.empty(); ++i) {
        const P a = clip[i], b = clip[(i + 1) % clip.size()];
        auto side = [&](P p) {
            return sign * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x));
        };
        Polygon out;
        for (std::size_t j = 0; j < subject.size(); ++j) {
            const P cur = subject[j], prev = subject[(j + subject.size() - 1) % subject.size()];
            const double sc = side(cur), sp = side(prev);
            if (sc >= 0) {
                if (sp < 0) {
                    // The crossing lies where side changes sign. For sp = -2 and sc = 1, t = 2/3
                    // of the way from prev to cur.
                    const double t = sp / (sp - sc);
                    out.push_back({prev.x + t * (cur.x - prev.x), prev.y + t * (cur.y - prev.y)});
                }
                out.push_back(cur);
            } else if (sp >= 0) {
                const double t = sp / (sp - sc);
                out.push_back({prev.x + t * (cur.x - prev.x), prev.y + t * (cur.y - prev.y)});
            }
        }
        subject = std::move(out);
    }
    return subject;
}

Polygon Outline(const TrueItem& t) {
    const double a = t.angle * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    Polygon p;
    // The corners go round the rectangle in one direction, as Area and Clip need.
    for (auto [sx, sy] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
        const double dx = sx * t.width / 2, dy = sy * t.height / 2;
        p.push_back({t.cx + c * dx - s * dy, t.cy + s * dx + c * dy});
    }
    return p;
}

Polygon Outline(const detect::SplitShape& s) {
    Polygon p;
    // The order 0, 1, 3, 2 takes the rotated points so that consecutive entries are adjacent
    // corners of the rectangle.
    for (int i : {0, 1, 3, 2})
        p.push_back({static_cast<double>(s.rotpts[i].X), static_cast<double>(s.rotpts[i].Y)});
    return p;
}

} // namespace

double RotatedIoU(const TrueItem& truth, const detect::SplitShape& found) {
    const Polygon a = Outline(truth), b = Outline(found);
    const double areaA = Area(a), areaB = Area(b);
    // Written as !(x > 0) so that zero and NaN areas both give 0.
    if (!(areaA > 0) || !(areaB > 0))
        return 0;
    const double inter = Area(Clip(a, b));
    // Two squares of area 100 sharing 50 give 50 / 150 = 0.33.
    return inter / (areaA + areaB - inter);
}

double RotatedCover(const TrueItem& truth, const detect::SplitShape& found) {
    const Polygon a = Outline(truth), b = Outline(found);
    const double areaA = Area(a);
    if (!(areaA > 0) || !(Area(b) > 0))
        return 0;
    return Area(Clip(a, b)) / areaA;
}

std::vector<ItemMatch> MatchItems(const std::vector<TrueItem>& truth,
                                  const std::vector<detect::SplitShape>& found, double minIoU) {
    std::vector<ItemMatch> candidates;
    for (std::size_t t = 0; t < truth.size(); ++t)
        for (std::size_t f = 0; f < found.size(); ++f) {
            const double iou = RotatedIoU(truth[t], found[f]);
            if (iou >= minIoU)
                candidates.push_back({static_cast<int>(t), static_cast<int>(f), iou});
        }
    // Sorting is not stable, so pairs with equal IoU may be taken in either order.
    std::sort(candidates.begin(), candidates.end(),
              [](const ItemMatch& a, const ItemMatch& b) { return a.iou > b.iou; });
    std::vector<bool> truthUsed(truth.size()), foundUsed(found.size());
    std::vector<ItemMatch> matches;
    for (const ItemMatch& m : candidates) {
        if (truthUsed[static_cast<std::size_t>(m.truth)] ||
            foundUsed[static_cast<std::size_t>(m.found)])
            continue;
        truthUsed[static_cast<std::size_t>(m.truth)] =
            foundUsed[static_cast<std::size_t>(m.found)] = true;
        matches.push_back(m);
    }
    return matches;
}

double AngleError(double a, double b) {
    // For 85 and 0 degrees, d = 85 gives an error of 5. For 180 and 0, d = 0 gives 0.
    double d = std::fmod(std::fabs(a - b), 90.0);
    return std::min(d, 90.0 - d);
}

} // namespace tilvane::pagegen
