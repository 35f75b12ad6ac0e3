/*
 * Checks, without any window, the plain rules behind the help panels. The rules cover which hints
 * page a start shows, which page counts are first ever, when the troubleshooter notice is given,
 * how Next wraps, which advice page a chosen trouble opens and the heights the trouble bar passes
 * through.
 */
#include "ui/hints/HelpRules.h"

#include <gtest/gtest.h>

using namespace tilvane::ui;

TEST(HelpRules, HintsPageAtFirstShowing) {
    struct Case {
        bool show;
        int processCount;
        int random;
        int expected;
    };
    // The third number is the random draw. At a page count of 0 it is ignored and index 6 is
    // returned, while a later count returns the draw itself. With show false the result is always
    // -1 for no panel, whatever the count or the draw.
    const Case cases[] = {
        {true, 0, 3, 6}, // first start: how to load the samples, whatever was drawn
        {true, 1, 3, 3}, // later starts: the page drawn
        {true, 57, 0, 0},  {true, 57, 6, 6}, {false, 0, 3, -1}, // switched off: no panel
        {false, 9, 3, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartupHintPage(c.show, c.processCount, c.random), c.expected)
            << c.show << " " << c.processCount << " " << c.random;
}

TEST(HelpRules, FirstPageEverAndTheReopenNotice) {
    EXPECT_FALSE(IsFirstPageEver(0));
    EXPECT_TRUE(IsFirstPageEver(1));
    EXPECT_FALSE(IsFirstPageEver(2));
    EXPECT_TRUE(TellsWhereTroubleshooterIs(10));
    EXPECT_FALSE(TellsWhereTroubleshooterIs(11));
}

TEST(HelpRules, NextHintWrapsAfterTheLast) {
    EXPECT_EQ(NextHintPage(0), 1);
    EXPECT_EQ(NextHintPage(5), 6);
    EXPECT_EQ(NextHintPage(6), 0);
}

TEST(HelpRules, AdvicePageFollowsTheChosenTrouble) {
    const int count = 4;
    // Both out-of-range choices give -1: nothing chosen (-1) and one past the last trouble
    // (count).
    EXPECT_EQ(TroubleAdvicePage(-1, count), -1);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(TroubleAdvicePage(i, count), i);
    EXPECT_EQ(TroubleAdvicePage(count, count), -1);
}

TEST(HelpRules, TroubleBarSlidesInStepsOfEight) {
    // Sliding in climbs in eight steps of 8 up to the full 64 px. Sliding out runs the same
    // heights in reverse and ends at 8, so the last step before hiding is never 0.
    EXPECT_EQ(TroubleBarSlide(true), (QList<int>{8, 16, 24, 32, 40, 48, 56, 64}));
    EXPECT_EQ(TroubleBarSlide(false), (QList<int>{64, 56, 48, 40, 32, 24, 16, 8}));
}
