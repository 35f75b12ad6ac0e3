/*
 * Exercises the TfrmSplash progress window through its label and bar accessors: Init resets and
 * shows it, SetProgress updates bar and label independently, and Done hides it only after a delay,
 * during which isClosing is true and a fresh Init cancels the pending hide.
 */
#include "tests/support/QtApp.h"
#include "ui/TfrmSplash.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QLabel>
#include <QProgressBar>

using tilvane::ui::TfrmSplash;

class ProgressWindow : public ::testing::Test {
protected:
    void SetUp() override { tilvane::testing::EnsureQtApp(); }
};

// Init clears what an earlier use left in both bar and label, shows the window at a fixed 492 by
// 97 size, and sets a 0 to 100 range.
TEST_F(ProgressWindow, InitShowsAnEmptyWindowAtZero) {
    TfrmSplash splash;
    splash.lbProgress()->setText(QStringLiteral("old"));
    splash.gProgress()->setValue(70);
    splash.Init();
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(splash.lbProgress()->text().isEmpty());
    EXPECT_EQ(splash.gProgress()->value(), 0);
    EXPECT_EQ(splash.gProgress()->maximum(), 100);
    EXPECT_EQ(splash.size(), QSize(492, 97));
    splash.Done();
}

// A percent of -1 leaves the bar and an empty text leaves the label, so either part can be updated
// alone.
TEST_F(ProgressWindow, NegativePercentAndEmptyTextKeepWhatIsShown) {
    TfrmSplash splash;
    splash.Init();
    splash.SetProgress(20, QStringLiteral("Creating object map"));
    splash.SetProgress(-1, QString());
    EXPECT_EQ(splash.gProgress()->value(), 20);
    EXPECT_EQ(splash.lbProgress()->text(), QStringLiteral("Creating object map"));

    splash.SetProgress(50, QString());
    EXPECT_EQ(splash.gProgress()->value(), 50);
    EXPECT_EQ(splash.lbProgress()->text(), QStringLiteral("Creating object map"));

    splash.SetProgress(-1, QStringLiteral("Finding splits"));
    EXPECT_EQ(splash.gProgress()->value(), 50);
    EXPECT_EQ(splash.lbProgress()->text(), QStringLiteral("Finding splits"));
    splash.Done();
}

// Done keeps the window visible at least 300 ms before hiding it and clearing isClosing; on a
// window that was never shown it still ends the closing state without showing anything.
TEST_F(ProgressWindow, DoneKeepsTheLastStateVisibleForAMomentThenHides) {
    TfrmSplash splash;
    splash.Init();
    splash.SetProgress(100, QStringLiteral("Finished"));
    QElapsedTimer timer;
    timer.start();
    splash.Done();
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(splash.isClosing());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !splash.isVisible(); }, 5000));
    EXPECT_GE(timer.elapsed(), 300);
    EXPECT_FALSE(splash.isClosing());

    TfrmSplash neverShown;
    neverShown.Done();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !neverShown.isClosing(); }, 5000));
    EXPECT_FALSE(neverShown.isVisible());
}

// Init during that delay cancels the hide: after 400 ms, longer than the delay measured above, the
// window is still shown.
TEST_F(ProgressWindow, InitWhileClosingKeepsTheWindowUp) {
    TfrmSplash splash;
    splash.Init();
    splash.Done();
    splash.Init();
    EXPECT_FALSE(splash.isClosing());
    QTest::qWait(400);
    EXPECT_TRUE(splash.isVisible());
    splash.Done();
}
