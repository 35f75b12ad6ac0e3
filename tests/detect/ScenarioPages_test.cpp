// The synthetic pages the detectors are measured on: a page must be reproducible and its true
// items must lie on it, or the quality figures measure the generator instead of the detector.
#include "tests/support/pagegen/PhotoWarp.h"
#include "tests/support/pagegen/ScenarioPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace tilvane::pagegen;

namespace {

constexpr double kDegree = std::numbers::pi / 180;

/// The corners of an item's turned rectangle.
std::vector<Point2> Corners(const TrueItem& t) {
    const double a = t.angle * kDegree, c = std::cos(a), s = std::sin(a);
    std::vector<Point2> out;
    for (const auto& [u, v] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        out.push_back({t.cx + c * u * t.width / 2 - s * v * t.height / 2,
                       t.cy + s * u * t.width / 2 + c * v * t.height / 2});
    return out;
}

/// The item is a real box and lies on the page.
void ExpectOnPage(const TrueItem& t, const ScenarioPage& page, Scenario scenario) {
    EXPECT_GT(t.width, 5) << ScenarioName(scenario);
    EXPECT_GT(t.height, 5) << ScenarioName(scenario);
    // Half a pixel of play, and for a turned item what its slant adds: the rectangle
    // around a stamp the photo cuts follows the stamp's edges past the cut's corners.
    const double play = 0.5 + std::max(t.width, t.height) * std::fabs(std::sin(t.angle * kDegree));
    for (const Point2& p : Corners(t)) {
        EXPECT_GE(p.x, -play) << ScenarioName(scenario);
        EXPECT_GE(p.y, -play) << ScenarioName(scenario);
        EXPECT_LE(p.x, page.bitmap.width() + play) << ScenarioName(scenario);
        EXPECT_LE(p.y, page.bitmap.height() + play) << ScenarioName(scenario);
    }
}

} // namespace

TEST(ScenarioPages, EveryScenarioIsReproducibleAndItsItemsLieOnThePage) {
    for (Scenario scenario : kAllScenarios) {
        const ScenarioPage page = GenerateScenarioPage(scenario, 100, 3);
        const ScenarioPage again = GenerateScenarioPage(scenario, 100, 3);
        const ScenarioPage other = GenerateScenarioPage(scenario, 100, 4);
        EXPECT_TRUE(page.bitmap == again.bitmap) << ScenarioName(scenario);
        EXPECT_FALSE(page.bitmap == other.bitmap) << ScenarioName(scenario);
        ASSERT_EQ(page.items.size(), again.items.size()) << ScenarioName(scenario);
        EXPECT_FALSE(page.items.empty()) << ScenarioName(scenario);
        for (std::size_t i = 0; i < page.items.size(); ++i) {
            const TrueItem &a = page.items[i], &b = again.items[i];
            EXPECT_TRUE(a.cx == b.cx && a.cy == b.cy && a.width == b.width &&
                        a.height == b.height && a.angle == b.angle)
                << ScenarioName(scenario) << " item " << i;
        }
        for (const TrueItem& t : page.items)
            ExpectOnPage(t, page, scenario);
        for (const TrueItem& t : other.items)
            ExpectOnPage(t, other, scenario);
    }
}

TEST(ScenarioPages, LeastRectangleOfATurnedRectangleIsThatRectangle) {
    for (const TrueItem& want : {TrueItem{50, 60, 30, 40, 0}, TrueItem{50, 60, 30, 40, 12},
                                 TrueItem{50, 60, 40, 30, -30}, TrueItem{10, 20, 8, 8, 45}}) {
        const TrueItem got = MinAreaRectangle(Corners(want));
        EXPECT_NEAR(got.cx, want.cx, 1e-9);
        EXPECT_NEAR(got.cy, want.cy, 1e-9);
        EXPECT_NEAR(got.width * got.height, want.width * want.height, 1e-6);
        // A quarter turn gives the same rectangle with its sides exchanged.
        const double turn = std::fmod(got.angle - want.angle + 360 + 45, 90.0) - 45;
        EXPECT_NEAR(turn, 0, 1e-9) << want.angle;
    }
}

TEST(ScenarioPages, APolygonIsCutToThePhoto) {
    const std::vector<Point2> square{{-10, 10}, {30, 10}, {30, 50}, {-10, 50}};
    EXPECT_NEAR(PolygonArea(ClipToImage(square, 100, 100)), 30 * 40, 1e-9);
    EXPECT_NEAR(PolygonArea(ClipToImage(square, 20, 30)), 20 * 20, 1e-9);
    EXPECT_TRUE(ClipToImage({{-30, 0}, {-20, 0}, {-20, 10}}, 100, 100).empty());
}

TEST(ScenarioPages, CameraViewOfAFlatPageAndItsInverse) {
    // Straight above, at the page's own scale: every point stays where it is.
    const Homography straight = CameraView(400, 600, 400, 600, 0, 0, 0, 1);
    for (const Point2 p : {Point2{0, 0}, Point2{400, 0}, Point2{123, 456}}) {
        EXPECT_NEAR(straight.map(p).x, p.x, 1e-9);
        EXPECT_NEAR(straight.map(p).y, p.y, 1e-9);
    }
    // Tilted about the horizontal axis: one of the top and bottom edges looks shorter, and the
    // inverse brings every point back.
    const Homography tilted = CameraView(400, 600, 400, 600, 8, 0, 0, 1.05);
    const double top = tilted.map({400, 0}).x - tilted.map({0, 0}).x;
    const double bottom = tilted.map({400, 600}).x - tilted.map({0, 600}).x;
    EXPECT_GT(std::fabs(top - bottom), 10);
    const Point2 centre = tilted.map({200, 300});
    EXPECT_NEAR(centre.x, 200, 1e-9);
    EXPECT_NEAR(centre.y, 300, 1e-9);
    const Point2 back = tilted.inverse().map(tilted.map({37, 512}));
    EXPECT_NEAR(back.x, 37, 1e-9);
    EXPECT_NEAR(back.y, 512, 1e-9);
}
