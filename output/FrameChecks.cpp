/*
 * Flags detected stamp frames that need a look, by geometry alone: nearness to the page edge, side
 * ratio, area against the median, overlap between pairs and, optionally, agreement with a second
 * detector. Each frame's turned outline is built once as a corner quad with a bounding box. The
 * boxes reject far-apart pairs cheaply before the exact convex clipping is done. MarkFramesToCheck
 * stores the reasons on the splits, and the counting, stepping and text helpers read that stored
 * field.
 */
#include "FrameChecks.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

namespace tilvane::output {

namespace {

using core::CheckReason;
using detect::PointF;

// The overlap limit is a share of the smaller frame's area. With a smaller area of 10 000 px²,
// more than 500 px² shared marks both frames.
constexpr long double kOverlapShare = 0.05L;
constexpr long double kMaxAspect = 4;
// This factor works both ways: with a median of 9000, an area under 3000 is small and one over 27
// 000 is large.
constexpr long double kAreaFactor = 3;
constexpr long double kAgreeingIoU = 0.5L;

using Quad = std::array<PointF, 4>;

struct Box {
    long double left, top, right, bottom;
};

// The sign pairs visit the corners in turn round the outline, so neighbouring entries share an
// edge, as the clipping and the area sum require.
Quad CornersOf(const detect::SplitShape& s) {
    return {detect::SplitCorner(s, -1, -1), detect::SplitCorner(s, 1, -1),
            detect::SplitCorner(s, 1, 1), detect::SplitCorner(s, -1, 1)};
}

Box BoxOf(const Quad& q) {
    Box b{q[0].X, q[0].Y, q[0].X, q[0].Y};
    for (const PointF& p : q) {
        b.left = std::min(b.left, p.X);
        b.top = std::min(b.top, p.Y);
        b.right = std::max(b.right, p.X);
        b.bottom = std::max(b.bottom, p.Y);
    }
    return b;
}

// Gives twice the signed area of triangle o, a, b. Its sign tells which side of line o→a the point
// b lies on; zero means b is on the line.
long double Cross(PointF o, PointF a, PointF b) {
    return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
}

// Shoelace sum over consecutive corners, closing back to the first. The absolute value makes the
// result the same for either winding.
long double PolygonArea(const std::vector<PointF>& poly) {
    long double twice = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const PointF& a = poly[i];
        const PointF& b = poly[(i + 1) % poly.size()];
        twice += a.X * b.Y - b.X * a.Y;
    }
    return std::fabs(twice) / 2;
}

/// Area shared by two convex quadrilaterals: `subject` clipped by each edge of `clip` in turn.
long double IntersectionArea(const Quad& subject, const Quad& clip) {
    std::vector<PointF> out(subject.begin(), subject.end());
    // The inside of an edge is the side the polygon's other corners lie on, whatever the
    // order of the corners (a mirrored or turned split may run either way round).
    const long double orientation = Cross(clip[0], clip[1], clip[2]) >= 0 ? 1 : -1;
    // Stops early once a clip leaves nothing, since the shapes then do not meet.
    for (std::size_t e = 0; e < clip.size() && !out.empty(); ++e) {
        const PointF a = clip[e];
        const PointF b = clip[(e + 1) % clip.size()];
        std::vector<PointF> in;
        in.swap(out);
        for (std::size_t i = 0; i < in.size(); ++i) {
            const PointF p = in[i];
            const PointF q = in[(i + 1) % in.size()];
            const long double sp = orientation * Cross(a, b, p);
            const long double sq = orientation * Cross(a, b, q);
            if (sp >= 0)
                out.push_back(p);
            if ((sp >= 0) != (sq >= 0)) {
                // sp and sq have opposite signs here, so t lies between 0 and 1. The new point is
                // where segment p→q crosses the edge line.
                const long double t = sp / (sp - sq);
                out.push_back(PointF{p.X + t * (q.X - p.X), p.Y + t * (q.Y - p.Y)});
            }
        }
    }
    return out.size() < 3 ? 0 : PolygonArea(out);
}

// Takes its vector by value and sorts the copy. An even count averages the two middle values: {1,
// 2, 3, 10} gives 2.5. It needs at least one value, and FrameChecks calls it only after ruling out
// an empty list.
long double Median(std::vector<long double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The comparisons are strict, so boxes that only touch along an edge do not meet; their shared
// area would be zero anyway.
bool BoxesMeet(const Box& b, const Box& c) {
    return c.left < b.right && b.left < c.right && c.top < b.bottom && b.top < c.bottom;
}

/// A second detector's shapes, their outlines and boxes worked out once.
struct Outlines {
    std::vector<Quad> quads;
    std::vector<Box> boxes;
    std::vector<long double> areas;

    explicit Outlines(const std::vector<detect::SplitShape>& shapes) {
        for (const detect::SplitShape& s : shapes) {
            quads.push_back(CornersOf(s));
            boxes.push_back(BoxOf(quads.back()));
            // Area is width × height with negatives clamped to zero, the same measure FrameChecks
            // uses for its own frames.
            areas.push_back(std::max<long double>(0, s.width) * std::max<long double>(0, s.height));
        }
    }

    /// Whether one of them shares at least kAgreeingIoU of the union with `quad`.
    bool anyAgrees(const Quad& quad, const Box& box, long double area) const {
        for (std::size_t j = 0; j < quads.size(); ++j) {
            if (!BoxesMeet(box, boxes[j]))
                continue;
            const long double shared = IntersectionArea(quad, quads[j]);
            const long double united = area + areas[j] - shared;
            // Tests shared ≥ 0.5 × union instead of dividing. The positive-union guard skips pairs
            // of empty shapes.
            if (united > 0 && shared >= kAgreeingIoU * united)
                return true;
        }
        return false;
    }
};

} // namespace

std::vector<CheckReason> FrameChecks(const std::vector<core::StampFrame>& frames, int pageWidth,
                                     int pageHeight,
                                     const std::vector<detect::SplitShape>* crossCheck) {
    const std::size_t n = frames.size();
    std::vector<CheckReason> reasons(n, CheckReason::None);
    if (n == 0 || pageWidth <= 0 || pageHeight <= 0)
        return reasons;
    std::vector<Quad> quads(n);
    std::vector<Box> boxes(n);
    std::vector<long double> areas(n);
    for (std::size_t i = 0; i < n; ++i) {
        quads[i] = CornersOf(frames[i]);
        boxes[i] = BoxOf(quads[i]);
        areas[i] =
            std::max<long double>(0, frames[i].width) * std::max<long double>(0, frames[i].height);
    }
    const long double median = Median(areas);
    std::optional<Outlines> other;
    if (crossCheck)
        other.emplace(*crossCheck);
    // On a page 1000 pixels wide, lastX is 999. A box reaching 999 or beyond, or 0 or below,
    // touches the edge.
    const long double lastX = pageWidth - 1;
    const long double lastY = pageHeight - 1;

    for (std::size_t i = 0; i < n; ++i) {
        const Box& b = boxes[i];
        if (b.left <= 0 || b.top <= 0 || b.right >= lastX || b.bottom >= lastY)
            reasons[i] = reasons[i] | CheckReason::PageEdge;
        const long double w = frames[i].width;
        const long double h = frames[i].height;
        // The negated test also flags a NaN side. A 100 × 400 frame passes, while 100 × 401 is
        // flagged.
        if (!(w > 0 && h > 0) || std::max(w, h) > kMaxAspect * std::min(w, h))
            reasons[i] = reasons[i] | CheckReason::AspectRatio;
        if (areas[i] * kAreaFactor < median)
            reasons[i] = reasons[i] | CheckReason::SmallArea;
        else if (areas[i] > kAreaFactor * median)
            reasons[i] = reasons[i] | CheckReason::LargeArea;
        if (other && !other->anyAgrees(quads[i], b, areas[i]))
            reasons[i] = reasons[i] | CheckReason::Disagreement;

        // Each pair is visited once, from the lower index, and both frames of the pair are marked.
        for (std::size_t j = i + 1; j < n; ++j) {
            const Box& c = boxes[j];
            if (!BoxesMeet(b, c))
                continue;
            const long double smaller = std::min(areas[i], areas[j]);
            if (IntersectionArea(quads[i], quads[j]) > kOverlapShare * smaller) {
                reasons[i] = reasons[i] | CheckReason::Overlap;
                reasons[j] = reasons[j] | CheckReason::Overlap;
            }
        }
    }
    return reasons;
}

long double OutlineIoU(const detect::SplitShape& a, const detect::SplitShape& b) {
    const long double areaA =
        std::max<long double>(0, a.width) * std::max<long double>(0, a.height);
    const long double areaB =
        std::max<long double>(0, b.width) * std::max<long double>(0, b.height);
    if (!(areaA > 0) || !(areaB > 0))
        return 0;
    const long double shared = IntersectionArea(CornersOf(a), CornersOf(b));
    // The union uses width × height areas, as FrameChecks does, not the areas of the clipped
    // outlines.
    return shared / (areaA + areaB - shared);
}

void MarkFramesToCheck(core::PageDocument& doc, const std::vector<detect::SplitShape>* crossCheck) {
    const std::vector<CheckReason> reasons =
        FrameChecks(doc.Splits, doc.PageWidth, doc.PageHeight, crossCheck);
    for (std::size_t i = 0; i < reasons.size(); ++i)
        doc.Splits[i].check = reasons[i];
}

int CountFramesToCheck(const std::vector<core::StampFrame>& frames) {
    return static_cast<int>(std::count_if(
        frames.begin(), frames.end(), [](const auto& f) { return f.check != CheckReason::None; }));
}

int NextFrameToCheck(const std::vector<core::StampFrame>& frames, int from) {
    const int n = static_cast<int>(frames.size());
    if (n == 0)
        return -1;
    // A from out of range, including -1, starts before index 0, so the scan covers 0 to n - 1.
    // Otherwise the scan starts at from + 1 and reaches from last. With five frames and from 3,
    // the order is 4, 0, 1, 2, 3.
    const int start = from >= 0 && from < n ? from : -1;
    for (int step = 1; step <= n; ++step) {
        const int i = (start + step) % n;
        if (frames[static_cast<std::size_t>(i)].check != CheckReason::None)
            return i;
    }
    return -1;
}

QString CheckNote(CheckReason reasons) {
    struct Word {
        CheckReason reason;
        const char* text;
    };
    static constexpr Word kWords[] = {
        {CheckReason::PageEdge, "touches the page edge"},
        {CheckReason::Overlap, "overlaps another stamp"},
        {CheckReason::AspectRatio, "unusually long and narrow"},
        {CheckReason::SmallArea, "much smaller than the other stamps"},
        {CheckReason::LargeArea, "much larger than the other stamps"},
        {CheckReason::Disagreement, "the standard detector frames it differently"},
    };
    QStringList parts;
    // Words follow the table's order: PageEdge with SmallArea gives "Check: touches the page edge,
    // much smaller than the other stamps".
    for (const Word& w : kWords)
        if (core::HasReason(reasons, w.reason))
            parts << QString::fromLatin1(w.text);
    if (parts.isEmpty())
        return {};
    return QStringLiteral("Check: ") + parts.join(QStringLiteral(", "));
}

QString StampCountText(int count, int toCheck) {
    QString text = QStringLiteral("count: ") + QString::number(count);
    if (toCheck > 0)
        text += QStringLiteral(" (%1 to check)").arg(toCheck);
    return text;
}

} // namespace tilvane::output
