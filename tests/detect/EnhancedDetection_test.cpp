#include "core/DecodePage.h"
#include "detect/enhanced/BackgroundDistance.h"
#include "detect/enhanced/EnhancedDetection.h"
#include "tests/support/SamplePages.h"
#include "tests/support/pagegen/ItemMatching.h"
#include "tests/support/pagegen/ScenarioPages.h"
#include "tests/support/pagegen/StampPainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace tilvane::detect;
using namespace tilvane::pagegen;
using tilvane::detect::enhanced::DetectEnhancedSplitShapes;

namespace {

/// Every true item found once with IoU of at least 0.8, and nothing else found.
void ExpectEveryItemFound(const ScenarioPage& page, const std::string& what) {
    const std::vector<SplitShape> found = DetectEnhancedSplitShapes(page.bitmap, {});
    const std::vector<ItemMatch> matches = MatchItems(page.items, found, 0.8);
    EXPECT_EQ(matches.size(), page.items.size()) << what;
    EXPECT_EQ(found.size(), page.items.size()) << what;
    std::vector<bool> matched(page.items.size());
    for (const ItemMatch& m : matches)
        matched[static_cast<std::size_t>(m.truth)] = true;
    for (std::size_t i = 0; i < page.items.size(); ++i)
        EXPECT_TRUE(matched[i]) << what << ": item at " << page.items[i].cx << ","
                                << page.items[i].cy << " (" << page.items[i].width << " x "
                                << page.items[i].height << ") not found with IoU >= 0.8";
}

struct ScenarioCase {
    Scenario scenario;
    int dpi;
    std::uint32_t seed;
};

class EnhancedScenario : public ::testing::TestWithParam<ScenarioCase> {};

// Touching stamps (gaps of 0 to 2 pixels) must come out as separate splits, blocks and sheets
// as one split each, stockbook strip edges and paper slips as none.
TEST_P(EnhancedScenario, FindsEveryItemOnceAndNothingElse) {
    const ScenarioCase c = GetParam();
    ExpectEveryItemFound(GenerateScenarioPage(c.scenario, c.dpi, c.seed),
                         std::string(ScenarioName(c.scenario)) + " at " + std::to_string(c.dpi) +
                             " DPI, seed " + std::to_string(c.seed));
}

// 150 DPI keeps the pages small enough for the sanitizer build; the bench covers the rest.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, EnhancedScenario,
    ::testing::Values(
        ScenarioCase{Scenario::Backgrounds, 150, 6}, ScenarioCase{Scenario::WhiteOnWhite, 150, 1},
        ScenarioCase{Scenario::Tiny, 150, 1}, ScenarioCase{Scenario::Touching, 150, 4},
        // stamps of unlike heights, holes in line
        ScenarioCase{Scenario::Touching, 150, 1}, ScenarioCase{Scenario::Many, 150, 1},
        ScenarioCase{Scenario::Stockbook, 150, 2}, ScenarioCase{Scenario::BusyPaper, 150, 1},
        ScenarioCase{Scenario::Tilted, 150, 1}, ScenarioCase{Scenario::Blocks, 150, 1},
        ScenarioCase{Scenario::SouvenirSheets, 150, 1},
        // near-white sheets on a white page
        ScenarioCase{Scenario::SouvenirSheets, 300, 7},
        ScenarioCase{Scenario::WhiteMargins, 150, 2}, ScenarioCase{Scenario::PaleSheets, 150, 1},
        // white margins wider than 5 mm, paper close to the
        // grained leaf's mean colour
        ScenarioCase{Scenario::TexturedLeaf, 150, 1},
        // glare bands joining photographs to the page edge
        ScenarioCase{Scenario::GlossyPhotos, 150, 3}),
    [](const ::testing::TestParamInfo<ScenarioCase>& info) {
        std::string name = ScenarioName(info.param.scenario);
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name + "_" + std::to_string(info.param.seed);
    });

TEST(EnhancedDetection, ATiltedStampGetsItsAngleWithinHalfADegree) {
    for (double angle : {-30.0, -12.5, 4.0, 21.0, 30.0}) {
        const ScenarioPage page = GenerateSingleStampPage(200, angle, RGB32{200, 232, 245}, 3);
        const std::vector<SplitShape> found = DetectEnhancedSplitShapes(page.bitmap, {});
        ASSERT_EQ(found.size(), 1u) << angle;
        EXPECT_LE(AngleError(angle, static_cast<double>(found[0].rotangle)), 0.5) << angle;
        EXPECT_GE(RotatedIoU(page.items[0], found[0]), 0.9) << angle;
        // The stamp comes out upright: the sides nearest to the page axes are its own.
        EXPECT_NEAR(static_cast<double>(found[0].width), page.items[0].width, 4) << angle;
        EXPECT_NEAR(static_cast<double>(found[0].height), page.items[0].height, 4) << angle;
    }
}

