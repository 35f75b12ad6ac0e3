/*
 * Unit tests of the page view's split-editing arithmetic, with no widgets involved. They cover the
 * view scale and its rounding conversions, hit testing of a split's inside, edges, corners and
 * rotation ring, and the cursor for each zone. They also cover the four drags (move, corner, edge,
 * ring) with their minimum sizes and clamps, and the new-split shape, click detection, the
 * rotation marker and the splitter width. Every drag follows one order: a hit from HitTestSplit or
 * a hand-built MouseAction, then BeginDrag to fill the action and copy the frame at press into
 * orig, then Drag* calls that reuse that action.
 */
#include "ui/pageview/SplitEditing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace tilvane::ui;
using tilvane::core::StampFrame;
using tilvane::detect::PointAngle;
using tilvane::detect::PointF;

namespace {

// Builds a frame from centre, size and angle in page pixels, then calls UpdateCorners so that
// rotpts agrees with those fields before any hit test or drag reads the corners.
StampFrame MakeFrame(long double cx, long double cy, long double w, long double h,
                     long double angle = 0) {
    StampFrame f;
    f.centerpt = {cx, cy};
    f.width = w;
    f.height = h;
    f.rotangle = angle;
    tilvane::detect::UpdateCorners(f);
    return f;
}

// std::nearbyint uses the current rounding mode, round-to-nearest-even by default, so a half-pixel
// corner rounds to the even neighbour.
IntPoint RoundPoint(PointF p) {
    return {static_cast<int>(std::nearbyint(p.X)), static_cast<int>(std::nearbyint(p.Y))};
}

// Mean horizontal extent of the top and bottom edges, and the vertical one of the sides.
long double MeanWidth(const StampFrame& f) {
    // From the hit tests below, index 0 is the top-left corner, 1 top-right, 2 bottom-left and 3
    // bottom-right; so 1 - 0 and 3 - 2 span the top and bottom edges.
    const auto& c = f.rotpts;
    return ((c[1].X - c[0].X) + (c[3].X - c[2].X)) / 2;
}
long double MeanHeight(const StampFrame& f) {
    const auto& c = f.rotpts;
    return ((c[2].Y - c[0].Y) + (c[3].Y - c[1].Y)) / 2;
}

// A press at page point q with rx = 1 (view and page coincide) after the hit test there.
MouseAction PressAt(const StampFrame& frame, IntPoint q, StampFrame& orig) {
    MouseAction hit;
    // The same point serves as both view and page point, which is only right at rx = 1.
    // EXPECT_TRUE inside the helper marks a failed start without stopping the test.
    HitTestSplit({frame}, 0, q, 1, hit);
    MouseAction action;
    EXPECT_TRUE(BeginDrag(hit, frame, q, q, 1, action, orig));
    return action;
}

} // namespace

TEST(ViewScale, FitsThePageIntoThePanel) {
    struct Case {
        int pageW, pageH;
        int controlW, controlH;
    };
    // Landscape and portrait pages give the same scale, because the longer side limits it: 400 /
    // 2000 = 0.2, with rrx its inverse 5. The control is the page times rx, 400 x 200 or 200 x
    // 400.
    for (const Case& c : {Case{2000, 1000, 400, 200}, Case{1000, 2000, 200, 400}}) {
        SCOPED_TRACE(c.pageW);
        const ViewScale s = UpdateViewScale(400, 400, c.pageW, c.pageH);
        EXPECT_NEAR(static_cast<double>(s.rx), 0.2, 1e-15);
        EXPECT_NEAR(static_cast<double>(s.rrx), 5.0, 1e-14);
        EXPECT_EQ(ImageControlSize(400, 400, c.pageW, c.pageH, s.rx),
                  (IntPoint{c.controlW, c.controlH}));
    }
    // A page of zero width is expected to give scale 1 in both directions.
    const ViewScale none = UpdateViewScale(400, 400, 0, 1000);
    EXPECT_EQ(none.rx, 1);
    EXPECT_EQ(none.rrx, 1);
}

