/*
 * Checks how candidate shapes are fitted on the cell grid. ShapeFromCluster scales a cluster to
 * page pixels, and MarkCovered stamps a shape's sample grid into a taken map. CoveragePercent
 * measures how much of a shape that map already covers, and GrowSplit widens a shape by margins
 * derived from the page size. unitGrid makes cells and page pixels coincide, and upright builds an
 * unturned shape from its top-left corner, so the expected samples can be counted by hand.
 */
#include "detect/SplitFitting.h"

#include <gtest/gtest.h>

using namespace tilvane::detect;

namespace {

/// A grid of w x h cells at one cell per page pixel.
VisualMaps unitGrid(int w, int h) {
    VisualMaps v;
    v.width = w;
    v.height = h;
    v.rwidth = w;
    v.rheight = h;
    v.ratio = 1;
    v.invratio = 1;
    return v;
}

SplitShape upright(long double left, long double top, long double w, long double h) {
    SplitShape s;
    s.centerpt = {left + w / 2, top + h / 2};
    s.width = w;
    s.height = h;
    UpdateCorners(s);
    return s;
}

TEST(SplitFitting, ShapeFromClusterScalesDensityCellsToPagePixels) {
    // Each cluster unit becomes 15 page pixels here, and x and y give the cluster's centre: 40
    // becomes 600, and a width of 20 becomes 300.
    Cluster c;
    c.x = 40;
    c.y = 50;
    c.wid = 20;
    c.hei = 15;
    const SplitShape s = ShapeFromCluster(c, 5);
    EXPECT_EQ(s.centerpt.X, 600);
    EXPECT_EQ(s.centerpt.Y, 750);
    EXPECT_EQ(s.width, 300);
    EXPECT_EQ(s.height, 225);
    EXPECT_EQ(s.rotangle, 0);
    // rotpts[0] is the top-left corner, the centre less half of each side (600 - 150, 750 -
    // 112.5), and rotpts[3] is the bottom-right corner.
    EXPECT_EQ(s.rotpts[0].X, 450);
    EXPECT_EQ(s.rotpts[0].Y, 637.5L);
    EXPECT_EQ(s.rotpts[3].X, 750);
    EXPECT_EQ(s.rotpts[3].Y, 862.5L);
}

// The measure is a hundred times the covered samples per row of the sample grid.
struct CoverageCase {
    int rows;    // sample rows of the candidate
    int covered; // covered samples, spread over its first rows
    int expected;
};

class Coverage : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(Coverage, MeasureAndKeepDecision) {
    const CoverageCase c = GetParam();
    const VisualMaps v = unitGrid(200, 200);
    ByteMap taken(200, 200);
    // Height rows - 1 gives rows 0..rows-1; 21 samples per row from column 10.
    const SplitShape s = upright(10, 10, 20, c.rows - 1);
    // Each covered cell sits on the diagonal, so it falls in a different row each time, all within
    // the shape's first rows.
    for (int k = 0; k < c.covered; ++k)
        taken.at(10 + k, 10 + k) = 1;
    EXPECT_EQ(CoveragePercent(v, taken, s, kCoverageEarlyStop), c.expected);
    // The keep decision flips between a measure of 4 and a measure of 5.
    EXPECT_EQ(CoveragePercent(v, taken, s, kCoverageEarlyStop) < kCoverageLimit, c.expected < 5);
}

// 61 rows with 3 covered gives 300 / 61, about 4.92, which reads as 5, so the measure is rounded,
// not truncated.
INSTANTIATE_TEST_SUITE_P(Examples, Coverage,
                         ::testing::Values(CoverageCase{50, 3, 6}, CoverageCase{50, 2, 4},
                                           CoverageCase{61, 3, 5}, CoverageCase{100, 0, 0},
                                           CoverageCase{10, 10, 100}));

TEST(SplitFitting, CoverageStopsEarlyAtTheLimit) {
    const VisualMaps v = unitGrid(200, 200);
    ByteMap taken(200, 200);
    const SplitShape s = upright(0, 0, 100, 100); // 101 x 101 samples
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x <= 100; ++x)
            taken.at(x, y) = 1; // 2020 covered samples in the first 20 rows
    // With a stop of 2000 or of 1, the count is cut short and 100 is returned. A stop of -1
    // disables it, and the full 2000 comes back.
    EXPECT_EQ(CoveragePercent(v, taken, s, 2000), 100);
    EXPECT_EQ(CoveragePercent(v, taken, s, -1), 2000); // 2020 / 101 rows * 100
    EXPECT_EQ(CoveragePercent(v, taken, s, 1), 100);
}

