/*
 * Checks BuildMaps, which resamples a page onto a grid of cells, samples one pixel per cell into
 * brightness, hue, saturation and entropy maps, and derives background masks and chosen hue and
 * brightness lists from them. In each sized case here, the grid's shorter side comes out at 600
 * cells. Small synthetic pages make every value traceable: a white page with a red square, uniform
 * grey, and patches of known hue. The tests also check the profiling stages recorded per build,
 * and that pages without a usable grid are refused with a message and empty maps.
 */
#include "detect/BuildMaps.h"
#include "detect/Profiling.h"
#include "detect/RGBToHSV.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tilvane::detect;

namespace {

// RGB32 lists blue first, as colourWithHue below shows by swapping r and b, so {0, 0, 255} is pure
// red.
constexpr RGB32 kWhite{255, 255, 255};
constexpr RGB32 kRed{0, 0, 255};

/// White 1000 x 1000 page with a pure red square over pixels 400..599 both ways.
Bitmap24 redSquarePage() {
    Bitmap24 page(1000, 1000, kWhite);
    for (int y = 400; y < 600; ++y)
        for (int x = 400; x < 600; ++x)
            page.setPixel(x, y, kRed);
    return page;
}

VisualMaps build(const Bitmap24& page) {
    VisualMaps v;
    // The failure text is set only when the page is refused; the dereference runs only when the
    // expectation fails.
    const auto failure = BuildMaps(page, v);
    EXPECT_FALSE(failure.has_value()) << *failure;
    return v;
}

template <typename T> bool everyCell(const BasicMapArray<T>& m, std::uint32_t value) {
    for (std::size_t i = 0; i < m.cellCount(); ++i)
        if (m.data()[i] != value)
            return false;
    return true;
}

TEST(BuildMaps, GridSizeAndSampling) {
    // A page shaped so that cell x and cell y sample a pixel that encodes its own coordinates.
    Bitmap24 page(3000, 2000, kWhite);
    for (int y = 0; y < 2000; ++y)
        for (int x = 0; x < 3000; ++x)
            page.setPixel(x, y, RGB32{0, 0, static_cast<std::uint8_t>(x % 256)});
    const VisualMaps v = build(page);
    // 2000 rows onto 600 cells give a ratio of 0.3, and 3000 columns then give 900 cells.
    EXPECT_EQ(v.ratio, 0.3);
    EXPECT_EQ(v.rwidth, 900);
    EXPECT_EQ(v.rheight, 600);
    // As a double, 1 / 0.3 is a hair above 10/3. So cell 6 truncates 6 times invratio to pixel 20,
    // not 19, giving 20 / 3 = 6, and cell 899 samples pixel 2996.
    EXPECT_GT(static_cast<long double>(v.invratio), 10.0L / 3); // a hair above 10/3
    // Brightness of cell x is Trunc(x * invratio) mod 256 div 3.
    EXPECT_EQ(v.map_brightness.at(3, 0), 10u / 3);
    EXPECT_EQ(v.map_brightness.at(4, 0), 13u / 3);
    EXPECT_EQ(v.map_brightness.at(6, 0), 20u / 3);
    EXPECT_EQ(v.map_brightness.at(899, 599), (2996u % 256) / 3);
}

TEST(BuildMaps, SmallPageIsEnlarged) {
    Bitmap24 page(300, 400, kWhite);
    page.setPixel(1, 1, RGB32{30, 30, 30});
    const VisualMaps v = build(page);
    // The 300 columns set the ratio at 2, giving a 600 x 800 grid. Cell x samples pixel x times
    // 0.5 truncated, so pixel (1,1) fills cells 2 and 3 each way, while cells 1 and 4 see white.
    EXPECT_EQ(v.ratio, 2.0);
    EXPECT_EQ(v.invratio, 0.5);
    EXPECT_EQ(v.rwidth, 600);
    EXPECT_EQ(v.rheight, 800);
    for (int x = 1; x <= 4; ++x)
        for (int y = 1; y <= 4; ++y)
            EXPECT_EQ(v.map_brightness.at(x, y), (x / 2 == 1 && y / 2 == 1) ? 30u : 255u)
                << x << "," << y;
}

TEST(BuildMaps, UniformGreyPageHasNoObject) {
    const VisualMaps v = build(Bitmap24(800, 600, RGB32{128, 128, 128}));
    // Grey has zero saturation and maps to hue 212, the value white cells get below, so every mask
    // stays empty and 212 is the only chosen hue.
    EXPECT_TRUE(everyCell(v.map_color, 212));
    EXPECT_TRUE(everyCell(v.map_saturation, 0));
    EXPECT_TRUE(everyCell(v.map_entropy, 0));
    EXPECT_EQ(v.chosen_hue, std::vector<std::uint32_t>{212});
    for (const ByteMap* m : {&v.mask_background, &v.mask_background2, &v.mask_background3,
                              &v.mask_background4, &v.mask_background5, &v.mask_saturation,
                              &v.mask_color, &v.mask_super})
        EXPECT_TRUE(everyCell(*m, 0));
}

TEST(BuildMaps, RedSquareMapsAndMasks) {
    const VisualMaps v = build(redSquarePage());
    EXPECT_EQ(v.ratio, 0.6);
    ASSERT_EQ(v.rwidth, 600);
    ASSERT_EQ(v.rheight, 600);
    // At ratio 0.6, pixels 400..599 land on cells 240..359 (599 times 0.6 is 359.4), the square's
    // extent in the grid.
    auto inSquare = [](int x, int y) { return x >= 240 && x <= 359 && y >= 240 && y <= 359; };

    EXPECT_EQ(v.map_brightness.at(100, 100), 255u);
    EXPECT_EQ(v.map_color.at(100, 100), 212u);
    EXPECT_EQ(v.map_saturation.at(100, 100), 0u);
    // Red cells have brightness 255 / 3 = 85, hue 0 and saturation 100.
    EXPECT_EQ(v.map_brightness.at(300, 300), 85u);
    EXPECT_EQ(v.map_color.at(300, 300), 0u);
    EXPECT_EQ(v.map_saturation.at(300, 300), 100u);

    // Along the middle of each side: white outside 504, red inside 624.
    EXPECT_EQ(v.map_entropy.at(239, 300), 504u);
    EXPECT_EQ(v.map_entropy.at(240, 300), 624u);
    EXPECT_EQ(v.map_entropy.at(360, 300), 504u);
    EXPECT_EQ(v.map_entropy.at(359, 300), 624u);
    EXPECT_EQ(v.map_entropy.at(300, 239), 504u);
    EXPECT_EQ(v.map_entropy.at(300, 240), 624u);

    // Denoised entropy survives on the two-cell ring only, without its outermost corners.
    for (int x = 0; x < 600; ++x)
        for (int y = 0; y < 600; ++y) {
            const bool ring = x >= 239 && x <= 360 && y >= 239 && y <= 360 &&
                              !(x >= 241 && x <= 358 && y >= 241 && y <= 358);
            const bool outerCorner = (x == 239 || x == 360) && (y == 239 || y == 360);
            ASSERT_EQ(v.map_entropy_denoise.at(x, y) != 0, ring && !outerCorner) << x << "," << y;
            ASSERT_EQ(v.mask_color.at(x, y), inSquare(x, y) ? 1u : 0u) << x << "," << y;
        }

    EXPECT_EQ(v.chosen_hue, std::vector<std::uint32_t>{212});
    EXPECT_EQ(v.chosen_hue2, std::vector<std::uint32_t>{212});
    EXPECT_EQ(v.chosen_hue2_freq, std::vector<std::uint32_t>{100});
    EXPECT_EQ(v.chosen_bri2, std::vector<std::uint32_t>{255});
    // With 120 x 120 red cells out of 600 x 600, 212 stays the chosen hue, and background_hue2
    // counts every cell as hue 212 or hue 0.
    EXPECT_EQ(v.background_hue2[212] + v.background_hue2[0], 600u * 600u);
    EXPECT_EQ(v.background_hue2[0], 120u * 120u);
}

TEST(BuildMaps, RecordsEveryStageWithTheStepTimer) {
    // ProfileStep with an empty name clears ProfResults, as the check right after it shows.
    ProfileStep("");
    EXPECT_TRUE(ProfResults.empty());
    build(Bitmap24(640, 480, kWhite));
    const std::vector<std::string> expected{
        "Array setup",
        "Shrink & HSV map",
        "Entropy map",
        "Denoise entropy map",
        "Low entropy colors and brightnesses collection",
        "Select most frequent color values",
        "Create mask based on top color values",
        "Select most frequent sat values",
        "Create mask based on top sat values",
        "Collect common background brightnesses in LOW SAT areas",
        "Select most frequent bg bri in LOW SAT areas",
        "Collect common background brightnesses",
        "Select most frequent bg bri",
        "Select most frequent brightnesses",
        "Create mask, mask3 and mask5 based on top brightness lists",
        "Select most frequent color values regardless entropy",
        "Create mask based on top color values regardless entropy",
        "Create combined mask"};
    std::vector<std::string> names;
    for (const ProfileStage& r : ProfResults)
        names.push_back(r.name);
    EXPECT_EQ(names, expected);
    build(Bitmap24(640, 480, kWhite));
    // The second build appends its 18 stages after the first 18.
    EXPECT_EQ(ProfResults.size(), 36u); // nothing but a reset empties the record
}

TEST(BuildMaps, RefusesPagesWithoutAUsableGrid) {
    struct {
        int w, h;
        const char* failure;
    } cases[] = {{0, 0, kEmptyPageText},
                 {1, 7000, kThinPageText},
                 {7000, 1, kThinPageText},
                 {6001, 600, kThinPageText},
                 {65535, 1, kThinPageText}};
    for (const auto& c : cases) {
        VisualMaps v;
        const auto failure = BuildMaps(Bitmap24(c.w, c.h, kWhite), v);
        ASSERT_TRUE(failure.has_value()) << c.w << "x" << c.h;
        EXPECT_EQ(*failure, c.failure);
        EXPECT_TRUE(v.map_brightness.empty());
    }
}

// Hues exactly 10 from the background hue are background in the hue mask, 11 is object;
// a saturation of 63 percent ignores hue in the entropy, 64 percent uses it.
TEST(BuildMaps, HueMaskToleranceAndLowSaturationGate) {
    Bitmap24 page(600, 600, RGB32{128, 128, 128}); // hue 212 everywhere
    // Patches of a colour whose map hue is 202 (10 away) and 201 (11 away).
    auto colourWithHue = [](int target) {
        // Searches red and blue, with green at 0, for a full-saturation colour of the wanted map
        // hue, and returns it in RGB32's blue-first order; the empty RGB32 is returned if none
        // fits.
        for (int r = 0; r < 256; ++r)
            for (int b = 0; b < 256; ++b)
                if (static_cast<int>(RGBToHSV(static_cast<std::uint8_t>(r), 0,
                                              static_cast<std::uint8_t>(b)).hue) == target &&
                    RGBToHSV(static_cast<std::uint8_t>(r), 0, static_cast<std::uint8_t>(b))
                            .saturation == 100)
                    return RGB32{static_cast<std::uint8_t>(b), 0, static_cast<std::uint8_t>(r)};
        return RGB32{};
    };
    const RGB32 near = colourWithHue(202), far = colourWithHue(201);
    // On a 600 x 600 page one pixel maps to one cell, so the 20-pixel patches cover cells 100..119
    // and 300..319 and are read at cells 110 and 310.
    for (int y = 100; y < 120; ++y)
        for (int x = 100; x < 120; ++x) {
            page.setPixel(x, y, near);
            page.setPixel(x + 200, y, far);
        }
    const VisualMaps v = build(page);
    ASSERT_EQ(v.chosen_hue, std::vector<std::uint32_t>{212});
    EXPECT_EQ(v.map_color.at(110, 110), 202u);
    // A hue 10 away from 212 counts as background in mask_background2 (0), while one 11 away
    // counts as object (1).
    EXPECT_EQ(v.mask_background2.at(110, 110), 0u);
    EXPECT_EQ(v.map_color.at(310, 110), 201u);
    EXPECT_EQ(v.mask_background2.at(310, 110), 1u);
}

TEST(BuildMaps, EntropyIgnoresHueBelowSixtyFourPercentSaturation) {
    // Two colours of equal brightness that differ only in hue: (R,G,B) and (B,G,R).
    // At 63 percent saturation the hue step is ignored, at 64 percent it counts.
    struct {
        RGB32 a, b;
        bool hueCounts;
    } cases[] = {
        // saturation 100 * (200 - 74) / 200 = 63: quantised 56
        {RGB32{74, 120, 200}, RGB32{200, 120, 74}, false},
        // saturation 100 * (200 - 72) / 200 = 64: quantised 64
        {RGB32{72, 120, 200}, RGB32{200, 120, 72}, true},
    };
    for (const auto& c : cases) {
        // The left half is colour a and the right half b; at ratio 1.0, cells 299 and 300 straddle
        // the boundary.
        Bitmap24 page(600, 600, c.a);
        for (int y = 0; y < 600; ++y)
            for (int x = 300; x < 600; ++x)
                page.setPixel(x, y, c.b);
        const VisualMaps v = build(page);
        // Equal brightness on both sides leaves hue as the only difference, so entropy there is
        // nonzero only when saturation is high enough for hue to count.
        ASSERT_EQ(v.map_brightness.at(299, 300), v.map_brightness.at(300, 300));
        EXPECT_EQ(v.map_entropy.at(299, 300) > 0, c.hueCounts);
    }
}

} // namespace