TEST(ViewScale, TheConversionsRoundEachInItsOwnWay) {
    // 2005 x 1000 page in a 400 x 400 panel: 40 / rx is exactly 200.5 (ties to even gives
    // 200), while multiplying by the inverse lands a hair above and gives 201.
    const ViewScale s = UpdateViewScale(400, 400, 2005, 1000);
    EXPECT_EQ(PressToPage(40, s.rx), 200);
    EXPECT_EQ(HitToPage(40, s.rx), 201);
    EXPECT_EQ(MoveToPage(40, s.rrx), 201);
    // PageToView at rx = 1 rounds ties to even: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(PageToView(2.5L, 1), 2);
    EXPECT_EQ(PageToView(3.5L, 1), 4);
}

TEST(HitTest, ZonesOfOneSplit) {
    struct Case {
        int x, y;
        long double angle;
        MouseActionKind funct;
        // Corners count 1 top-left, 2 top-right, 3 bottom-left and 4 bottom-right. Edges count 1
        // left, 2 top, 3 right and 4 bottom. 0 means none.
        int corner, edge;
    };
    using F = MouseActionKind;
    // 300 x 300 split centred at (500, 500), rx = 1: edges within 10, corners within 12,
    // ring from 12 to 24 page pixels.
    const Case cases[] = {
        {500, 500, 0, F::asfPicture, 0, 0},
        {355, 500, 0, F::asfPicture, 0, 0}, // inside near the left edge: the move wins
        {500, 355, 0, F::asfEdge, 0, 2},
        {645, 500, 0, F::asfEdge, 0, 3},
        {500, 645, 0, F::asfEdge, 0, 4},
        {345, 500, 0, F::asfEdge, 0, 1}, // just outside: every edge
        {500, 345, 0, F::asfEdge, 0, 2},
        {655, 500, 0, F::asfEdge, 0, 3},
        {500, 655, 0, F::asfEdge, 0, 4},
        {352, 352, 0, F::asfCorner, 1, 0},
        {648, 652, 0, F::asfCorner, 4, 0},
        {335, 335, 0, F::asfRotCorner, 1, 0},
        {665, 335, 0, F::asfRotCorner, 2, 0},
        {330, 330, 0, F::asfNone, 0, 0}, // beyond the ring
        {800, 500, 0, F::asfNone, 0, 0},
        // Turned by 20 degrees: the points are given unturned and turned with the split.
        {500, 500, 20, F::asfPicture, 0, 0},
        {500, 355, 20, F::asfEdge, 0, 2},
        {645, 500, 20, F::asfEdge, 0, 3},
    };
    for (const Case& c : cases) {
        const StampFrame f = MakeFrame(500, 500, 300, 300, c.angle);
        IntPoint p{c.x, c.y};
        if (c.angle != 0)
            p = RoundPoint(tilvane::detect::RotatePoint(
                f.centerpt, {(long double)c.x, (long double)c.y}, c.angle));
        SCOPED_TRACE(::testing::Message() << p.X << "," << p.Y << " angle " << (double)c.angle);
        MouseAction out;
        // Worked distances: (352, 352) is 2·√2 from the corner (350, 350), inside 12. (335, 335)
        // is 15·√2 ≈ 21, inside the ring. (330, 330) is 20·√2 ≈ 28, beyond 24.
        HitTestSplit({f}, 0, p, 1, out);
        EXPECT_EQ(out.funct, c.funct);
        EXPECT_EQ(out.corner, c.corner);
        EXPECT_EQ(out.edge, c.edge);
        // frame is expected to be -1 on a miss and the split's index 0 on any hit.
        EXPECT_EQ(out.frame, c.funct == F::asfNone ? -1 : 0);
    }
}

TEST(HitTest, ToleranceScalesWithTheView) {
    // rx = 0.5: corner within 24 page pixels, ring up to 48.
    const StampFrame f = MakeFrame(500, 500, 300, 300);
    struct Case {
        int k;
        MouseActionKind funct;
    };
    for (const Case& c :
         {Case{14, MouseActionKind::asfCorner}, Case{20, MouseActionKind::asfRotCorner},
          Case{34, MouseActionKind::asfNone}}) {
        MouseAction out;
        // Distances from the corner (350, 350): k = 14 gives 19.8, within 24, so a corner. k = 20
        // gives 28.3, in the 24 to 48 ring. k = 34 gives 48.1, just past the ring.
        HitTestSplit({f}, 0, {350 - c.k, 350 - c.k}, 0.5L, out);
        EXPECT_EQ(out.funct, c.funct) << c.k;
    }
}

