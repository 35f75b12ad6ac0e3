// Framing the stamp around one point: each stamp the enhanced detector finds on a whole page is
// found again from a point inside it, as if its frame had been deleted and the stamp clicked.
#include "detect/enhanced/EnhancedDetection.h"
#include "detect/enhanced/StampAtPoint.h"
#include "tests/support/pagegen/ScenarioPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace tilvane::detect;
using namespace tilvane::pagegen;
using tilvane::detect::enhanced::DetectEnhancedSplitShapes;
using tilvane::detect::enhanced::FindStampAt;
using tilvane::detect::enhanced::ShapeContains;

namespace {

double MedianLongerSide(const std::vector<SplitShape>& shapes) {
    std::vector<double> sides;
    for (const SplitShape& s : shapes)
        sides.push_back(static_cast<double>(std::max(s.width, s.height)));
    std::sort(sides.begin(), sides.end());
    return sides.empty() ? 0 : sides[sides.size() / 2];
}

/// The angle difference in degrees, taken round the circle.
double AngleApart(long double a, long double b) {
    const double d = std::fmod(std::fabs(static_cast<double>(a - b)), 360.0);
    return std::min(d, 360 - d);
}

void ExpectSameFrame(const SplitShape& found, const SplitShape& expected, const std::string& what) {
    EXPECT_LE(AngleApart(found.rotangle, expected.rotangle), 0.5) << what;
    for (std::size_t c = 0; c < 4; ++c) {
        EXPECT_NEAR(static_cast<double>(found.rotpts[c].X),
                    static_cast<double>(expected.rotpts[c].X), 2.0)
            << what << ", corner " << c;
        EXPECT_NEAR(static_cast<double>(found.rotpts[c].Y),
                    static_cast<double>(expected.rotpts[c].Y), 2.0)
            << what << ", corner " << c;
    }
}

/// The point of the page farthest (by the nearest corner or centre) from every shape.
PointF EmptyPoint(const Bitmap24& page, const std::vector<SplitShape>& shapes) {
    PointF best{};
    long double bestDistance = -1;
    for (int y = page.height() / 20; y < page.height(); y += page.height() / 10)
        for (int x = page.width() / 20; x < page.width(); x += page.width() / 10) {
            long double nearest = 1e30L;
            for (const SplitShape& s : shapes) {
                nearest = std::min(nearest, std::hypot(s.centerpt.X - x, s.centerpt.Y - y) -
                                                std::max(s.width, s.height) / 2);
            }
            if (nearest > bestDistance) {
                bestDistance = nearest;
                best = PointF{static_cast<long double>(x), static_cast<long double>(y)};
            }
        }
    return best;
}

} // namespace

TEST(StampAtPoint, EveryStampIsFoundAgainFromAPointInsideIt) {
    struct Case {
        Scenario scenario;
        std::uint32_t seed;
    };
    for (const Case& c : {Case{Scenario::Tilted, 1}, Case{Scenario::Backgrounds, 6},
                          Case{Scenario::Stockbook, 2}}) {
        const ScenarioPage page = GenerateScenarioPage(c.scenario, 150, c.seed);
        const std::vector<SplitShape> whole = DetectEnhancedSplitShapes(page.bitmap, {});
        ASSERT_FALSE(whole.empty()) << ScenarioName(c.scenario);
        const double typical = MedianLongerSide(whole);
        for (std::size_t i = 0; i < whole.size(); ++i) {
            const SplitShape& expected = whole[i];
            // The centre, and a point off it towards a corner, as a user might click.
            const PointF corner = expected.rotpts[0];
            const PointF offCentre{expected.centerpt.X + (corner.X - expected.centerpt.X) / 2,
                                   expected.centerpt.Y + (corner.Y - expected.centerpt.Y) / 2};
            for (const PointF at : {expected.centerpt, offCentre}) {
                const std::string what = std::string(ScenarioName(c.scenario)) + ", stamp " +
                                         std::to_string(i) + " at " +
                                         std::to_string(static_cast<int>(at.X)) + "," +
                                         std::to_string(static_cast<int>(at.Y));
                const auto found = FindStampAt(page.bitmap, at, typical);
                ASSERT_TRUE(found.has_value()) << what;
                ExpectSameFrame(*found, expected, what);
            }
        }
        const PointF empty = EmptyPoint(page.bitmap, whole);
        EXPECT_FALSE(FindStampAt(page.bitmap, empty, typical).has_value())
            << ScenarioName(c.scenario) << ", empty paper at " << static_cast<double>(empty.X)
            << "," << static_cast<double>(empty.Y);
    }
}

TEST(StampAtPoint, AWindowTooSmallForTheStampGrowsUntilItHoldsIt) {
    // A typical side far below the stamp's: the first windows cut it, the search goes on.
    const ScenarioPage page = GenerateSingleStampPage(300, 12, RGB32{200, 232, 245}, 3);
    const std::vector<SplitShape> whole = DetectEnhancedSplitShapes(page.bitmap, {});
    ASSERT_EQ(whole.size(), 1u);
    const auto found = FindStampAt(page.bitmap, whole[0].centerpt, 20);
    ASSERT_TRUE(found.has_value());
    ExpectSameFrame(*found, whole[0], "single stamp");
}

TEST(StampAtPoint, PointsOffThePageAndEmptyPagesFindNothing) {
    const ScenarioPage page = GenerateSingleStampPage(150, 0, RGB32{250, 250, 250}, 1);
    const long double w = page.bitmap.width(), h = page.bitmap.height();
    for (const PointF at : {PointF{-1, 10}, PointF{10, -1}, PointF{w, 10}, PointF{10, h},
                            PointF{std::nanl(""), 10}}) {
        EXPECT_FALSE(FindStampAt(page.bitmap, at, 200).has_value())
            << static_cast<double>(at.X) << "," << static_cast<double>(at.Y);
    }
    EXPECT_FALSE(FindStampAt(Bitmap24(), PointF{0, 0}, 200).has_value());
    const Bitmap24 blank(400, 300, RGB32{255, 255, 255});
    EXPECT_FALSE(FindStampAt(blank, PointF{200, 150}, 100).has_value());
}

TEST(StampAtPoint, ContainmentFollowsTheTurnedOutline) {
    SplitShape s;
    s.centerpt = {100, 100};
    s.width = 100;
    s.height = 40;
    s.rotangle = 30;
    UpdateCorners(s);
    EXPECT_TRUE(ShapeContains(s, {100, 100}));
    // Along the long side turned clockwise by 30 degrees: 45 px out, 26 px down is inside.
    EXPECT_TRUE(ShapeContains(s, {139, 122}));
    // The same distance straight right is beyond the short side of the turned outline.
    EXPECT_FALSE(ShapeContains(s, {145, 100}));
}
