// The zoom window's sizes for each mode, computed in the order the window has always used.
#include "ui/zoom/ZoomSizes.h"

#include <gtest/gtest.h>

using namespace tilvane;
using ui::ZoomMode;
using ui::ZoomSize;

TEST(ZoomedSize, EachModeGivesItsSize) {
    struct Case {
        const char* what;
        ZoomMode mode;
        int w, h, clientW, clientH, percent;
        ZoomSize expected;
    } cases[] = {
        {"100% keeps the bitmap's size",
         ZoomMode::zm100,
         1000,
         500,
         300,
         200,
         50,
         {1000, 500, false}},
        {"fit to height, 600 high",
         ZoomMode::zmFitHeight,
         1000,
         500,
         900,
         600,
         50,
         {1160, 580, true}},
        {"fit to width, 820 wide", ZoomMode::zmFitWidth, 1000, 500, 820, 600, 50, {800, 400, true}},
        {"50 percent", ZoomMode::zmPercent, 1000, 500, 900, 600, 50, {500, 250, true}},
        {"percentages are cut, not rounded",
         ZoomMode::zmPercent,
         333,
         201,
         900,
         600,
         15,
         {49, 30, true}},
        // 55 * 580 / 1100 is exactly 29, but the ratio 580 / 1100 is taken first and lies a
        // hair below its true value.
        {"the ratio first", ZoomMode::zmFitHeight, 55, 1100, 900, 600, 50, {28, 580, true}},
        // 19 * (580 / 190) in extended precision lies below 58 (in double it rounds to 58).
        {"extended precision", ZoomMode::zmFitHeight, 19, 190, 900, 600, 50, {57, 580, true}},
        {"a scroll box smaller than the margin",
         ZoomMode::zmFitWidth,
         1000,
         500,
         15,
         600,
         50,
         {0, 0, true}},
        {"no bitmap", ZoomMode::zmFitHeight, 0, 0, 900, 600, 50, {0, 0, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::ZoomedSize(c.mode, c.w, c.h, c.clientW, c.clientH, c.percent), c.expected)
            << c.what;
}