TEST(HitTest, TheSelectedSplitIsTestedLast) {
    // Two overlapping splits; page (550, 500) lies inside both, (700, 500) only in the second.
    const std::vector<StampFrame> splits = {MakeFrame(500, 500, 300, 300),
                                            MakeFrame(600, 500, 300, 300)};
    const IntPoint both{275, 250}; // view at rx = 0.5
    const IntPoint second{350, 250};
    struct Case {
        int selected;
        IntPoint view;
        bool all;
        int frame;
    };
    for (const Case& c :
         {Case{0, both, true, 0}, Case{1, both, true, 1}, Case{-1, both, true, 1},
          Case{0, second, false, -1}, Case{1, second, false, 1}, Case{-1, both, false, -1}}) {
        // At rx = 0.5 the view points map to page (550, 500) and (700, 500). With all false only
        // the selected split is tried, so selection -1 finds nothing. With all true the selected
        // split wins where the splits overlap; with no selection split 1 is expected to win there.
        const MouseAction hit = HitTest(splits, c.selected, c.view, 0.5L, c.all);
        EXPECT_EQ(hit.frame, c.frame) << c.selected << " " << c.all;
        // Every point here is inside a split, away from its edges, so a hit is always the move
        // zone.
        EXPECT_EQ(hit.funct, c.frame < 0 ? MouseActionKind::asfNone : MouseActionKind::asfPicture);
    }
}

TEST(HitTest, CursorFollowsTheZone) {
    using F = MouseActionKind;
    using C = EditCursor;
    struct Case {
        F funct;
        int corner, edge;
        C cursor;
    };
    // Corners 1 and 4 share one diagonal cursor and 2 and 3 the other. Left and right edges resize
    // horizontally, top and bottom vertically. The ring shows the rotate cursor whatever its
    // corner.
    for (const Case& c :
         {Case{F::asfNone, 0, 0, C::Arrow}, Case{F::asfPicture, 0, 0, C::Drag},
          Case{F::asfCorner, 1, 0, C::DiagTLBR}, Case{F::asfCorner, 4, 0, C::DiagTLBR},
          Case{F::asfCorner, 2, 0, C::DiagTRBL}, Case{F::asfCorner, 3, 0, C::DiagTRBL},
          Case{F::asfEdge, 0, 1, C::Horizontal}, Case{F::asfEdge, 0, 3, C::Horizontal},
          Case{F::asfEdge, 0, 2, C::Vertical}, Case{F::asfEdge, 0, 4, C::Vertical},
          Case{F::asfRotCorner, 3, 0, C::Rotate}}) {
        MouseAction hit;
        hit.funct = c.funct;
        hit.corner = c.corner;
        hit.edge = c.edge;
        EXPECT_EQ(CursorForHit(hit), c.cursor) << static_cast<int>(c.funct) << c.corner << c.edge;
    }
}

TEST(Drag, MoveIsIncrementalInViewPixels) {
    StampFrame f = MakeFrame(500, 500, 300, 300);
    MouseAction hit;
    hit.funct = MouseActionKind::asfPicture;
    hit.frame = 0;
    MouseAction action;
    StampFrame orig;
    ASSERT_TRUE(BeginDrag(hit, f, {100, 100}, {200, 200}, 0.5L, action, orig));
    EXPECT_EQ(action.start, (IntPoint{100, 100}));
    // Each step is the view difference from the last point times 1 / rx. (+10, -5) then (+10, +5)
    // nets (+20, 0) view, so +40 page: centre X 540 and corner 0 X 350 + 40 = 390. start follows
    // the pointer while startx keeps the press X.
    DragMove(f, action, {110, 95}, 0.5L, 2000, 2000);
    DragMove(f, action, {120, 100}, 0.5L, 2000, 2000);
    EXPECT_EQ(static_cast<double>(f.centerpt.X), 540);
    EXPECT_EQ(static_cast<double>(f.centerpt.Y), 500);
    EXPECT_EQ(static_cast<double>(f.rotpts[0].X), 390);
    EXPECT_EQ(action.start, (IntPoint{120, 100}));
    EXPECT_EQ(action.startx, 100);
}