// A stamp on white paper with a plain margin and teeth, on a cream album page whose grain is as
// strong as the margin's difference from it: pixel by pixel the margin looks like the page,
// and only its print would be framed. The rectangle must take in the whole paper.
TEST(EnhancedDetection, APaleMarginOnGrainyCreamIsPartOfTheStamp) {
    const RGB32 cream{217, 231, 237}, paper{230, 239, 242};
    Bitmap24 page(1240, 1754, cream);
    std::mt19937 random(3);
    std::uniform_int_distribution<int> grain(-7, 7);
    // The paper 300 x 380 from (400, 500), teeth of 5 pixels every 16 along each edge beyond
    // it, a print inset by 22 pixels.
    const int x0 = 400, y0 = 500, w = 300, h = 380, teeth = 5, inset = 22;
    auto onPaper = [&](int x, int y) {
        const bool inside = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
        const bool toothX = (x - x0) % 16 < 8 && x >= x0 && x < x0 + w &&
                            ((y >= y0 - teeth && y < y0) || (y >= y0 + h && y < y0 + h + teeth));
        const bool toothY = (y - y0) % 16 < 8 && y >= y0 && y < y0 + h &&
                            ((x >= x0 - teeth && x < x0) || (x >= x0 + w && x < x0 + w + teeth));
        return inside || toothX || toothY;
    };
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            RGB32 c = onPaper(x, y) ? paper : cream;
            if (x >= x0 + inset && x < x0 + w - inset && y >= y0 + inset && y < y0 + h - inset)
                c = RGB32{static_cast<std::uint8_t>(60 + (x / 7) % 90),
                          static_cast<std::uint8_t>(90 + (y / 5) % 80), 170};
            const int g = grain(random);
            page.setPixel(x, y,
                          RGB32{static_cast<std::uint8_t>(std::clamp(c.B + g, 0, 255)),
                                static_cast<std::uint8_t>(std::clamp(c.G + g, 0, 255)),
                                static_cast<std::uint8_t>(std::clamp(c.R + g, 0, 255))});
        }
    const std::vector<SplitShape> found = DetectEnhancedSplitShapes(page, {});
    ASSERT_EQ(found.size(), 1u);
    const SplitShape& s = found[0];
    EXPECT_NEAR(static_cast<double>(s.centerpt.X), x0 + w / 2.0, 3);
    EXPECT_NEAR(static_cast<double>(s.centerpt.Y), y0 + h / 2.0, 3);
    EXPECT_NEAR(static_cast<double>(s.width), w + 2 * teeth, 5);
    EXPECT_NEAR(static_cast<double>(s.height), h + 2 * teeth, 5);
}

// A stamp whose paper looks like the page shows only its print. Here a wide pale band runs
// through the striped picture from corner to corner and the thin frame line is broken where it
// meets it, so the print falls into two pieces, each filling about a third of its rectangle:
// together they are still one stamp.
TEST(EnhancedDetection, APrintFallenIntoPiecesIsOneStamp) {
    const RGB32 page{215, 229, 235}; // cream, and the stamp's paper alike
    const RGB32 ink{170, 70, 40}, pale{200, 140, 120};
    Bitmap24 bitmap(945, 945, page); // 80 mm at 300 DPI
    Canvas canvas{bitmap, 0, 0, bitmap.width(), bitmap.height()};
    const int x0 = 350, y0 = 370, x1 = 590, y1 = 570, line = 3;
    for (int y = y0; y < y1; ++y) {
        const int band = x1 - (y - y0) * (x1 - x0) / (y1 - y0);
        const RGB32 stripe = (y / 6) % 2 ? ink : pale;
        canvas.rect(x0, y, std::max(x0, band - 40), y + 1, stripe);
        canvas.rect(std::min(x1, band + 40), y, x1, y + 1, stripe);
    }
    canvas.rect(x0, y0, x1, y0 + line, ink);
    canvas.rect(x0, y1 - line, x1, y1, ink);
    canvas.rect(x0, y0, x0 + line, y1, ink);
    canvas.rect(x1 - line, y0, x1, y1, ink);
    canvas.rect(x1 - 5, y0, x1 - 4, y0 + line, page);
    canvas.rect(x0 + 4, y1 - line, x0 + 5, y1, page);
    Random rnd(5);
    AddNoise(bitmap, 2, rnd);

    const std::vector<SplitShape> found = DetectEnhancedSplitShapes(bitmap, {});
    ASSERT_EQ(found.size(), 1u);
    const TrueItem frame{(x0 + x1) / 2.0, (y0 + y1) / 2.0, x1 - x0, y1 - y0, 0};
    EXPECT_GE(RotatedIoU(frame, found[0]), 0.9);
}

