/*
 * Turned-rectangle geometry in page coordinates with y downwards: angles are kept in [0, 360) and
 * measured clockwise, points turn about a centre, and UpdateCorners derives a shape's corners from
 * centre, size and angle while UpdateFromCorners reads them back, so whichever side changes must
 * be followed by the matching update.
 */
#include "SplitGeometry.h"

#include <algorithm>
#include <cmath>

namespace tilvane::detect {

namespace {
constexpr long double kDegToRad = 0.017453292519943295L;
constexpr long double kRadToDeg = 57.29577951L;
constexpr long double kCoincidence = 1e-7L;
} // namespace

long double NormalizeAngle(long double degrees) {
    while (degrees >= 360)
        degrees -= 360;
    while (degrees < 0)
        degrees += 360;
    return degrees;
}

long double PointAngle(PointF centre, PointF p) {
    if (p.X == centre.X && p.Y == centre.Y)
        return 0;
    long double a = std::fabs(p.Y - centre.Y);
    // On a horizontal line the centre is nudged down by 1e-7, so p counts as above it. For
    // example, centre (0, 0) and p (10, 0) give g of about 5.7e-7 and then 360 - g.
    if (a == 0) {
        a = kCoincidence;
        centre.Y = centre.Y + kCoincidence;
    }
    long double b = std::fabs(p.X - centre.X);
    if (b == 0) {
        b = kCoincidence;
        centre.X = centre.X + kCoincidence;
    }
    // atan gives the angle to the x axis in [0, 90]; the signs of the offsets then pick the
    // quadrant, below-right being 0 to 90.
    long double g = std::atan(a / b) * kRadToDeg;
    if (p.X < centre.X && p.Y > centre.Y)
        g = 180 - g;
    else if (p.X < centre.X && p.Y < centre.Y)
        g = 180 + g;
    else if (p.X > centre.X && p.Y < centre.Y)
        g = 360 - g;
    return NormalizeAngle(g);
}

PointF RotatePoint(PointF centre, PointF p, long double degrees) {
    const long double t = degrees * kDegToRad;
    const long double s = std::sin(t);
    const long double c = std::cos(t);
    PointF r;
    r.X = centre.X + c * (p.X - centre.X) - s * (p.Y - centre.Y);
    r.Y = centre.Y + s * (p.X - centre.X) + c * (p.Y - centre.Y);
    return r;
}

PointF SplitCorner(const SplitShape& shape, int sx, int sy) {
    PointF corner;
    corner.X = shape.centerpt.X + sx * shape.width / 2;
    corner.Y = shape.centerpt.Y + sy * shape.height / 2;
    return RotatePoint(shape.centerpt, corner, shape.rotangle);
}

void UpdateCorners(SplitShape& shape) {
    shape.rotpts[0] = SplitCorner(shape, -1, -1);
    shape.rotpts[1] = SplitCorner(shape, +1, -1);
    shape.rotpts[2] = SplitCorner(shape, -1, +1);
    shape.rotpts[3] = SplitCorner(shape, +1, +1);
}

void UpdateFromCorners(SplitShape& shape) {
    const auto& r = shape.rotpts;
    // The midpoint between the outermost left and right corners in x, and the top and bottom
    // corners in y, is the rectangle's centre at any turn.
    shape.centerpt.X = (std::max(r[1].X, r[3].X) + std::min(r[0].X, r[2].X)) / 2;
    shape.centerpt.Y = (std::max(r[2].Y, r[3].Y) + std::min(r[0].Y, r[1].Y)) / 2;
    shape.width = std::sqrt((r[1].X - r[0].X) * (r[1].X - r[0].X) +
                            (r[1].Y - r[0].Y) * (r[1].Y - r[0].Y));
    shape.height = std::sqrt((r[2].X - r[0].X) * (r[2].X - r[0].X) +
                             (r[2].Y - r[0].Y) * (r[2].Y - r[0].Y));
}

PointF ToFPoint(int x, int y) {
    return PointF{static_cast<long double>(x), static_cast<long double>(y)};
}

} // namespace tilvane::detect