TEST(Drag, MoveKeepsTheCentreOnThePage) {
    // Page 2000 x 1500, split 300 x 200 at (1000, 750), rx = 0.5: one view pixel is two page
    // pixels. Each case is a drag of several steps; the centre stops at the page border, so at
    // least half of each side stays on the page (a quarter of the frame at a corner).
    struct Case {
        const char* name;
        long double angle;
        std::vector<IntPoint> moves; // view points after the press at (500, 375)
        double cx, cy;
    };
    const Case cases[] = {
        {"inside, unchanged", 0, {{450, 300}, {460, 310}}, 920, 620},
        {"off the left side", 0, {{200, 375}, {-400, 380}}, 0, 760},
        {"off the right side", 0, {{900, 375}, {1600, 370}}, 2000, 740},
        {"off the top", 0, {{500, 100}, {490, -900}}, 980, 0},
        {"off the bottom", 0, {{500, 900}, {520, 1400}}, 1040, 1500},
        {"off the top-left corner", 0, {{-300, -300}}, 0, 0},
        {"off the top-right corner", 0, {{1500, -50}}, 2000, 0},
        {"off the bottom-left corner", 0, {{-1, 760}}, 0, 1500},
        {"off the bottom-right corner", 0, {{3000, 3000}}, 2000, 1500},
        {"turned, off the right side", 20, {{1200, 400}}, 2000, 800},
        // Held at the border, the split follows again as soon as the pointer turns back.
        {"out and back", 0, {{-400, 375}, {-390, 375}}, 20, 750},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StampFrame f = MakeFrame(1000, 750, 300, 200, c.angle);
        MouseAction hit;
        hit.funct = MouseActionKind::asfPicture;
        hit.frame = 0;
        MouseAction action;
        StampFrame orig;
        ASSERT_TRUE(BeginDrag(hit, f, {500, 375}, {1000, 750}, 0.5L, action, orig));
        // Steps are incremental from the last pointer point. "off the left side": -300 view is
        // -600 page, giving 400, then -600 view more is clamped at 0. "out and back": -900 view
        // clamps at 0, then +10 view adds 20 page, giving 20, not the pointer's position.
        for (IntPoint v : c.moves)
            DragMove(f, action, v, 0.5L, 2000, 1500);
        EXPECT_EQ(static_cast<double>(f.centerpt.X), c.cx);
        EXPECT_EQ(static_cast<double>(f.centerpt.Y), c.cy);
        EXPECT_EQ(f.width, 300);
        EXPECT_EQ(f.height, 200);
        EXPECT_EQ(f.rotangle, c.angle);
        // The corners follow the clamped centre.
        EXPECT_NEAR(static_cast<double>((f.rotpts[0].X + f.rotpts[3].X) / 2), c.cx, 1e-9);
        EXPECT_NEAR(static_cast<double>((f.rotpts[0].Y + f.rotpts[3].Y) / 2), c.cy, 1e-9);
        // orig keeps the frame as it was at the press; the moves change only f.
        EXPECT_EQ(orig.centerpt.X, 1000);
    }
}

