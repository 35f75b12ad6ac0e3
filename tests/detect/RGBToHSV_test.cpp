/*
 * Checks the colour conversions and map readers the detector relies on. The floating RGBToHSV is
 * tested against fixed hue and saturation values, and its truncation is compared with the integer
 * HueSatCell and the column form GreyHueSatCells over all 16,777,216 colours. Hue uses a 0 to 255
 * scale, where 120 degrees is 85 and 300 degrees is 212.5. Colours without chroma get hue 212.5
 * and saturation 0.
 */
#include "detect/QuantisedReaders.h"
#include "detect/RGBToHSV.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tilvane::detect;

namespace {

// One expected conversion. mapHue and the truncated saturation are what both integer forms must
// return.
struct HsvCase {
    int r, g, b;
    double hue, saturation;
    int mapHue; // Trunc(hue)
};

class RGBToHSVCases : public ::testing::TestWithParam<HsvCase> {};

TEST_P(RGBToHSVCases, HueAndSaturation) {
    const HsvCase c = GetParam();
    const HSV hsv = RGBToHSV(static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                             static_cast<std::uint8_t>(c.b));
    EXPECT_EQ(hsv.hue, c.hue); // exact: the double rounding decides the truncated hue
    EXPECT_EQ(hsv.saturation, c.saturation);
    EXPECT_EQ(static_cast<int>(hsv.hue), c.mapHue);
    const HueSat cell = HueSatCell(static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                   static_cast<std::uint8_t>(c.b));
    EXPECT_EQ(cell.hue, c.mapHue);
    EXPECT_EQ(cell.sat, static_cast<int>(c.saturation));
}

// Greys of any brightness land on hue 212.5 with zero saturation, the same hue as magenta, and so
// does black, whose largest channel is zero.
INSTANTIATE_TEST_SUITE_P(
    Colours, RGBToHSVCases,
    ::testing::Values(HsvCase{255, 0, 0, 0, 100, 0},         // red
                      HsvCase{0, 255, 0, 85, 100, 85},       // green: 120 degrees, exactly 85
                      HsvCase{0, 0, 255, 170, 100, 170},     // blue: 240 degrees, exactly 170
                      HsvCase{0, 128, 0, 85, 100, 85},       // darker green, same hue
                      HsvCase{128, 128, 128, 212.5, 0, 212}, // grey: 300 degrees
                      HsvCase{255, 255, 255, 212.5, 0, 212},
                      HsvCase{0, 0, 0, 212.5, 0, 212},         // black: no division by zero
                      HsvCase{255, 0, 255, 212.5, 100, 212})); // magenta, 300 degrees

// (255, 0, 1) falls 1/255 of a sixth short of a full turn, giving 254.83, so truncation must give
// 254 and never wrap to 0 or reach 255.
TEST(RGBToHSV, HueJustBelowFullCircleIsTopOfScale) {
    EXPECT_EQ(HueSatCell(255, 0, 1).hue, 254);
    EXPECT_EQ(static_cast<int>(RGBToHSV(255, 0, 1).hue), 254);
}

TEST(RGBToHSV, ValueIsPercentOfLargestChannel) {
    // 51 is a fifth of 255, so the value is exactly 20 percent.
    EXPECT_EQ(RGBToHSV(51, 0, 0).value, 20);
    EXPECT_EQ(RGBToHSV(255, 10, 200).value, 100);
}

// The map builder uses the integer form; it must agree with truncating the floating form
// for every colour, including the quotients that land on whole numbers.
TEST(RGBToHSV, IntegerFormMatchesForEveryColour) {
    // The test counts mismatches instead of asserting per colour, so the 16.7 million checks give
    // at most one failure message.
    long mismatches = 0;
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                const auto R = static_cast<std::uint8_t>(r), G = static_cast<std::uint8_t>(g),
                           B = static_cast<std::uint8_t>(b);
                const HSV e = RGBToHSV(R, G, B);
                const HueSat f = HueSatCell(R, G, B);
                mismatches +=
                    static_cast<int>(e.hue) != f.hue || static_cast<int>(e.saturation) != f.sat;
            }
    EXPECT_EQ(mismatches, 0);
}

// The column form must give the single-pixel integers for every colour as well.
TEST(RGBToHSV, ColumnFormMatchesForEveryColour) {
    // Each call holds one (r, g) pair with b running from 0 to 255, so 65,536 calls to the column
    // form cover every colour. scratch is passed in as working space.
    std::uint8_t R[256], G[256], B[256], scratch[256];
    std::uint8_t bri[256], hue[256], sat[256];
    long mismatches = 0;
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g) {
            for (int b = 0; b < 256; ++b) {
                R[b] = static_cast<std::uint8_t>(r);
                G[b] = static_cast<std::uint8_t>(g);
                B[b] = static_cast<std::uint8_t>(b);
            }
            GreyHueSatCells(R, G, B, 256, bri, hue, sat, scratch);
            for (int b = 0; b < 256; ++b) {
                const HueSat f = HueSatCell(R[b], G[b], B[b]);
                // The column form's brightness is the truncated mean of the three channels.
                mismatches += bri[b] != static_cast<std::uint32_t>((r + g + b) / 3) ||
                              hue[b] != f.hue || sat[b] != f.sat;
            }
        }
    EXPECT_EQ(mismatches, 0);
}

// A difference whose magnitude reaches the threshold is kept as its absolute value, and anything
// smaller becomes 0.
TEST(Contrast, KeepsDifferencesFromThresholdOn) {
    struct {
        int d, t, expected;
    } cases[] = {{19, 20, 0}, {20, 20, 20}, {-20, 20, 20},  {-19, 20, 0},
                 {0, 2, 0},   {8, 2, 8},    {-248, 15, 248}};
    for (const auto& c : cases)
        EXPECT_EQ(Contrast(c.d, c.t), c.expected) << c.d << " " << c.t;
}

TEST(QuantisedReaders, ClearLowBitsAndClampToTheEdge) {
    VisualMaps v;
    v.rwidth = 2;
    v.rheight = 3;
    for (ByteMap* m : {&v.map_brightness, &v.map_color, &v.map_saturation})
        m->resize(2, 3);
    v.map_brightness.at(0, 0) = 255;
    v.map_brightness.at(1, 2) = 15;
    v.map_color.at(1, 0) = 212;
    v.map_saturation.at(0, 2) = 63;
    // The readers clear the low three bits, so 255 reads 248 and 15 reads 8. Coordinates are
    // clamped into the 2 x 3 grid, so (-5, -1) reads cell (0, 0) and (7, 9) reads cell (1, 2).
    EXPECT_EQ(QBri(v, 0, 0), 248);
    EXPECT_EQ(QBri(v, -5, -1), 248);
    EXPECT_EQ(QBri(v, 7, 9), 8);
    EXPECT_EQ(QHue(v, 3, -2), 208);
    EXPECT_EQ(QSat(v, -1, 4), 56); // 63 percent reads as 56
}

} // namespace
