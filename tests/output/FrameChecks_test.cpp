/*
 * Runs FrameChecks over hand-built frames on a 2000 x 1500 page and checks the reasons it returns
 * for each frame: page edge, overlap, side ratio, area far from the median, and disagreement with
 * the standard detector's shapes when those are passed. Results come back one per input frame, in
 * input order, as flags that combine with |. NextFrameToCheck and CountFramesToCheck read the
 * check field stored on each frame. CheckNote and StampCountText turn reasons and counts into the
 * words shown to the user.
 */
#include "output/FrameChecks.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace tilvane::output {
namespace {

using core::CheckReason;
using core::StampFrame;

constexpr int kPageW = 2000;
constexpr int kPageH = 1500;

// Fills in the corners from centre, size and angle, so the turned cases have a real outline to
// test against the page and the other frames.
StampFrame MakeFrame(long double cx, long double cy, long double w, long double h,
                     long double angle = 0) {
    StampFrame f;
    f.centerpt = {cx, cy};
    f.width = w;
    f.height = h;
    f.rotangle = angle;
    detect::UpdateCorners(f);
    return f;
}

// Three sound stamps of 200 x 250 along the middle of the page; each case adds frames to
// them, so the median area stays 50 000 unless a case says otherwise.
std::vector<StampFrame> Page(std::initializer_list<StampFrame> extra) {
    std::vector<StampFrame> frames{MakeFrame(600, 750, 200, 250), MakeFrame(1000, 750, 200, 250),
                                   MakeFrame(1400, 750, 200, 250)};
    frames.insert(frames.end(), extra);
    return frames;
}

constexpr CheckReason None = CheckReason::None;
constexpr CheckReason Edge = CheckReason::PageEdge;
constexpr CheckReason Overlap = CheckReason::Overlap;
constexpr CheckReason Ratio = CheckReason::AspectRatio;
constexpr CheckReason Small = CheckReason::SmallArea;
constexpr CheckReason Large = CheckReason::LargeArea;

TEST(FrameChecks, MarksWhatNeedsALook) {
    struct Case {
        // Columns run 0 to 1999 and rows 0 to 1499. A frame 200 wide centred at x 100 spans 0 to
        // 200 and touches column 0. 1899 + 100 reaches column 1999, and 1374 + 125 reaches row
        // 1499, so merely touching the first or last row or column counts as the edge.
        const char* name;
        // Turned by 20 degrees, the half height becomes 100 sin 20 + 125 cos 20, about 152, so the
        // frame centred at 1354 reaches about row 1506, past the last row.
        std::vector<StampFrame> frames;
        // Area limits follow the median of 50 000. 120 x 130 = 15 600 is under a third of it
        // (about 16 667), while 130 x 130 = 16 900 is over. 400 x 400 = 160 000 exceeds three
        // times the median. A width of 0 gives area 0 and fails the side ratio too.
        std::vector<CheckReason> expected;
    };
    const Case cases[] = {
        {"sound stamps", Page({}), {None, None, None}},
        {"touches the left edge", Page({MakeFrame(100, 300, 200, 250)}), {None, None, None, Edge}},
        {"one pixel in from the left edge",
         Page({MakeFrame(101, 300, 200, 250)}),
         {None, None, None, None}},
        {"on the last column", Page({MakeFrame(1899, 300, 200, 250)}), {None, None, None, Edge}},
        {"crosses the right edge",
         Page({MakeFrame(1950, 300, 200, 250)}),
         {None, None, None, Edge}},
        {"crosses the top", Page({MakeFrame(300, 100, 200, 250)}), {None, None, None, Edge}},
        {"on the last row", Page({MakeFrame(300, 1374, 200, 250)}), {None, None, None, Edge}},
        // Unturned it is 20 pixels clear of the bottom; turned, a corner dips past it.
        {"turned corner past the bottom",
         Page({MakeFrame(300, 1354, 200, 250, 20)}),
         {None, None, None, Edge}},
        // A strip of 12 x 250 = 3000, 6 % of 50 000; 8 x 250 is 4 %.
        {"overlap of 6 %", Page({MakeFrame(1188, 750, 200, 250)}), {None, Overlap, None, Overlap}},
        {"overlap of 4 %", Page({MakeFrame(1192, 750, 200, 250)}), {None, None, None, None}},
        // 12 x 200 = 2400: under 5 % of the middle stamp, over 5 % of the small one's 20 000.
        {"overlap measured on the smaller one",
         Page({MakeFrame(1138, 750, 100, 200)}),
         {None, Overlap, None, Overlap}},
        // Turned by 30 degrees its bounding box reaches 10 x 10 pixels into the last stamp's
        // corner, where a turned outline leaves an empty triangle.
        {"turned, boxes meet, outlines do not",
         Page({MakeFrame(1161, 477, 200, 250, 30)}),
         {None, None, None, None}},
        {"longer than four times its width",
         Page({MakeFrame(300, 300, 100, 401)}),
         {None, None, None, Ratio}},
        {"exactly one to four", Page({MakeFrame(300, 300, 100, 400)}), {None, None, None, None}},
        {"flat side", Page({MakeFrame(300, 300, 0, 250)}), {None, None, None, Ratio | Small}},
        {"below a third of the median",
         Page({MakeFrame(300, 300, 120, 130)}),
         {None, None, None, Small}},
        {"just over a third", Page({MakeFrame(300, 300, 130, 130)}), {None, None, None, None}},
        {"over three times the median",
         Page({MakeFrame(300, 300, 400, 400)}),
         {None, None, None, Large}},
        {"one stamp alone", {MakeFrame(600, 750, 200, 250)}, {None}},
        {"several reasons",
         Page({MakeFrame(1950, 300, 100, 450)}),
         {None, None, None, Edge | Ratio}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called without the standard detector's shapes, so no frame can be marked Disagreement
        // here.
        const std::vector<CheckReason> got = FrameChecks(c.frames, kPageW, kPageH);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(static_cast<int>(got[i]), static_cast<int>(c.expected[i])) << "frame " << i;
    }
}

TEST(FrameChecks, MarksWhatTheStandardDetectorFramesDifferently) {
    constexpr CheckReason Disagree = CheckReason::Disagreement;
    auto shape = [](long double cx, long double cy, long double w, long double h,
                    long double angle = 0) {
        // The frame is converted to detect::SplitShape, the type the standard detector's list
        // holds.
        return static_cast<detect::SplitShape>(MakeFrame(cx, cy, w, h, angle));
    };
    struct Case {
        const char* name;
        std::vector<detect::SplitShape> standard;
        std::vector<CheckReason> expected;
    };
    // A frame is marked when the standard shapes do not cover it closely enough by intersection
    // over union: 50 000 / (257 x 300) is about 0.65 and passes, while 0.25 fails, so the limit
    // lies between those values.
    const Case cases[] = {
        {"the same frames",
         {shape(600, 750, 200, 250), shape(1000, 750, 200, 250), shape(1400, 750, 200, 250)},
         {None, None, None}},
        // 200 x 250 inside 257 x 300 (the standard margins of this page): IoU 0.65.
        {"grown by the standard margins",
         {shape(600, 750, 257, 300), shape(1000, 750, 257, 300), shape(1400, 750, 257, 300)},
         {None, None, None}},
        {"the last one missed",
         {shape(600, 750, 200, 250), shape(1000, 750, 200, 250)},
         {None, None, Disagree}},
        // Shifted by 120 of 200 pixels: 80 x 250 shared of 320 x 250, IoU 0.25.
        {"shifted off the stamp",
         {shape(600, 750, 200, 250), shape(1120, 750, 200, 250), shape(1400, 750, 200, 250)},
         {None, Disagree, None}},
        // One box round the two right-hand stamps: IoU about 0.4 with each.
        {"two stamps as one",
         {shape(600, 750, 200, 250), shape(1200, 750, 620, 260)},
         {None, Disagree, Disagree}},
        {"nothing found by it", {}, {Disagree, Disagree, Disagree}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Passing the standard shapes by pointer turns the Disagreement check on. The frames are
        // always the three sound stamps of Page.
        const std::vector<CheckReason> got = FrameChecks(Page({}), kPageW, kPageH, &c.standard);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(static_cast<int>(got[i]), static_cast<int>(c.expected[i])) << "frame " << i;
    }
    EXPECT_EQ(CheckNote(Disagree),
              QStringLiteral("Check: the standard detector frames it differently"));
}

TEST(FrameChecks, NothingWithoutAPage) {
    const auto frames = Page({MakeFrame(1950, 300, 200, 250)});
    // A zero page width or height turns every check off, even for a frame crossing the right edge,
    // yet one result per frame is still returned.
    for (const auto& [w, h] : {std::pair{0, 1500}, std::pair{2000, 0}}) {
        const std::vector<CheckReason> got = FrameChecks(frames, w, h);
        ASSERT_EQ(got.size(), frames.size());
        for (CheckReason r : got)
            EXPECT_EQ(r, None);
    }
}

TEST(FrameChecks, NextMarkedFrameWrapsRound) {
    // The added frame is sound; only the check fields set below mark frames.
    std::vector<StampFrame> frames = Page({MakeFrame(300, 300, 200, 250)});
    frames[1].check = Edge;
    frames[3].check = Small;
    struct Case {
        int from, next;
    };
    // The search starts just after from and wraps round: from 3, the last frame, it comes back to
    // 1, and from -1 it starts at frame 0.
    for (const Case& c : {Case{-1, 1}, Case{0, 1}, Case{1, 3}, Case{2, 3}, Case{3, 1}}) {
        EXPECT_EQ(NextFrameToCheck(frames, c.from), c.next) << "from " << c.from;
    }
    frames[1].check = None;
    EXPECT_EQ(NextFrameToCheck(frames, 3), 3); // the only one is found from itself
    frames[3].check = None;
    // With no frame marked, or no frames at all, the result is -1.
    EXPECT_EQ(NextFrameToCheck(frames, 0), -1);
    EXPECT_EQ(NextFrameToCheck({}, -1), -1);
    EXPECT_EQ(CountFramesToCheck(frames), 0);
}

TEST(FrameChecks, WordsForThePopupAndTheCount) {
    EXPECT_EQ(CheckNote(None), QString());
    EXPECT_EQ(CheckNote(Edge), QStringLiteral("Check: touches the page edge"));
    // Several reasons share one prefix and are joined by a comma and space.
    EXPECT_EQ(CheckNote(Overlap | Large),
              QStringLiteral("Check: overlaps another stamp, much larger than the other stamps"));
    EXPECT_EQ(StampCountText(12, 0), QStringLiteral("count: 12"));
    // The number to check is added only when it is not zero.
    EXPECT_EQ(StampCountText(12, 2), QStringLiteral("count: 12 (2 to check)"));
}

} // namespace
} // namespace tilvane::output