TEST(Drag, CornerFollowsAndStopsAt200WithTheOppositeCornerFixed) {
    struct Case {
        long double cx, cy, w, h;
        int corner;
        int dx, dy;
        double width, height;
    };
    const Case cases[] = {
        {500, 500, 300, 300, 1, 150, 150, 200, 200},
        {500, 500, 300, 300, 2, -150, 150, 200, 200},
        {500, 500, 300, 300, 3, 150, -150, 200, 200},
        {500, 500, 300, 300, 4, -150, -150, 200, 200},
        {500, 500, 300, 300, 1, -20, 30, 320, 270},
        {1000.3L, 700.7L, 333.3L, 250.1L, 4, -1000, -1000, 200, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "corner " << c.corner << " dx " << c.dx);
        StampFrame f = MakeFrame(c.cx, c.cy, c.w, c.h);
        // The press lands on the grabbed corner rounded to whole pixels, so PressAt must report a
        // corner drag on that same corner.
        const auto& grabbed = f.rotpts[static_cast<std::size_t>(c.corner - 1)];
        const IntPoint press = RoundPoint(grabbed);
        StampFrame orig;
        const MouseAction action = PressAt(f, press, orig);
        ASSERT_EQ(action.funct, MouseActionKind::asfCorner);
        ASSERT_EQ(action.corner, c.corner);
        // Corner n's opposite is rotpts index 4 - n, so corner 1 (index 0) pairs with index 3.
        // Worked cases: corner 1 pulled by (+150, +150) would leave 150 x 150 and stops at 200 x
        // 200. Pulled by (-20, +30) it gives 320 x 270. The fractional frame shows the stop is
        // exact for non-integer sizes.
        const PointF opposite = f.rotpts[static_cast<std::size_t>(4 - c.corner)];
        DragCorner(f, orig, action, {press.X + c.dx, press.Y + c.dy});
        EXPECT_NEAR(static_cast<double>(f.width), c.width, 1e-9);
        EXPECT_NEAR(static_cast<double>(f.height), c.height, 1e-9);
        EXPECT_NEAR(static_cast<double>(f.rotpts[static_cast<std::size_t>(4 - c.corner)].X),
                    static_cast<double>(opposite.X), 1e-9);
        EXPECT_NEAR(static_cast<double>(f.rotpts[static_cast<std::size_t>(4 - c.corner)].Y),
                    static_cast<double>(opposite.Y), 1e-9);
    }
}

TEST(Drag, CornerOfATurnedWideSplitNeverTurnsInsideOut) {
    // At 30 degrees the top edge spans 3000 * cos 30 = 2598 page pixels horizontally; a
    // clamp by the width (dx = 2800) would carry the left side past the right one.
    StampFrame f = MakeFrame(3000, 2000, 3000, 400, 30);
    const PointF fixed = f.rotpts[3];
    const IntPoint press = RoundPoint(f.rotpts[0]);
    MouseAction hit;
    hit.funct = MouseActionKind::asfCorner;
    hit.frame = 0;
    hit.corner = 1;
    MouseAction action;
    StampFrame orig;
    ASSERT_TRUE(BeginDrag(hit, f, press, press, 1, action, orig));
    DragCorner(f, orig, action, {press.X + 5000, press.Y + 5000});
    // The 200 minimum holds for the turned frame's horizontal and vertical extents, not for width
    // itself.
    EXPECT_NEAR(static_cast<double>(MeanWidth(f)), 200, 1e-9);
    EXPECT_NEAR(static_cast<double>(MeanHeight(f)), 200, 1e-9);
    EXPECT_GT(f.rotpts[1].X, f.rotpts[0].X);
    EXPECT_GT(f.rotpts[3].X, f.rotpts[2].X);
    EXPECT_GT(f.rotpts[2].Y, f.rotpts[0].Y);
    // A horizontal extent of 200 at 30 degrees needs width 200 / cos 30 ≈ 230.9. The angle and the
    // fixed corner (index 3) stay as they were.
    EXPECT_NEAR(static_cast<double>(f.width), 200 / std::cos(std::numbers::pi / 6), 1e-9);
    EXPECT_EQ(f.rotangle, 30);
    EXPECT_NEAR(static_cast<double>(f.rotpts[3].X), static_cast<double>(fixed.X), 1e-9);
    EXPECT_NEAR(static_cast<double>(f.rotpts[3].Y), static_cast<double>(fixed.Y), 1e-9);
}

