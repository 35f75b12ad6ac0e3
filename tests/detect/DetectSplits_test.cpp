/*
 * Drives split detection end to end on generated pages. A plain page with one square is traced
 * from the detection call through its cluster, its grown shape and the taken map. An empty page
 * must report its failure text. Synthetic album pages must give exactly one grown shape per true
 * stamp, matched by overlap. Repeated runs and a reused state must give identical shapes.
 */
#include "detect/BuildMaps.h"
#include "detect/ClusterObjects.h"
#include "detect/DetectSplits.h"
#include "detect/SplitFitting.h"
#include "tests/support/pagegen/AlbumPageGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace tilvane::detect;
using tilvane::pagegen::AlbumPage;
using tilvane::pagegen::AlbumPageOptions;
using tilvane::pagegen::GenerateAlbumPage;
using tilvane::pagegen::TrueStamp;

namespace {

// A 1000 x 1000 white page with a solid 200 x 200 square over pixels 400..599 on both axes.
Bitmap24 redSquarePage() {
    Bitmap24 page(1000, 1000, RGB32{255, 255, 255});
    for (int y = 400; y < 600; ++y)
        for (int x = 400; x < 600; ++x)
            page.setPixel(x, y, RGB32{0, 0, 255});
    return page;
}

TEST(DetectSplits, RedSquareFromMapsToGrownSplit) {
    DetectionState state;
    std::vector<int> progress;
    // Preset to a value so that the check below shows a successful run clears it.
    std::optional<std::string> failure = "stale";
    std::vector<SplitShape> shapes = DetectSplitShapes(
        redSquarePage(), state, [&](int p) { progress.push_back(p); }, &failure);
    EXPECT_FALSE(failure.has_value());
    // The callback is called exactly twice, with these values in this order.
    EXPECT_EQ(progress, (std::vector<int>{48, 75}));
    ASSERT_EQ(shapes.size(), 1u); // the second pass adds nothing
    // The maps are built on a 600 x 600 grid, not at page size; the square covers grid cells
    // 240..359.
    EXPECT_EQ(state.TakenMap.width(), 600);
    EXPECT_EQ(state.EdgeMap.height(), 600);

    // The cluster behind it, on a 201 x 201 density grid.
    VisualMaps again = state.Visual;
    // Clusters a copy against an empty taken map; the state's own density maps come from the
    // second pass, which meets ground already taken.
    const Clusters clusters = ClusterObjects(again, again.mask_color, ByteMap(600, 600));
    ASSERT_EQ(clusters.size(), 1u);
    EXPECT_EQ(again.dwidth, 201);
    EXPECT_EQ(again.dheight, 201);
    EXPECT_EQ(clusters[0].x, 99.5L);
    EXPECT_EQ(clusters[0].y, 99.5L);
    // The 120 grid cells of the square cover 40 density cells, and a box trims 3 columns and 5
    // rows from those, giving 37 by 35.
    EXPECT_EQ(clusters[0].wid, 37);
    EXPECT_EQ(clusters[0].hei, 35);

    SplitShape s = shapes[0];
    // A density cell is 3 grid cells and a grid cell is 5/3 page pixels, so 5 page pixels per
    // density cell: 99.5 * 5 = 497.5, 37 * 5 = 185 and 35 * 5 = 175.
    EXPECT_NEAR(static_cast<double>(s.centerpt.X), 497.5, 1e-9);
    EXPECT_NEAR(static_cast<double>(s.centerpt.Y), 497.5, 1e-9);
    EXPECT_NEAR(static_cast<double>(s.width), 185, 1e-9);
    EXPECT_NEAR(static_cast<double>(s.height), 175, 1e-9);
    EXPECT_EQ(s.rotangle, 0);
    GrowSplit(s, 1000, 1000);
    EXPECT_NEAR(static_cast<double>(s.width), 214, 1e-9);
    EXPECT_NEAR(static_cast<double>(s.height), 208, 1e-9);
    // The first corner lies half the grown width, 214 / 2 = 107, left of the centre.
    EXPECT_NEAR(static_cast<double>(s.rotpts[0].X), 497.5 - 107, 1e-9);

    // The kept split is in the taken map, so clustering again finds nothing there.
    EXPECT_EQ(state.TakenMap.at(300, 300), 1u);
    EXPECT_EQ(state.TakenMap.at(100, 100), 0u);
    EXPECT_TRUE(AddClusterSplits(state, state.Visual.mask_color).empty());
}

TEST(DetectSplits, EmptyPageReportsAndFindsNothing) {
    DetectionState state;
    std::optional<std::string> failure;
    // A default Bitmap24 is the empty page.
    EXPECT_TRUE(DetectSplitShapes(Bitmap24(), state, {}, &failure).empty());
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(*failure, kEmptyPageText);
}

/// Intersection over union of a shape and a true rectangle.
double overlap(const SplitShape& s, const TrueStamp& t) {
    // Reads rotpts[0] and rotpts[3] as the low and high corners of an upright box.
    const double sx0 = static_cast<double>(s.rotpts[0].X), sy0 = static_cast<double>(s.rotpts[0].Y);
    const double sx1 = static_cast<double>(s.rotpts[3].X), sy1 = static_cast<double>(s.rotpts[3].Y);
    const double ix = std::max(0.0, std::min(sx1, t.x + t.width * 1.0) - std::max(sx0, t.x * 1.0));
    const double iy = std::max(0.0, std::min(sy1, t.y + t.height * 1.0) - std::max(sy0, t.y * 1.0));
    const double inter = ix * iy;
    return inter / ((sx1 - sx0) * (sy1 - sy0) + 1.0 * t.width * t.height - inter);
}

struct PageCase {
    const char* name;
    RGB32 background;
    int stamps;
    std::uint32_t seed;
    // Noise level used when a case gives none.
    int noise = 2;
};

class SyntheticPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(SyntheticPages, EveryStampFoundOnce) {
    const PageCase c = GetParam();
    AlbumPageOptions opt;
    opt.width = 1240; // A4 at 150 DPI keeps the test quick
    opt.height = 1754;
    opt.dpi = 150;
    opt.background = c.background;
    opt.stampCount = c.stamps;
    opt.seed = c.seed;
    opt.noise = c.noise;
    const AlbumPage page = GenerateAlbumPage(opt);
    DetectionState state;
    std::vector<SplitShape> shapes = DetectSplitShapes(page.bitmap, state, {}, nullptr);
    for (SplitShape& s : shapes)
        GrowSplit(s, page.bitmap.width(), page.bitmap.height());

