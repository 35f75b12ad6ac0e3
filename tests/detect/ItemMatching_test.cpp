// The scorer's measures of a found box against a true stamp, which the quality bench prints.
#include "tests/support/pagegen/ItemMatching.h"

#include <gtest/gtest.h>

using namespace tilvane;

namespace {

detect::SplitShape Shape(double cx, double cy, double w, double h, double angle = 0) {
    detect::SplitShape s;
    s.centerpt = {cx, cy};
    s.width = w;
    s.height = h;
    s.rotangle = detect::NormalizeAngle(angle);
    detect::UpdateCorners(s);
    return s;
}

} // namespace

TEST(ItemMatching, CoverIsTheShareOfTheTrueStampInsideTheBox) {
    const pagegen::TrueItem stamp{100, 100, 80, 100, 0};
    struct Case {
        const char* name;
        detect::SplitShape found;
        double iou, cover;
    };
    const Case cases[] = {
        {"the same box", Shape(100, 100, 80, 100), 1, 1},
        // The printed design inside a 10 % margin: matched by IoU, but a miss for a collector.
        {"the design only", Shape(100, 100, 64, 80), 0.64, 0.64},
        {"a box larger all round", Shape(100, 100, 100, 125), 0.64, 1},
        {"shifted by half its width", Shape(140, 100, 80, 100), 1.0 / 3, 0.5},
        {"beside it", Shape(200, 100, 80, 100), 0, 0},
        {"turned a quarter, sides exchanged", Shape(100, 100, 100, 80, 90), 1, 1},
        {"no area", Shape(100, 100, 0, 100), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(pagegen::RotatedIoU(stamp, c.found), c.iou, 1e-9) << c.name;
        EXPECT_NEAR(pagegen::RotatedCover(stamp, c.found), c.cover, 1e-9) << c.name;
    }
}