TEST(SplitFitting, MarkCoveredMarksTheSampleGridClampedToTheMap) {
    const VisualMaps v = unitGrid(50, 40);
    ByteMap taken(50, 40);
    // The marked cells are columns 45 to 49 and rows 0 to 5.
    MarkCovered(v, taken, upright(45, -5, 10, 10)); // sticks out right and top
    int marked = 0;
    for (int x = 0; x < 50; ++x)
        for (int y = 0; y < 40; ++y) {
            const bool inside = x >= 45 && y <= 5;
            EXPECT_EQ(taken.at(x, y), inside ? 1u : 0u) << x << "," << y;
            marked += taken.at(x, y) != 0;
        }
    EXPECT_EQ(marked, 5 * 6);
    // Samples off the map are read from the nearest edge cell, and all of those are marked. So all
    // 121 samples count: 121 divided by 11 rows, times 100.
    EXPECT_EQ(CoveragePercent(v, taken, upright(45, -5, 10, 10), -1), 1100); // 11 per row
}

TEST(SplitFitting, TurnedShapeSamplesFollowTheTurn) {
    const VisualMaps v = unitGrid(100, 100);
    ByteMap taken(100, 100);
    SplitShape s;
    s.centerpt = {50, 50};
    s.width = 40;
    s.height = 2;
    s.rotangle = 90; // now 2 wide and 40 high
    UpdateCorners(s);
    MarkCovered(v, taken, s);
    int minY = 100, maxY = -1, minX = 100, maxX = -1;
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 100; ++y)
            if (taken.at(x, y)) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    // The 40-pixel side now runs along y, with slack allowed for the end samples.
    EXPECT_GE(maxY - minY, 38);
    EXPECT_LE(maxX - minX, 3);
}

TEST(SplitFitting, ShapeOfZeroSizeMeasuresWithoutFailing) {
    const VisualMaps v = unitGrid(20, 20);
    ByteMap taken(20, 20);
    taken.fill(1);
    // A 0 x 0 shape still has one sample in one row, so a fully taken map gives 100.
    EXPECT_EQ(CoveragePercent(v, taken, upright(5, 5, 0, 0), -1), 100);
    // Samples past the 3 x 3 map are read from its edge cells, which are all zero.
    EXPECT_EQ(CoveragePercent(v, ByteMap(3, 3), upright(5, 5, 4, 4), -1), 0);
}

struct GrowthCase {
    int pageW, pageH;
    long double addW, addH;
};

class Growth : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(Growth, MarginsFromPageSize) {
    const GrowthCase c = GetParam();
    SplitShape s = upright(100, 200, 300, 400);
    GrowSplit(s, c.pageW, c.pageH);
    EXPECT_EQ(s.width, 300 + c.addW);
    EXPECT_EQ(s.height, 400 + c.addH);
    // The centre stays put, and each addition is split evenly between the two opposite sides.
    EXPECT_EQ(s.centerpt.X, 250);
    EXPECT_EQ(s.centerpt.Y, 400);
    EXPECT_EQ(s.rotpts[0].X, 100 - c.addW / 2);
    EXPECT_EQ(s.rotpts[3].Y, 600 + c.addH / 2);
}

// On the square 1000 x 1000 page, width and height grow by different amounts, so the margins do
// not follow from the page alone. An empty page adds nothing.
INSTANTIATE_TEST_SUITE_P(Pages, Growth,
                         ::testing::Values(GrowthCase{2480, 3508, 71, 117},
                                           GrowthCase{1000, 1000, 29, 33},
                                           GrowthCase{192, 75, 5, 2},  // 2.5 rounds to even
                                           GrowthCase{192, 105, 5, 4}, // 3.5 rounds to even
                                           GrowthCase{0, 0, 0, 0}));

} // namespace
