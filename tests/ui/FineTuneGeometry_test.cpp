// The fine-tune dialog's arithmetic: corner views, the dialog's place, nudges and size steps.
#include "ui/finetune/FineTuneGeometry.h"

#include <gtest/gtest.h>

using namespace tilvane;
using ui::CornerViewCopy;

TEST(CornerViewSource, KeepsTheCornerAtTheViewCentreAndCopiesOnlyThePage) {
    struct Case {
        const char* what;
        long double x, y;
        CornerViewCopy expected;
    } cases[] = {
        {"inside the page", 500.4L, 300.6L, {404, 205, 0, 0, 192, 191}},
        {"near the top-left border", 10, 20, {0, 0, 86, 76, 106, 115}},
        {"near the bottom-right border", 995, 790, {899, 694, 0, 0, 101, 106}},
        {"halves round to even", 96.5L, 97.5L, {0, 2, 0, 0, 192, 191}},
        {"beyond the left edge", -300, 50, {0, 0, 0, 0, 0, 0}},
        {"beyond the bottom edge", 500, 1000, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const CornerViewCopy got = ui::CornerViewSource({c.x, c.y}, 192, 191, 1000, 800);
        // Cases expecting an empty copy (corner far enough off the page, e.g. 1000 - 96 = 904 past
        // a height of 800) only check that the result is empty.
        if (c.expected.empty()) {
            EXPECT_TRUE(got.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(got.srcX, c.expected.srcX) << c.what;
        EXPECT_EQ(got.srcY, c.expected.srcY) << c.what;
        EXPECT_EQ(got.dstX, c.expected.dstX) << c.what;
        EXPECT_EQ(got.dstY, c.expected.dstY) << c.what;
        EXPECT_EQ(got.width, c.expected.width) << c.what;
        EXPECT_EQ(got.height, c.expected.height) << c.what;
        // Wherever the page is cut, the corner sits at (96, 96) of the view.
        EXPECT_EQ(got.srcX - got.dstX, static_cast<int>(std::nearbyint(c.x - 96))) << c.what;
        EXPECT_EQ(got.srcY - got.dstY, static_cast<int>(std::nearbyint(c.y - 96))) << c.what;
    }
}

// `FineTunePosition` places the dialog right of the split's top-right corner, then limits it to
// the screen. Y case one: 200 * 0.5 + 90 = 190, + 20 origin = 210. Right edge: 2400 * 0.5 + 6 =
// 1206, limited to 1600 - 600 = 1000. Bottom edge: 1900 * 0.5 + 90 = 1040, limited to 1000 - 403 =
// 597. Screen at 1600: 50 + 6 + 1600 = 1656.
TEST(FineTunePosition, BesideTheTopRightCornerAndOnTheScreen) {
    struct Case {
        const char* what;
        long double x, y;
        int originX, originY, screenLeft;
        ui::IntPoint expected;
    } cases[] = {
        // Round(1001 * 0.5) = 500 (ties to even), + 2 + 4, + 10 on the screen.
        {"beside the corner", 1001, 200, 10, 20, 0, {516, 210}},
        {"the right edge limits X", 2400, 200, 0, 0, 0, {1000, 190}},
        {"the bottom edge limits Y", 1000, 1900, 0, 0, 0, {506, 597}},
        {"a window lower down is limited again", 1000, 1000, 0, 300, 0, {506, 597}},
        {"a window off to the right stays on the screen", 2400, 200, 500, 0, 0, {1000, 190}},
        {"a screen right of another", 100, 100, 1600, 0, 1600, {1656, 140}},
    };
    for (const Case& c : cases) {
        ui::FineTunePlacement p;
        p.topRight = {c.x, c.y};
        p.rx = 0.5L;
        p.lowerPanelLeft = 2;
        p.pagePanelTop = 90;
        p.clientOrigin = {c.originX, c.originY};
        p.screenLeft = c.screenLeft;
        p.screenWidth = 1600;
        p.screenHeight = 1000;
        p.dialogWidth = 600;
        p.dialogHeight = 403;
        EXPECT_EQ(ui::FineTunePosition(p), c.expected) << c.what;
    }
}

namespace {

// Fractional centre, size and angle make up a tilted split. `UpdateCorners` must run so `rotpts`
// match before they are compared.
detect::SplitShape TiltedSplit() {
    detect::SplitShape s;
    s.centerpt = {500.25L, 400.5L};
    s.width = 200.75L;
    s.height = 100.5L;
    s.rotangle = 12.5L;
    detect::UpdateCorners(s);
    return s;
}

} // namespace

// `NudgeSplit` shifts the centre and all four corners by (dx, dy) times increment, leaving size
// and angle alone. For example, {-1, 0, 3} moves X by -3. The test checks this with exact
// equality.
TEST(NudgeSplit, MovesEveryCornerAndTheCentreTogether) {
    struct Case {
        int dx, dy, increment;
    } cases[] = {{1, 0, 2}, {-1, 0, 3}, {0, -1, 10}, {0, 1, 1}};
    for (const Case& c : cases) {
        const detect::SplitShape before = TiltedSplit();
        detect::SplitShape s = before;
        ui::NudgeSplit(s, c.dx, c.dy, c.increment);
        const long double mx = c.dx * c.increment;
        const long double my = c.dy * c.increment;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(s.rotpts[k].X, before.rotpts[k].X + mx) << c.dx << c.dy << " corner " << k;
            EXPECT_EQ(s.rotpts[k].Y, before.rotpts[k].Y + my) << c.dx << c.dy << " corner " << k;
        }
        EXPECT_EQ(s.centerpt.X, before.centerpt.X + mx);
        EXPECT_EQ(s.centerpt.Y, before.centerpt.Y + my);
        EXPECT_EQ(s.width, before.width);
        EXPECT_EQ(s.height, before.height);
        EXPECT_EQ(s.rotangle, before.rotangle);
    }
}

// `ResizeSplit` adds the delta to both width and height about the same centre and reports whether
// it was taken.
TEST(ResizeSplit, ExtendThenShrinkRestoresTheSizeAndShrinkStopsBeforeZero) {
    const detect::SplitShape before = TiltedSplit();
    detect::SplitShape s = before;
    ASSERT_TRUE(ui::ResizeSplit(s, 7));
    EXPECT_EQ(s.width, before.width + 7);
    EXPECT_EQ(s.height, before.height + 7);
    // The corners follow the size about the same centre.
    EXPECT_GT(s.rotpts[1].X - s.rotpts[0].X, before.rotpts[1].X - before.rotpts[0].X);
    ASSERT_TRUE(ui::ResizeSplit(s, -7));
    EXPECT_EQ(s.width, before.width);
    EXPECT_EQ(s.height, before.height);
    // Compared within 1e-9, since the corners come back through the rotation rather than by exact
    // addition.
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(static_cast<double>(s.rotpts[k].X), static_cast<double>(before.rotpts[k].X),
                    1e-9);
        EXPECT_NEAR(static_cast<double>(s.rotpts[k].Y), static_cast<double>(before.rotpts[k].Y),
                    1e-9);
    }

    // Shrinking is refused when a side would reach zero or less. 3 - 2 = 1 and 2.5 - 2 = 0.5 are
    // taken; 2 - 2 = 0 and 1.5 - 2 < 0 are refused, whichever side it is.
    struct Case {
        long double width, height, delta;
        bool taken;
    } cases[] = {
        {3, 50, -2, true},
        {2, 50, -2, false},
        {50, 1.5L, -2, false},
        {50, 2.5L, -2, true},
    };
    for (const Case& c : cases) {
        detect::SplitShape small = before;
        small.width = c.width;
        small.height = c.height;
        detect::UpdateCorners(small);
        const detect::SplitShape unchanged = small;
        EXPECT_EQ(ui::ResizeSplit(small, c.delta), c.taken)
            << static_cast<double>(c.width) << " x " << static_cast<double>(c.height);
        // A refused resize leaves the size and the corners exactly as they were.
        if (!c.taken) {
            EXPECT_EQ(small.width, unchanged.width);
            EXPECT_EQ(small.height, unchanged.height);
            EXPECT_EQ(small.rotpts[0].X, unchanged.rotpts[0].X);
        }
    }
}
