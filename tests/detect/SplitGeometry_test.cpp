/*
 * Checks the geometry helpers for turned rectangles. UpdateCorners derives the four corner points
 * from centre, size and angle, and UpdateFromCorners derives centre and size back from those
 * corners. Angles turn clockwise on screen, where y grows downward, as RotatePoint and PointAngle
 * show. Corner order is top-left, top-right, bottom-left, bottom-right of the unturned rectangle,
 * and the order turns with the shape.
 */
#include "detect/SplitGeometry.h"

#include <gtest/gtest.h>

using namespace tilvane::detect;

namespace {

// Fills in centre, size and angle, then derives the corners at once, so every test starts from
// corner points that agree with the other fields.
SplitShape shape(long double cx, long double cy, long double w, long double h, long double a) {
    SplitShape s;
    s.centerpt = {cx, cy};
    s.width = w;
    s.height = h;
    s.rotangle = a;
    UpdateCorners(s);
    return s;
}

void expectPoint(PointF p, double x, double y) {
    EXPECT_NEAR(static_cast<double>(p.X), x, 1e-9);
    EXPECT_NEAR(static_cast<double>(p.Y), y, 1e-9);
}

} // namespace

TEST(SplitGeometry, CornersOfUprightAndQuarterTurnedSplit) {
    const SplitShape upright = shape(100, 100, 40, 20, 0);
    expectPoint(upright.rotpts[0], 80, 90);
    expectPoint(upright.rotpts[1], 120, 90);
    expectPoint(upright.rotpts[2], 80, 110);
    expectPoint(upright.rotpts[3], 120, 110);

    // A 90 degree turn takes the top-left corner (80, 90), offset (-20, -10) from the centre, to
    // offset (10, -20): x becomes -y and y becomes x, giving (110, 80).
    SplitShape turned = shape(100, 100, 40, 20, 90);
    expectPoint(turned.rotpts[0], 110, 80);
    expectPoint(turned.rotpts[1], 110, 120);
    expectPoint(turned.rotpts[2], 90, 80);
    expectPoint(turned.rotpts[3], 90, 120);

    // Centre and size come back from the turned corners, while the angle stays 90.
    UpdateFromCorners(turned);
    EXPECT_NEAR(static_cast<double>(turned.centerpt.X), 100, 1e-9);
    EXPECT_NEAR(static_cast<double>(turned.centerpt.Y), 100, 1e-9);
    EXPECT_NEAR(static_cast<double>(turned.width), 40, 1e-9);
    EXPECT_NEAR(static_cast<double>(turned.height), 20, 1e-9);
    EXPECT_EQ(turned.rotangle, 90);
}

// Angles past 90 and past 180 must still give back width 181 and height 97, not the two sides
// swapped.
TEST(SplitGeometry, FromCornersRestoresAnyAngle) {
    for (long double angle : {0.0L, 7.5L, 33.0L, 135.0L, 271.25L}) {
        SplitShape s = shape(512.25L, 300.5L, 181, 97, angle);
        UpdateFromCorners(s);
        EXPECT_NEAR(static_cast<double>(s.width), 181, 1e-9) << static_cast<double>(angle);
        EXPECT_NEAR(static_cast<double>(s.height), 97, 1e-9) << static_cast<double>(angle);
    }
}

// With all four corners on the centre, the recovered size is exactly zero rather than a rounding
// residue.
TEST(SplitGeometry, DegenerateShapeGivesZeroSize) {
    SplitShape s = shape(10, 10, 0, 0, 45);
    UpdateFromCorners(s);
    EXPECT_EQ(s.width, 0);
    EXPECT_EQ(s.height, 0);
}

// A point 10 to the right, turned 90 degrees, lands 10 below the centre.
TEST(SplitGeometry, RotatePointTurnsClockwiseOnScreen) {
    expectPoint(RotatePoint({0, 0}, {10, 0}, 90), 0, 10);
}

TEST(SplitGeometry, PointAngleQuadrantsAndAxisShift) {
    struct Case {
        PointF c, p;
        double expected;
        double tolerance;
    };
    // (10, 10) is down and to the right, at 45 degrees. A point equal to the centre gives exactly
    // 0, hence its zero tolerance.
    const Case cases[] = {
        {{0, 0}, {10, 10}, 45, 1e-6},
        {{0, 0}, {-10, -10}, 225, 1e-6},
        {{5, 5}, {5, 5}, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(static_cast<double>(PointAngle(c.c, c.p)), c.expected, c.tolerance);

    // Points on an axis are taken as lying 1e-7 off it.
    const long double below = PointAngle({0, 0}, {0, 10});
    EXPECT_GT(below, 90.0L);
    EXPECT_LT(below, 90.0001L);
    const long double right = PointAngle({0, 0}, {10, 0});
    EXPECT_LT(right, 360.0L);
    EXPECT_GT(right, 359.9999L);
    const long double left = PointAngle({0, 0}, {-10, 0});
    EXPECT_GT(left, 180.0L);
    EXPECT_LT(left, 180.0001L);
    const long double above = PointAngle({0, 0}, {0, -10});
    EXPECT_LT(above, 270.0L);
    EXPECT_GT(above, 269.9999L);
}

// NormalizeAngle folds any angle into the range from 0 up to, but not including, 360.
TEST(SplitGeometry, NormalizeAngleAndToFPoint) {
    EXPECT_EQ(NormalizeAngle(-30), 330);
    EXPECT_EQ(NormalizeAngle(720), 0);
    EXPECT_EQ(NormalizeAngle(359.5L), 359.5L);
    const PointF p = ToFPoint(-3, 7);
    EXPECT_EQ(p.X, -3);
    EXPECT_EQ(p.Y, 7);
}