TEST(Drag, EdgeIgnoresStepsUnder200AndKeepsTheLastAcceptedShape) {
    struct Case {
        IntPoint press;
        std::vector<IntPoint> moves;
        double width, height, cx, cy;
    };
    // 300 x 300 centred at (500, 500): edges at 350 and 650. The left edge is grabbed from
    // just outside: on it or inside, the press would move the split.
    const Case cases[] = {
        {{345, 500}, {{395, 500}, {445, 500}, {465, 500}}, 200, 300, 550, 500},
        {{345, 500}, {{395, 500}, {465, 500}}, 250, 300, 525, 500},
        {{650, 500}, {{560, 500}, {540, 500}}, 210, 300, 455, 500},
        {{500, 350}, {{500, 450}, {500, 460}}, 300, 200, 500, 550},
        {{500, 650}, {{500, 700}}, 300, 350, 500, 525},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.press.X << "," << c.press.Y);
        StampFrame f = MakeFrame(500, 500, 300, 300);
        StampFrame orig;
        const MouseAction action = PressAt(f, c.press, orig);
        ASSERT_EQ(action.funct, MouseActionKind::asfEdge);
        // Each step is measured from the press, not the edge. Pressing at 345 and moving to 395
        // shifts the left edge by 50, to 400, giving width 250 with the right edge kept at 650 and
        // centre 525. A step that would go under 200 (465 gives 180) is ignored, so the last
        // accepted shape stays.
        for (IntPoint q : c.moves)
            DragEdge(f, orig, action, q);
        EXPECT_NEAR(static_cast<double>(f.width), c.width, 1e-9);
        EXPECT_NEAR(static_cast<double>(f.height), c.height, 1e-9);
        EXPECT_NEAR(static_cast<double>(f.centerpt.X), c.cx, 1e-9);
        EXPECT_NEAR(static_cast<double>(f.centerpt.Y), c.cy, 1e-9);
    }
    StampFrame f = MakeFrame(500, 500, 300, 300);
    StampFrame orig;
    // For a left-edge press, startedg is expected to hold the right edge's X, 650.
    EXPECT_EQ(static_cast<double>(PressAt(f, {345, 500}, orig).startedg), 650);
}

TEST(Drag, RingScalesWithTheDistanceAndStopsAt30) {
    struct Case {
        long double startAngle;
        int turn; // degrees of the pointer about the centre
        double angle;
    };
    for (const Case& c : {Case{25, 10, 30}, Case{-25, -10, -30}}) {
        StampFrame f = MakeFrame(500, 500, 300, 300, c.startAngle);
        MouseAction hit;
        hit.funct = MouseActionKind::asfRotCorner;
        hit.frame = 0;
        hit.corner = 2;
        MouseAction action;
        StampFrame orig;
        // Relative to the centre the press is (165, -165): 165·√2 ≈ 233.3 away, at 315 degrees
        // with y pointing down.
        const IntPoint press{665, 335}; // 315 degrees about the centre
        ASSERT_TRUE(BeginDrag(hit, f, press, press, 1, action, orig));
        // Twice as far along the same direction: the size doubles, the angle stays.
        DragRotate(f, action, {830, 170}, {830, 170}, 1);
        EXPECT_NEAR(static_cast<double>(f.width), 600, 1e-9);
        EXPECT_EQ(f.rotangle, c.startAngle);
        // The pointer goes to radius 233, about the press distance, turned by c.turn from the
        // press direction. So 25 + 10 = 35 is held at 30, and -35 at -30, and repeating the move
        // changes nothing.
        const double t = (315 + c.turn) * std::numbers::pi / 180;
        const IntPoint turned{static_cast<int>(std::lround(500 + 233 * std::cos(t))),
                              static_cast<int>(std::lround(500 + 233 * std::sin(t)))};
        DragRotate(f, action, turned, turned, 1);
        EXPECT_EQ(f.rotangle, c.angle);
        DragRotate(f, action, turned, turned, 1);
        EXPECT_EQ(f.rotangle, c.angle);
    }
}