// On sample page 2 the white paper of the stamps lies within the threshold of the cream page,
// so the pale blue engraving at the right of the third row shows only as pieces of print.
TEST(EnhancedDetection, FramesEveryStampOfSamplePage2) {
    const tilvane::core::DecodedPage page = tilvane::core::DecodePageFile(
        tilvane::testing::SamplePage(2), tilvane::core::PageLoader::LoadJPG);
    ASSERT_EQ(page.status, tilvane::core::DecodeStatus::Ok);
    const std::vector<SplitShape> found = DetectEnhancedSplitShapes(page.bitmap, {});
    EXPECT_EQ(found.size(), 15u);
    // That stamp's paper to the tips of its teeth, measured on the page.
    const TrueItem paper{2085.5, 2177.5, 501, 417, 0};
    double best = 0;
    for (const SplitShape& s : found)
        best = std::max(best, RotatedIoU(paper, s));
    EXPECT_GE(best, 0.8);
}

TEST(EnhancedDetection, EmptyAndSingleColourPagesGiveNoSplits) {
    std::vector<int> progress;
    EXPECT_TRUE(
        DetectEnhancedSplitShapes(Bitmap24(), [&](int p) { progress.push_back(p); }).empty());
    EXPECT_EQ(progress, (std::vector<int>{48, 75}));
    for (RGB32 colour : {RGB32{255, 255, 255}, RGB32{0, 0, 0}, RGB32{40, 180, 90}})
        EXPECT_TRUE(DetectEnhancedSplitShapes(Bitmap24(1240, 1754, colour), {}).empty());
}

TEST(EnhancedDetection, HostilePageShapesGiveNoSplits) {
    // Each side at the limit of a page with the other side as small as it gets, and pages too
    // small to hold a stamp; none may crash or allocate more than a page-sized map.
    const std::pair<int, int> shapes[] = {{1, 65535}, {65535, 1}, {1, 1},
                                          {3, 2},     {15, 15},   {40, 65535}};
    for (auto [w, h] : shapes) {
        Bitmap24 page(w, h, RGB32{255, 255, 255});
        for (int y = 0; y < h; y += 7)
            page.setPixel(w / 2, y, RGB32{0, 0, 200});
        EXPECT_TRUE(DetectEnhancedSplitShapes(page, {}).empty()) << w << " x " << h;
    }
}

} // namespace

// The vector kernels against the plain sum, on rows of every length up to a few vector steps
// (each row in a buffer of its own exact size, so a read past its end shows under the
// sanitizers) and distances across the whole range, the threshold included.
TEST(BackgroundDistance, VectorKernelsMatchThePlainSum) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int n = 0; n <= 70; ++n) {
        std::vector<std::uint8_t> bgr(3 * static_cast<std::size_t>(n)),
            expected(3 * static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < bgr.size(); ++i) {
            // Half the pixels near their expected colour, half anywhere.
            expected[i] = static_cast<std::uint8_t>(byte(random));
            bgr[i] = (i / 3) % 2 ? static_cast<std::uint8_t>(byte(random))
                                 : static_cast<std::uint8_t>(
                                       std::clamp(expected[i] + byte(random) % 21 - 10, 0, 255));
        }
        const int threshold = 12 + n;
        std::vector<std::uint16_t> distances(static_cast<std::size_t>(n)),
            counts(static_cast<std::size_t>(n), 5);
        enhanced::BackgroundDistances(bgr.data(), expected.data(), n, distances.data());
        enhanced::AddBackgroundMatches(bgr.data(), expected.data(), n, threshold, counts.data());
        for (int x = 0; x < n; ++x) {
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d += std::abs(bgr[static_cast<std::size_t>(3 * x + c)] -
                              expected[static_cast<std::size_t>(3 * x + c)]);
            ASSERT_EQ(distances[static_cast<std::size_t>(x)], d) << "n " << n << " x " << x;
            ASSERT_EQ(counts[static_cast<std::size_t>(x)], 5 + (d <= threshold))
                << "n " << n << " x " << x;
        }
    }
}
