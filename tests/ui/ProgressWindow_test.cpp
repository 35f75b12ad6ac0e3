#include "tests/support/QtApp.h"
#include "ui/progress/ProgressWindow.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTest>

namespace ui = tilvane::ui;

class ProgressWindow : public ::testing::Test {
  protected:
    void SetUp() override { tilvane::testing::EnsureQtApp(); }
};

TEST_F(ProgressWindow, InitShowsAnEmptyWindowAtZero) {
    ui::ProgressWindow splash;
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

TEST_F(ProgressWindow, NegativePercentAndEmptyTextKeepWhatIsShown) {
    ui::ProgressWindow splash;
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

TEST_F(ProgressWindow, DoneKeepsTheLastStateVisibleForAMomentThenHides) {
    ui::ProgressWindow splash;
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

    ui::ProgressWindow neverShown;
    neverShown.Done();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !neverShown.isClosing(); }, 5000));
    EXPECT_FALSE(neverShown.isVisible());
}

TEST_F(ProgressWindow, InitWhileClosingKeepsTheWindowUp) {
    ui::ProgressWindow splash;
    splash.Init();
    splash.Done();
    splash.Init();
    EXPECT_FALSE(splash.isClosing());
    QTest::qWait(400);
    EXPECT_TRUE(splash.isVisible());
    splash.Done();
}

// The caller keeps the event loop busy, so what the user sees is what SetProgress left on
// the screen: the grab reads the window system's copy, not a fresh rendering.
TEST_F(ProgressWindow, IsDrawnOnTheScreenWhileTheEventLoopDoesNotRun) {
    QWidget owner;
    owner.resize(600, 300);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    ui::ProgressWindow splash(&owner);
    splash.Init();
    splash.SetProgress(100, QStringLiteral("Creating object map"));
    // No event processing between the calls and the grab.
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(splash.winId()).toImage();
    ASSERT_FALSE(screen.isNull());
    ASSERT_GE(screen.width(), 400);
    // The bar is full and white; the label area holds white text on the blue ground.
    EXPECT_EQ(screen.pixelColor(19 + 300, 49 + 14).rgb() & 0xFFFFFF, 0xFFFFFFu);
    int light = 0;
    for (int x = 19; x < 19 + 300; ++x)
        for (int y = 20; y < 20 + 24; ++y)
            light += screen.pixelColor(x, y).lightness() > 200 ? 1 : 0;
    EXPECT_GT(light, 50);
    splash.Done();
}