TEST(Drag, RingNeverShrinksTheShorterSideBelow200) {
    // The size follows the pointer's distance from the centre; a pointer pulled to the centre
    // used to shrink the split to a few pixels (300 x 450 pulled to 1 pixel: 2 x 3).
    struct Case {
        const char* name;
        long double w, h;
        std::vector<IntPoint> moves; // page points (rx = 1), from a press 40 px right of centre
        double width, height;
    };
    const Case cases[] = {
        {"to the centre", 300, 450, {{520, 500}, {500, 500}}, 200, 300},
        {"one pixel from the centre", 300, 450, {{501, 500}}, 200, 300},
        {"half way in", 600, 500, {{520, 500}}, 300, 250},
        {"past the minimum", 600, 500, {{510, 500}}, 240, 200},
        {"out again after the clamp", 300, 450, {{500, 500}, {580, 500}}, 600, 900},
        {"already small, pulled in", 150, 400, {{505, 500}}, 150, 400},
        {"already small, pulled out", 150, 400, {{580, 500}}, 300, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StampFrame f = MakeFrame(500, 500, c.w, c.h);
        MouseAction hit;
        hit.funct = MouseActionKind::asfRotCorner;
        hit.frame = 0;
        hit.corner = 2;
        MouseAction action;
        StampFrame orig;
        // The press point need not lie in the ring for the arithmetic: 40 px right of centre.
        ASSERT_TRUE(BeginDrag(hit, f, {540, 500}, {540, 500}, 1, action, orig));
        // The size scales by the current distance over the press distance, 40, and starts again
        // from orig at each step. Worked: 300 x 450 at distance 20 halves to 150 x 225, then is
        // raised so the shorter side is 200, giving 200 x 300. 600 x 500 at 10 gives 150 x 125,
        // raised to 240 x 200. After a clamp, distance 80 still doubles the original, to 600 x
        // 900. A frame already under 200 is not shrunk further, but it still grows.
        for (IntPoint q : c.moves)
            DragRotate(f, action, q, q, 1);
        EXPECT_NEAR(static_cast<double>(f.width), c.width, 1e-9);
        EXPECT_NEAR(static_cast<double>(f.height), c.height, 1e-9);
        EXPECT_EQ(static_cast<double>(f.centerpt.X), 500);
        EXPECT_EQ(static_cast<double>(f.centerpt.Y), 500);
    }
}

TEST(Drag, RingTurnAcrossTheZeroLineIsSmall) {
    // Flat split whose top-right corner lies just above the line right of the centre, where
    // the pointer angle passes from 359 to 0.
    StampFrame f = MakeFrame(500, 500, 600, 20);
    StampFrame orig;
    // Corner 2 sits at (800, 490); the press at (815, 490) is 10 px above the horizontal through
    // the centre.
    const MouseAction pressed = PressAt(f, {815, 490}, orig);
    ASSERT_EQ(pressed.funct, MouseActionKind::asfRotCorner);
    ASSERT_EQ(pressed.corner, 2);
    MouseAction action = pressed;
    DragRotate(f, action, {815, 515}, {815, 515}, 1);
    EXPECT_GT(f.rotangle, 4);
    // The pointer angle goes from atan(-10 / 315) ≈ -1.82 to atan(15 / 315) ≈ 2.73 degrees. That
    // is a turn of about 4.5 degrees across the 359-to-0 wrap, not one near 360.
    EXPECT_LT(f.rotangle, 5);
    DragRotate(f, action, {815, 490}, {815, 490}, 1);
    EXPECT_NEAR(static_cast<double>(f.rotangle), 0, 1e-12);
}

TEST(Drag, DegenerateSplitStartsNoCornerOrRingDrag) {
    const StampFrame flat = MakeFrame(500, 500, 0, 100);
    for (MouseActionKind funct : {MouseActionKind::asfCorner, MouseActionKind::asfRotCorner}) {
        MouseAction hit;
        hit.funct = funct;
        hit.frame = 0;
        hit.corner = 1;
        MouseAction action;
        // orig is filled with a 7 x 7 frame, so any write by a refused BeginDrag would show in its
        // width.
        StampFrame orig = MakeFrame(1, 1, 7, 7);
        // A split of zero width refuses both the corner drag and the ring drag. The action is
        // reset to no action with frame -1.
        EXPECT_FALSE(BeginDrag(hit, flat, {500, 450}, {500, 450}, 1, action, orig));
        EXPECT_EQ(action.funct, MouseActionKind::asfNone);
        EXPECT_EQ(action.frame, -1);
        EXPECT_EQ(orig.width, 7);
    }
    // A ring press exactly on the centre: no distance to scale by, so the size stays.
    StampFrame f = MakeFrame(500, 500, 300, 300);
    MouseAction hit;
    hit.funct = MouseActionKind::asfRotCorner;
    hit.frame = 0;
    hit.corner = 1;
    MouseAction action;
    StampFrame orig;
    ASSERT_TRUE(BeginDrag(hit, f, {500, 500}, {500, 500}, 1, action, orig));
    EXPECT_EQ(action.startdst, 0);
    // With startdst 0 there is no distance to scale by. The size is kept and the angle must stay a
    // finite number.
    DragRotate(f, action, {600, 600}, {600, 600}, 1);
    EXPECT_EQ(f.width, 300);
    EXPECT_EQ(f.height, 300);
    EXPECT_TRUE(std::isfinite(f.rotangle));
}

TEST(NewSplit, DiagonalGivesCentreAndSizeWithA50PixelMinimum) {
    struct Case {
        IntPoint start, end;
        double cx, cy, w, h;
    };
    for (const Case& c : {Case{{100, 100}, {110, 300}, 210, 400, 100, 400},
                          Case{{300, 300}, {100, 120}, 400, 420, 400, 360}}) {
        // Both points are scaled by the third argument, 2, and the centre is the diagonal's
        // midpoint, so the drag direction does not matter. Case 1 spans 10 x 200 view: the 10 is
        // raised to the 50-pixel minimum and scaled to 100, the 200 becomes 400, and the centre is
        // (210, 400). Case 2 gives 400 x 360 around (400, 420).
        const auto s = NewSplitShape(c.start, c.end, 2);
        EXPECT_EQ(static_cast<double>(s.centerpt.X), c.cx);
        EXPECT_EQ(static_cast<double>(s.centerpt.Y), c.cy);
        EXPECT_EQ(static_cast<double>(s.width), c.w);
        EXPECT_EQ(static_cast<double>(s.height), c.h);
        EXPECT_EQ(s.rotangle, 0);
    }
}

TEST(NewSplit, APressAndReleaseWithin4PixelsIsAClick) {
    struct Case {
        IntPoint release;
        bool click;
    };
    for (const Case& c :
         {Case{{100, 100}, true}, Case{{104, 96}, true}, Case{{96, 104}, true},
          Case{{105, 100}, false}, Case{{100, 95}, false}, Case{{160, 160}, false}}) {
        // The 4-pixel limit holds for each axis on its own. (104, 96) is 5.7 px away on the
        // diagonal and is still a click, while (105, 100) is a drag.
        EXPECT_EQ(IsClickNotDrag({100, 100}, c.release), c.click)
            << c.release.X << "," << c.release.Y;
    }
}

TEST(Marker, SitsAtTheBottomLeftCornerWithinTheImage) {
    struct Case {
        long double cx, angle;
        int imageHeight;
        MarkerRect rect;
    };
    // 300 x 300 split at rx = 0.5: unturned bottom-left corner at view (cx/2 - 75, 325).
    for (const Case& c : {Case{500, 0, 1000, {175, 313, 199, 337}},
                          Case{100, 0, 1000, {0, 313, 24, 337}},   // pushed right
                          Case{500, 0, 300, {175, 276, 199, 300}}, // pushed up
                          Case{500, 90, 1000, {175, 163, 199, 187}}}) {
        StampFrame f = MakeFrame(c.cx, 500, 300, 300, c.angle);
        f.rotate = tilvane::core::Rotations::rotRight;
        // The marker is 24 x 24, with its left side on the corner and its middle at the corner's
        // height: 175 to 199 by 313 to 337. At cx = 100 the corner's view X is -25, so the marker
        // moves right to 0. With an image 300 high it moves up to end at 300. Turned by 90 degrees
        // the corner lies at page (350, 350), view (175, 175).
        const MarkerRect r = markerRectOf(f, 0.5L, c.imageHeight);
        EXPECT_EQ(r.left, c.rect.left);
        EXPECT_EQ(r.top, c.rect.top);
        EXPECT_EQ(r.right, c.rect.right);
        EXPECT_EQ(r.bottom, c.rect.bottom);
    }
}

TEST(Splitter, WidthFollowsThePageShapeWithinItsBounds) {
    struct Case {
        int panelHeight, pageW, pageH, client, width;
    };
    for (const Case& c : {Case{500, 1000, 4000, 1600, 400}, Case{600, 4000, 1000, 1200, 540},
                          Case{600, 4000, 1000, 800, 400}, Case{600, 1000, 1000, 2000, 600},
                          Case{600, 0, 1000, 1200, -1}}) {
        // A square page in a 600-high panel gives 600. The wide 4000 x 1000 page gives 540 with a
        // client of 1200 and 400 with a client of 800. The tall page gives 400. A page of zero
        // width gives -1.
        EXPECT_EQ(AutoSplitterWidth(c.panelHeight, c.pageW, c.pageH, c.client), c.width)
            << c.pageW << "x" << c.pageH << " client " << c.client;
    }
}