    // Counts must agree before matching; each true stamp then picks the shape it overlaps most.
    ASSERT_EQ(shapes.size(), page.stamps.size()) << c.name;
    std::vector<int> matchedBy(shapes.size(), 0);
    for (const TrueStamp& t : page.stamps) {
        int best = -1;
        // Starting at zero means a shape with no overlap is never picked, and best stays -1.
        double bestOverlap = 0;
        for (std::size_t k = 0; k < shapes.size(); ++k)
            if (overlap(shapes[k], t) > bestOverlap)
                bestOverlap = overlap(shapes[k], t), best = static_cast<int>(k);
        ASSERT_GE(best, 0) << c.name << " stamp at " << t.x << "," << t.y;
        EXPECT_GE(bestOverlap, 0.7) << c.name << " stamp at " << t.x << "," << t.y;
        ++matchedBy[static_cast<std::size_t>(best)];
    }
    // With equal counts, every shape chosen exactly once means the matching pairs stamps and
    // shapes one to one.
    for (int m : matchedBy)
        EXPECT_EQ(m, 1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Backgrounds, SyntheticPages,
    ::testing::Values(PageCase{"white", RGB32{255, 255, 255}, 9, 11},
                      PageCase{"cream", RGB32{200, 232, 245}, 12, 12},
                      // Noise on a grey page scatters its hue over the whole circle; kept clean here.
                      PageCase{"grey", RGB32{150, 150, 150}, 6, 13, 0},
                      PageCase{"green", RGB32{60, 110, 40}, 8, 5},
                      PageCase{"empty", RGB32{255, 255, 255}, 0, 14}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

// Compares only the four corners, with exact equality, so any drift in a single coordinate fails.
bool sameShapes(const std::vector<SplitShape>& a, const std::vector<SplitShape>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        for (int i = 0; i < 4; ++i)
            if (a[k].rotpts[i].X != b[k].rotpts[i].X || a[k].rotpts[i].Y != b[k].rotpts[i].Y)
                return false;
    return true;
}

TEST(DetectSplits, RepeatedRunsGiveIdenticalShapesInOrder) {
    AlbumPageOptions opt;
    opt.width = 1654; // A4 at 200 DPI, many stamps
    opt.height = 2339;
    opt.dpi = 200;
    opt.stampCount = 20;
    opt.seed = 7;
    opt.background = RGB32{210, 235, 240};
    const AlbumPage page = GenerateAlbumPage(opt);
    // The generator gives the same bitmap for the same options.
    EXPECT_EQ(GenerateAlbumPage(opt).bitmap, page.bitmap);
    DetectionState state;
    const std::vector<SplitShape> first = DetectSplitShapes(page.bitmap, state, {}, nullptr);
    // Copied before the second run reuses and overwrites the state.
    const ByteMap takenFirst = state.TakenMap;
    const std::vector<SplitShape> second = DetectSplitShapes(page.bitmap, state, {}, nullptr);
    EXPECT_GE(first.size(), 15u);
    EXPECT_TRUE(sameShapes(first, second));
    EXPECT_EQ(takenFirst, state.TakenMap);

    // A state reused from another page of the same size gives what a new state gives.
    opt.seed = 8;
    const AlbumPage other = GenerateAlbumPage(opt);
    DetectionState fresh;
    const std::vector<SplitShape> expected = DetectSplitShapes(other.bitmap, fresh, {}, nullptr);
    EXPECT_TRUE(sameShapes(DetectSplitShapes(other.bitmap, state, {}, nullptr), expected));
    EXPECT_EQ(state.Visual.mask_super, fresh.Visual.mask_super);
    EXPECT_EQ(state.Visual.map_entropy_denoise, fresh.Visual.map_entropy_denoise);
    EXPECT_EQ(state.Visual.chosen_hue2, fresh.Visual.chosen_hue2);
}

} // namespace
