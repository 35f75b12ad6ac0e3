#include "detect/ClusterObjects.h"

#include <gtest/gtest.h>

using namespace tilvane::detect;

namespace {

/// A grid of the given size with only the sizes set, as clustering reads nothing else.
VisualMaps grid(int w, int h) {
    VisualMaps v;
    v.rwidth = w;
    v.rheight = h;
    return v;
}

/// A mask with object cells on columns x0..x0+w-1 and rows y0..y0+h-1.
ByteMap rectMask(const VisualMaps& v, int x0, int y0, int w, int h) {
    ByteMap m(v.rwidth, v.rheight);
    for (int x = x0; x < x0 + w; ++x)
        for (int y = y0; y < y0 + h; ++y)
            m.at(x, y) = 1;
    return m;
}

TEST(ClusterObjects, SmallRectangleIsDroppedForItsHeight) {
    VisualMaps v = grid(600, 800);
    const ByteMap mask = rectMask(v, 300, 300, 60, 45);
    const ByteMap taken(600, 800);
    const Clusters clusters = ClusterObjects(v, mask, taken);
    EXPECT_EQ(v.dwidth, 201);
    EXPECT_EQ(v.dheight, 267);
    EXPECT_TRUE(clusters.empty());
    // Density cells 100..119 by 100..114 held the object; the widening trimmed them.
    EXPECT_EQ(v.map_density_o.at(100, 107), 0u);
    EXPECT_GE(v.map_density_o.at(101, 107), 27u);
    EXPECT_GE(v.map_density_o.at(118, 102), 27u);
    EXPECT_EQ(v.map_density_o.at(119, 107), 0u);
    EXPECT_EQ(v.map_density_o.at(110, 101), 0u);
    EXPECT_EQ(v.map_density_o.at(110, 113), 0u);
    EXPECT_TRUE(v.map_density.cellCount() > 0);
}

// The box of a rectangle of object spans its density cells less one column on each side and
// two rows at top and bottom, so W x H density cells give a box of W - 3 by H - 5.
struct LimitCase {
    int densityW, densityH; // density cells covered by the object
    bool kept;
    const char* why;
};

class ClusterLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ClusterLimits, BoxSizeAndProportions) {
    const LimitCase c = GetParam();
    VisualMaps v = grid(600, 800); // density grid 201 x 267
    const ByteMap mask = rectMask(v, 30, 30, 3 * c.densityW, 3 * c.densityH);
    const Clusters clusters = ClusterObjects(v, mask, ByteMap(600, 800));
    ASSERT_EQ(clusters.size(), c.kept ? 1u : 0u) << c.why;
    if (c.kept) {
        EXPECT_EQ(clusters[0].wid, c.densityW - 3);
        EXPECT_EQ(clusters[0].hei, c.densityH - 5);
        EXPECT_EQ(clusters[0].angle, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ClusterLimits,
    ::testing::Values(LimitCase{73, 19, true, "h 14, w 70: ratio exactly 5"},
                      LimitCase{74, 19, false, "h 14, w 71: ratio above 5"},
                      LimitCase{40, 18, false, "h 13 is below 5 percent of 267"},
                      LimitCase{14, 50, true, "w 11 is above 5 percent of 201"},
                      LimitCase{13, 50, false, "w 10 is below 5 percent of 201"},
                      LimitCase{150, 190, false, "box over half the grid"},
                      LimitCase{140, 190, true, "box just under half the grid"}));

TEST(ClusterObjects, SeedsAndBoxesFollowScanOrder) {
    VisualMaps v = grid(600, 600);
    ByteMap mask(600, 600);
    // Two stamps, the right one higher: columns are scanned first, so the left one comes first.
    for (int x = 60; x < 180; ++x)
        for (int y = 300; y < 420; ++y)
            mask.at(x, y) = 1;
    for (int x = 360; x < 480; ++x)
        for (int y = 60; y < 180; ++y)
            mask.at(x, y) = 1;
    const Clusters clusters = ClusterObjects(v, mask, ByteMap(600, 600));
    ASSERT_EQ(clusters.size(), 2u);
    EXPECT_EQ(clusters[0].x, 39.5L);
    EXPECT_EQ(clusters[0].y, 119.5L);
    EXPECT_EQ(clusters[1].x, 139.5L);
    EXPECT_EQ(clusters[1].y, 39.5L);
    EXPECT_EQ(clusters[0].wid, 37);
    EXPECT_EQ(clusters[0].hei, 35);
}

TEST(ClusterObjects, TakenCellsYieldNothing) {
    VisualMaps v = grid(600, 600);
    const ByteMap mask = rectMask(v, 240, 240, 120, 120);
    EXPECT_EQ(ClusterObjects(v, mask, ByteMap(600, 600)).size(), 1u);
    ByteMap taken(600, 600);
    for (int x = 200; x < 400; ++x)
        for (int y = 200; y < 400; ++y)
            taken.at(x, y) = 1;
    EXPECT_TRUE(ClusterObjects(v, mask, taken).empty());
    EXPECT_EQ(v.map_density_o.at(100, 100), 0u);
}

// Every cell is object: one connected set of 40000 density cells, far deeper than the
// fill's depth limit, so the fill restarts and may stop short, leaving pieces that become
// patches of their own. It must not exhaust the call stack, must consume the whole grid and
// may keep only pieces that pass the size tests.
TEST(ClusterObjects, PageWideObjectIsConsumedWithoutExhaustingTheStack) {
    VisualMaps v = grid(600, 600);
    ByteMap mask(600, 600);
    mask.fill(1);
    const Clusters clusters = ClusterObjects(v, mask, ByteMap(600, 600));
    for (const Cluster& c : clusters) {
        EXPECT_LE(static_cast<long double>(c.wid) * c.hei / (201.0L * 201), 0.5L);
        EXPECT_GE(c.wid, 11);
        EXPECT_GE(c.hei, 11);
    }
    for (std::size_t i = 0; i < v.map_density.cellCount(); ++i)
        ASSERT_LT(v.map_density.data()[i], 27u);
    EXPECT_EQ(ClusterObjects(v, mask, ByteMap(600, 600)).size(), clusters.size());
}

TEST(ClusterObjects, MaskOfAnotherSizeGivesNothing) {
    VisualMaps v = grid(600, 600);
    ByteMap mask(300, 300);
    mask.fill(1);
    EXPECT_TRUE(ClusterObjects(v, mask, ByteMap(600, 600)).empty());
}

} // namespace

namespace {

/// The density map before patch finding, straight from its definition: every 2 x 2 window
/// counted in the density cell its top-left corner falls in, taken cells cleared, and the
/// gaps three cells high cut open.
MapArray referenceDensity(const ByteMap& mask, const ByteMap& taken, int dw, int dh) {
    MapArray d(dw, dh);
    for (int x = 0; x + 1 < mask.width(); ++x)
        for (int y = 0; y + 1 < mask.height(); ++y)
            d.at(x / 3, y / 3) += mask.at(x, y) + mask.at(x + 1, y) + mask.at(x, y + 1) +
                                  mask.at(x + 1, y + 1);
    for (int x = 0; x + 1 < dw; ++x)
        for (int y = 0; y + 1 < dh; ++y)
            if (taken.at(3 * x, 3 * y) == 1)
                d.at(x, y) = 0;
    MapArray cut = d;
    for (int x = 1; x + 1 < dw; ++x)
        for (int y = 3; y + 4 <= dh; ++y)
            if (d.at(x, y - 1) < 27 && d.at(x, y) < 27 && d.at(x, y + 1) < 27)
                for (const auto& [dx, dy] : {std::pair{0, -3}, {0, -2}, {0, 2}, {0, 3}, {-1, -2},
                                             {1, -2}, {-1, 2}, {1, 2}})
                    cut.at(x + dx, y + dy) = 0;
    return cut;
}

} // namespace

// Grid sides of every remainder modulo the density cell size, so that partial last density
// columns and rows are covered, on a speckled mask with scattered taken cells.
TEST(ClusterObjects, DensityMatchesWindowCountsOnEveryGridRemainder) {
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int w : {40, 41, 42})
        for (int h : {37, 38, 39}) {
            SCOPED_TRACE(testing::Message() << w << " x " << h);
            VisualMaps v = grid(w, h);
            ByteMap mask(w, h), taken(w, h);
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y) {
                    mask.at(x, y) = (next() >> 24) < 210 ? 1u : 0u;
                    taken.at(x, y) = (next() >> 24) < 8 ? 1u : 0u;
                }
            ClusterObjects(v, mask, taken);
            const MapArray expected = referenceDensity(mask, taken, v.dwidth, v.dheight);
            ASSERT_EQ(v.map_density_o.width(), expected.width());
            ASSERT_EQ(v.map_density_o.height(), expected.height());
            for (int x = 0; x < expected.width(); ++x)
                for (int y = 0; y < expected.height(); ++y)
                    ASSERT_EQ(v.map_density_o.at(x, y), expected.at(x, y)) << x << ", " << y;
        }
}
