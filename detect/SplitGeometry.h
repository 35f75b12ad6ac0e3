#pragma once

#include <array>

namespace tilvane::detect {

/// A point in page coordinates: page pixels, x to the right, y downwards, may be fractional.
struct PointF {
    long double X = 0;
    long double Y = 0;
};

/// The geometric part of a split: a rectangle of `width` x `height` page pixels centred on
/// `centerpt`, turned by `rotangle` degrees (positive is clockwise on the screen).
/// `rotpts` holds the corners derived from the other fields: 0 = top-left, 1 = top-right,
/// 2 = bottom-left, 3 = bottom-right of the unturned rectangle, each turned about the centre.
/// The outline runs 0, 1, 3, 2.
struct SplitShape {
    std::array<PointF, 4> rotpts{};
    PointF centerpt{};
    long double height = 0;
    long double width = 0;
    long double rotangle = 0;
};

/// Brings an angle in degrees into [0, 360).
long double NormalizeAngle(long double degrees);

/// Direction from `centre` to `p` in degrees in [0, 360), clockwise on the screen from the
/// positive x axis; 0 when the points coincide. A point exactly on an axis through the centre
/// is taken as lying 1e-7 off it, so straight right gives a hair below 360, not 0.
long double PointAngle(PointF centre, PointF p);

/// `p` turned about `centre` by `degrees`, clockwise on the screen for positive angles.
PointF RotatePoint(PointF centre, PointF p, long double degrees);

/// The corner of `shape` on the side sx, sy (each -1 or +1), turned by its angle.
PointF SplitCorner(const SplitShape& shape, int sx, int sy);

/// Recomputes `rotpts` from centre, size and angle.
void UpdateCorners(SplitShape& shape);

/// Recomputes centre and size from `rotpts`, keeping the angle. The size is the length of
/// the edges 0-1 and 0-2; a degenerate shape gives a zero size.
void UpdateFromCorners(SplitShape& shape);

/// An integer point as a page point.
PointF ToFPoint(int x, int y);

} // namespace tilvane::detect
