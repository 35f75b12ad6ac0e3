#include "SplitEditing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace tilvane::ui {

namespace {

using detect::PointF;

constexpr long double kEdgeTolerance = 10;   // view pixels
constexpr long double kCornerTolerance = 12; // view pixels
constexpr long double kRingOuter = 24;       // view pixels
constexpr long double kNoCorner = 100000;    // page pixels
constexpr long double kMinExtent = 200;      // page pixels
constexpr long double kRotationLimit = 30;   // degrees
constexpr long double kMinDrawnSide = 50;    // view pixels
constexpr int kMarkerHalf = 12;              // view pixels

/// Nearest integer, ties to even. Values beyond the int range saturate so that a wild input
/// cannot make the conversion undefined.
int Round(long double v) {
    const long double r = std::nearbyint(v);
    if (std::isnan(r))
        return 0;
    if (r <= static_cast<long double>(INT_MIN))
        return INT_MIN;
    if (r >= static_cast<long double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(r);
}

long double Distance(PointF a, PointF b) {
    const long double dx = a.X - b.X;
    const long double dy = a.Y - b.Y;
    return std::sqrt(dx * dx + dy * dy);
}

/// How Y changes along the top edge per unit of X, and how X changes along the left edge per
/// unit of Y; 0 for an edge without extent in the dividing direction.
struct EdgeSlopes {
    long double Sx = 0;
    long double Sy = 0;
};

EdgeSlopes SlopesOf(const detect::SplitShape& shape) {
    const auto& o = shape.rotpts;
    EdgeSlopes s;
    const long double topDx = o[1].X - o[0].X;
    if (topDx != 0)
        s.Sx = (o[1].Y - o[0].Y) / topDx;
    const long double leftDy = o[2].Y - o[0].Y;
    if (leftDy != 0)
        s.Sy = (o[2].X - o[0].X) / leftDy;
    return s;
}

// Mean horizontal extent of the top and bottom edges after the left (sign -1) or right (+1)
// side moved by dx; the vertical one of the left and right edges after the top (-1) or
// bottom (+1) side moved by dy.
long double MeanWidthAfter(const detect::SplitShape& o, int side, long double dx) {
    const auto& c = o.rotpts;
    return ((c[1].X - c[0].X + side * dx) + (c[3].X - c[2].X + side * dx)) / 2;
}

long double MeanHeightAfter(const detect::SplitShape& o, int side, long double dy) {
    const auto& c = o.rotpts;
    return ((c[2].Y - c[0].Y + side * dy) + (c[3].Y - c[1].Y + side * dy)) / 2;
}

void MoveSideHorizontally(detect::SplitShape& shape, int a, int b, long double dx, long double Sx) {
    for (int i : {a, b}) {
        shape.rotpts[i].X = shape.rotpts[i].X + dx;
        shape.rotpts[i].Y = shape.rotpts[i].Y + Sx * dx;
    }
}

void MoveSideVertically(detect::SplitShape& shape, int a, int b, long double dy, long double Sy) {
    for (int i : {a, b}) {
        shape.rotpts[i].X = shape.rotpts[i].X + Sy * dy;
        shape.rotpts[i].Y = shape.rotpts[i].Y + dy;
    }
}

// Only the geometry is restored: the rest of the record is not the drag's business.
void ResetGeometry(core::StampFrame& frame, const core::StampFrame& origframe) {
    static_cast<detect::SplitShape&>(frame) = static_cast<const detect::SplitShape&>(origframe);
}

PointF ViewCentre(const detect::SplitShape& shape, long double rx) {
    return PointF{shape.centerpt.X * rx, shape.centerpt.Y * rx};
}

void SetHit(MouseAction& out, MouseActionKind funct, int frame, int corner, int edge) {
    out.funct = funct;
    out.frame = frame;
    out.corner = corner;
    out.edge = edge;
}

} // namespace

ViewScale UpdateViewScale(int panelWidth, int panelHeight, int pageWidth, int pageHeight) {
    ViewScale s;
    if (pageWidth > 0 && pageHeight > 0) {
        s.rx = std::min(static_cast<long double>(panelHeight) / pageHeight,
                        static_cast<long double>(panelWidth) / pageWidth);
        s.rrx = 1 / s.rx;
    }
    return s;
}

IntPoint ImageControlSize(int panelWidth, int panelHeight, int pageWidth, int pageHeight,
                          long double rx) {
    if (pageWidth <= 0 || pageHeight <= 0)
        return {};
    if (static_cast<long double>(panelHeight) / pageHeight >
        static_cast<long double>(panelWidth) / pageWidth)
        return {panelWidth, Round(pageHeight * rx)};
    return {Round(pageWidth * rx), panelHeight};
}

int PageToView(long double v, long double rx) {
    return Round(v * rx);
}

int PressToPage(int v, long double rx) {
    return Round(v / rx);
}

int MoveToPage(int v, long double rrx) {
    return Round(v * rrx);
}

int HitToPage(int v, long double rx) {
    return Round((1 / rx) * v);
}

void HitTestSplit(const std::vector<core::StampFrame>& splits, int index, IntPoint p,
                  long double rx, MouseAction& out) {
    if (index < 0 || index >= static_cast<int>(splits.size()) || rx == 0)
        return;
    const auto& c = splits[static_cast<std::size_t>(index)].rotpts;
    const long double X = p.X;
    const long double Y = p.Y;
    const long double T = kEdgeTolerance / rx;
    // n counts the edges the point lies inside of; an edge within reach restarts the count,
    // so near the left edge inside the split the move wins, near the others the edge does.
    int n = 0;

    if (c[0].Y <= Y && Y <= c[2].Y) {
        const long double den = c[2].Y - c[0].Y;
        const long double s = den != 0 ? (c[2].X - c[0].X) / den : 0;
        const long double xc = c[0].X + s * (Y - c[0].Y);
        if (xc < X)
            n = 1;
        if (std::fabs(xc - X) <= T) {
            SetHit(out, MouseActionKind::asfEdge, index, 0, 1);
            n = 0;
        }
    }
    if (c[1].Y <= Y && Y <= c[3].Y) {
        const long double den = c[3].Y - c[1].Y;
        const long double s = den != 0 ? (c[3].X - c[1].X) / den : 0;
        const long double xc = c[1].X + s * (Y - c[1].Y);
        if (X < xc)
            ++n;
        if (std::fabs(xc - X) <= T) {
            SetHit(out, MouseActionKind::asfEdge, index, 0, 3);
            n = 0;
        }
    }
    if (c[0].X <= X && X <= c[1].X) {
        const long double den = c[1].X - c[0].X;
        const long double s = den != 0 ? (c[1].Y - c[0].Y) / den : 0;
        const long double yc = c[0].Y + s * (X - c[0].X);
        if (yc < Y)
            ++n;
        if (std::fabs(yc - Y) <= T) {
            SetHit(out, MouseActionKind::asfEdge, index, 0, 2);
            n = 0;
        }
    }
    if (c[2].X <= X && X <= c[3].X) {
        const long double den = c[3].X - c[2].X;
        const long double s = den != 0 ? (c[3].Y - c[2].Y) / den : 0;
        const long double yc = c[2].Y + s * (X - c[2].X);
        if (Y < yc)
            ++n;
        if (std::fabs(yc - Y) <= T) {
            SetHit(out, MouseActionKind::asfEdge, index, 0, 4);
            n = 0;
        }
    }
    if (n > 2)
        SetHit(out, MouseActionKind::asfPicture, index, 0, 0);

    const PointF P = detect::ToFPoint(p.X, p.Y);
    const long double cornerReach = kCornerTolerance / rx;
    const long double ringReach = kRingOuter / rx;
    long double best1 = kNoCorner;
    long double best2 = kNoCorner;
    for (int i = 1; i <= 4; ++i) {
        const long double d = Distance(P, c[static_cast<std::size_t>(i - 1)]);
        if (d <= cornerReach && d < best1) {
            best1 = d;
            SetHit(out, MouseActionKind::asfCorner, index, i, 0);
        }
        if (cornerReach < d && d <= ringReach && d < best2) {
            best2 = d;
            SetHit(out, MouseActionKind::asfRotCorner, index, i, 0);
        }
    }
}

MouseAction HitTest(const std::vector<core::StampFrame>& splits, int selected, IntPoint view,
                    long double rx, bool all) {
    MouseAction out;
    if (rx == 0)
        return out;
    const IntPoint p{HitToPage(view.X, rx), HitToPage(view.Y, rx)};
    if (all) {
        for (int i = 0; i < static_cast<int>(splits.size()); ++i)
            if (i != selected)
                HitTestSplit(splits, i, p, rx, out);
    }
    HitTestSplit(splits, selected, p, rx, out);
    return out;
}

EditCursor CursorForHit(const MouseAction& hit) {
    switch (hit.funct) {
    case MouseActionKind::asfPicture:
        return EditCursor::Drag;
    case MouseActionKind::asfCorner:
        if (hit.corner == 1 || hit.corner == 4)
            return EditCursor::DiagTLBR;
        if (hit.corner == 2 || hit.corner == 3)
            return EditCursor::DiagTRBL;
        return EditCursor::Arrow;
    case MouseActionKind::asfEdge:
        if (hit.edge == 1 || hit.edge == 3)
            return EditCursor::Horizontal;
        if (hit.edge == 2 || hit.edge == 4)
            return EditCursor::Vertical;
        return EditCursor::Arrow;
    case MouseActionKind::asfRotCorner:
        return EditCursor::Rotate;
    case MouseActionKind::asfAddFrame:
        // Drawing a new split: a cross until the press, then the diagonal being drawn.
        return hit.start.X < 0 ? EditCursor::Cross : EditCursor::DiagTLBR;
    case MouseActionKind::asfNone:
    case MouseActionKind::asfPickColor:
        break;
    }
    return EditCursor::Arrow;
}

bool BeginDrag(const MouseAction& hit, const core::StampFrame& frame, IntPoint view, IntPoint q,
               long double rx, MouseAction& action, core::StampFrame& origframe) {
    switch (hit.funct) {
    case MouseActionKind::asfPicture:
        action = hit;
        // The release compares against it: a clamped move can end at its press point with
        // the frame elsewhere.
        origframe = frame;
        action.start = view;
        action.startx = view.X;
        action.starty = view.Y;
        return true;
    case MouseActionKind::asfCorner:
    case MouseActionKind::asfRotCorner:
        // Without a positive size there is no slope, ratio or ring to work with; starting the
        // drag would only divide by zero later.
        if (!(frame.width > 0 && frame.height > 0))
            return false;
        action = hit;
        origframe = frame;
        action.startx = q.X;
        action.starty = q.Y;
        action.startdst = Distance(frame.centerpt, detect::ToFPoint(q.X, q.Y));
        action.startw = frame.width;
        action.starth = frame.height;
        action.startang =
            detect::PointAngle(ViewCentre(frame, rx), detect::ToFPoint(view.X, view.Y));
        return true;
    case MouseActionKind::asfEdge:
        action = hit;
        origframe = frame;
        action.startx = q.X;
        action.starty = q.Y;
        switch (hit.edge) {
        case 1:
            action.startedg = frame.centerpt.X + frame.width / 2;
            break;
        case 2:
            action.startedg = frame.centerpt.Y + frame.height / 2;
            break;
        case 3:
            action.startedg = frame.centerpt.X - frame.width / 2;
            break;
        case 4:
            action.startedg = frame.centerpt.Y - frame.height / 2;
            break;
        default:
            break;
        }
        return true;
    default:
        return false;
    }
}

void DragMove(core::StampFrame& frame, MouseAction& action, IntPoint view, long double rx,
              int pageWidth, int pageHeight) {
    if (rx == 0)
        return;
    frame.centerpt.X = frame.centerpt.X + (view.X - action.start.X) / rx;
    frame.centerpt.Y = frame.centerpt.Y + (view.Y - action.start.Y) / rx;
    // A frame dragged off the page could no longer be seen or grabbed, and its stamp would
    // save as a blank picture; with the centre on the page, half of each side stays on it.
    if (pageWidth > 0 && pageHeight > 0) {
        frame.centerpt.X = std::clamp<long double>(frame.centerpt.X, 0, pageWidth);
        frame.centerpt.Y = std::clamp<long double>(frame.centerpt.Y, 0, pageHeight);
    }
    action.start = view;
    detect::UpdateCorners(frame);
}

void DragCorner(core::StampFrame& frame, const core::StampFrame& origframe,
                const MouseAction& action, IntPoint q) {
    const EdgeSlopes s = SlopesOf(origframe);
    long double dx = q.X - action.startx;
    long double dy = q.Y - action.starty;
    ResetGeometry(frame, origframe);

    const bool leftMoves = action.corner == 1 || action.corner == 3;
    const bool rightMoves = action.corner == 2 || action.corner == 4;
    const bool topMoves = action.corner == 1 || action.corner == 2;
    const bool bottomMoves = action.corner == 3 || action.corner == 4;

    // The clamp solves the mean-extent test itself for dx and dy. Clamping by the width instead
    // lets a turned wide split (whose extents are shorter than its width) turn inside out; at
    // angle 0 both give the same step.
    if (leftMoves && MeanWidthAfter(origframe, -1, dx) < kMinExtent)
        dx = MeanWidthAfter(origframe, -1, 0) - kMinExtent;
    if (rightMoves && MeanWidthAfter(origframe, +1, dx) < kMinExtent)
        dx = -(MeanWidthAfter(origframe, +1, 0) - kMinExtent);
    if (topMoves && MeanHeightAfter(origframe, -1, dy) < kMinExtent)
        dy = MeanHeightAfter(origframe, -1, 0) - kMinExtent;
    if (bottomMoves && MeanHeightAfter(origframe, +1, dy) < kMinExtent)
        dy = -(MeanHeightAfter(origframe, +1, 0) - kMinExtent);

    if (leftMoves)
        MoveSideHorizontally(frame, 0, 2, dx, s.Sx);
    if (rightMoves)
        MoveSideHorizontally(frame, 1, 3, dx, s.Sx);
    if (topMoves)
        MoveSideVertically(frame, 0, 1, dy, s.Sy);
    if (bottomMoves)
        MoveSideVertically(frame, 2, 3, dy, s.Sy);
    detect::UpdateFromCorners(frame);
}

void DragEdge(core::StampFrame& frame, const core::StampFrame& origframe, const MouseAction& action,
              IntPoint q) {
    const EdgeSlopes s = SlopesOf(origframe);
    const long double dx = q.X - action.startx;
    const long double dy = q.Y - action.starty;
    // A step that breaks the limit is dropped, so the split keeps the last accepted shape.
    switch (action.edge) {
    case 1:
        if (MeanWidthAfter(origframe, -1, dx) >= kMinExtent) {
            ResetGeometry(frame, origframe);
            MoveSideHorizontally(frame, 0, 2, dx, s.Sx);
        }
        break;
    case 3:
        if (MeanWidthAfter(origframe, +1, dx) >= kMinExtent) {
            ResetGeometry(frame, origframe);
            MoveSideHorizontally(frame, 1, 3, dx, s.Sx);
        }
        break;
    case 2:
        if (MeanHeightAfter(origframe, -1, dy) >= kMinExtent) {
            ResetGeometry(frame, origframe);
            MoveSideVertically(frame, 0, 1, dy, s.Sy);
        }
        break;
    case 4:
        if (MeanHeightAfter(origframe, +1, dy) >= kMinExtent) {
            ResetGeometry(frame, origframe);
            MoveSideVertically(frame, 2, 3, dy, s.Sy);
        }
        break;
    default:
        break;
    }
    detect::UpdateFromCorners(frame);
}

void DragRotate(core::StampFrame& frame, MouseAction& action, IntPoint view, IntPoint q,
                long double rx) {
    const long double d = Distance(frame.centerpt, detect::ToFPoint(q.X, q.Y));
    // A press exactly on the centre gives no distance to scale by; the size then stays.
    if (action.startdst > 0) {
        // The pointer near the centre would shrink the split to a few pixels, too small to
        // see or grab again; the scale stops where the shorter side reaches the minimum of
        // the corner and edge drags (or at the press size for a split already below it).
        const long double shorter = std::min(action.startw, action.starth);
        const long double least = shorter > kMinExtent ? kMinExtent / shorter : 1;
        const long double scale = std::max(d / action.startdst, least);
        frame.width = action.startw * scale;
        frame.height = action.starth * scale;
    }
    const long double a =
        detect::PointAngle(ViewCentre(frame, rx), detect::ToFPoint(view.X, view.Y));
    long double delta = a - action.startang;
    // The pointer angle jumps between 360 and 0 on the line right of the centre; without
    // this a small turn across it would count as nearly a full turn and hit the limit.
    if (delta > 180)
        delta -= 360;
    else if (delta <= -180)
        delta += 360;

    if (frame.rotangle + delta > kRotationLimit) {
        if (delta > 0)
            frame.rotangle = kRotationLimit;
    } else if (frame.rotangle + delta >= -kRotationLimit) {
        frame.rotangle = frame.rotangle + delta;
        action.startang = a;
    } else if (delta < 0) {
        frame.rotangle = -kRotationLimit;
    }
    detect::UpdateCorners(frame);
}

bool IsClickNotDrag(IntPoint press, IntPoint release) {
    constexpr int kClickSlack = 4;
    return std::abs(press.X - release.X) <= kClickSlack &&
           std::abs(press.Y - release.Y) <= kClickSlack;
}

detect::SplitShape NewSplitShape(IntPoint start, IntPoint end, long double rrx) {
    detect::SplitShape shape;
    shape.centerpt.X = static_cast<long double>(end.X + start.X) / 2 * rrx;
    shape.centerpt.Y = static_cast<long double>(end.Y + start.Y) / 2 * rrx;
    shape.width =
        std::max(kMinDrawnSide * rrx, static_cast<long double>(std::abs(start.X - end.X)) * rrx);
    shape.height =
        std::max(kMinDrawnSide * rrx, static_cast<long double>(std::abs(start.Y - end.Y)) * rrx);
    shape.rotangle = 0;
    detect::UpdateCorners(shape);
    return shape;
}

MarkerRect markerRectOf(const core::StampFrame& frame, long double rx, int imageHeight) {
    const PointF corner{frame.centerpt.X - frame.width / 2, frame.centerpt.Y + frame.height / 2};
    const PointF anchor = detect::RotatePoint(frame.centerpt, corner, frame.rotangle);
    const int x = std::max(0, Round(anchor.X * rx));
    const int y = std::min(Round(anchor.Y * rx), imageHeight - kMarkerHalf);
    return {x, y - kMarkerHalf, x + 2 * kMarkerHalf, y + kMarkerHalf};
}

int AutoSplitterWidth(int panelHeight, int pageWidth, int pageHeight, int clientWidth) {
    if (pageWidth <= 0 || pageHeight <= 0)
        return -1;
    constexpr int kMinWidth = 400;
    // 64 bits so that a tall panel times a wide page cannot overflow.
    const std::int64_t product = static_cast<std::int64_t>(panelHeight) * pageWidth;
    int w = Round(static_cast<long double>(product) / pageHeight);
    if (w <= kMinWidth)
        w = kMinWidth;
    const int cap = Round(clientWidth * 0.45L);
    if (w >= cap)
        w = cap;
    if (w <= kMinWidth)
        w = kMinWidth;
    return w;
}

} // namespace tilvane::ui
