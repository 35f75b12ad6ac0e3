/*
 * Drives the progress window as a real widget. init shows it cleared at 0 of 100. setProgress
 * updates the bar and the label, and a negative percent or an empty text keeps what is already
 * shown. done keeps the last state up, with isClosing true, for at least 300 ms before the window
 * hides, and an init during that delay cancels the hide. The last test reads the screen with no
 * event processing in between, so it passes only if setProgress itself puts the pixels there.
 */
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

// Each test builds its own window; the fixture only makes sure the application object exists
// before any widget is created.
class ProgressWindow : public ::testing::Test {
  protected:
    void SetUp() override { tilvane::testing::EnsureQtApp(); }
};

TEST_F(ProgressWindow, InitShowsAnEmptyWindowAtZero) {
    ui::ProgressWindow progressWindow;
    // Stale text and a stale value are set first, so the checks below show that init clears them.
    progressWindow.progressLabel()->setText(QStringLiteral("old"));
    progressWindow.progressBar()->setValue(70);
    progressWindow.init();
    EXPECT_TRUE(progressWindow.isVisible());
    EXPECT_TRUE(progressWindow.progressLabel()->text().isEmpty());
    EXPECT_EQ(progressWindow.progressBar()->value(), 0);
    EXPECT_EQ(progressWindow.progressBar()->maximum(), 100);
    EXPECT_EQ(progressWindow.size(), QSize(492, 97));
    progressWindow.done();
}

TEST_F(ProgressWindow, NegativePercentAndEmptyTextKeepWhatIsShown) {
    ui::ProgressWindow progressWindow;
    progressWindow.init();
    progressWindow.setProgress(20, QStringLiteral("Creating object map"));
    // -1 and an empty string both mean "keep": together they change nothing, and each alone
    // changes only the other part.
    progressWindow.setProgress(-1, QString());
    EXPECT_EQ(progressWindow.progressBar()->value(), 20);
    EXPECT_EQ(progressWindow.progressLabel()->text(), QStringLiteral("Creating object map"));

    progressWindow.setProgress(50, QString());
    EXPECT_EQ(progressWindow.progressBar()->value(), 50);
    EXPECT_EQ(progressWindow.progressLabel()->text(), QStringLiteral("Creating object map"));

    progressWindow.setProgress(-1, QStringLiteral("Finding splits"));
    EXPECT_EQ(progressWindow.progressBar()->value(), 50);
    EXPECT_EQ(progressWindow.progressLabel()->text(), QStringLiteral("Finding splits"));
    progressWindow.done();
}

TEST_F(ProgressWindow, DoneKeepsTheLastStateVisibleForAMomentThenHides) {
    ui::ProgressWindow progressWindow;
    progressWindow.init();
    progressWindow.setProgress(100, QStringLiteral("Finished"));
    QElapsedTimer timer;
    timer.start();
    progressWindow.done();
    EXPECT_TRUE(progressWindow.isVisible());
    EXPECT_TRUE(progressWindow.isClosing());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !progressWindow.isVisible(); }, 5000));
    // done returns with the window still up, and the hide is expected no sooner than 300 ms later.
    EXPECT_GE(timer.elapsed(), 300);
    EXPECT_FALSE(progressWindow.isClosing());

    ui::ProgressWindow neverShown;
    neverShown.done();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !neverShown.isClosing(); }, 5000));
    EXPECT_FALSE(neverShown.isVisible());
}

TEST_F(ProgressWindow, InitWhileClosingKeepsTheWindowUp) {
    ui::ProgressWindow progressWindow;
    progressWindow.init();
    progressWindow.done();
    progressWindow.init();
    EXPECT_FALSE(progressWindow.isClosing());
    // 400 ms is past the 300 ms delay measured above, so a hide still pending from the first done
    // would have fired by now.
    QTest::qWait(400);
    EXPECT_TRUE(progressWindow.isVisible());
    progressWindow.done();
}

// The caller keeps the event loop busy, so what the user sees is what setProgress left on
// the screen: the grab reads the window system's copy, not a fresh rendering.
TEST_F(ProgressWindow, IsDrawnOnTheScreenWhileTheEventLoopDoesNotRun) {
    QWidget owner;
    owner.resize(600, 300);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    ui::ProgressWindow progressWindow(&owner);
    progressWindow.init();
    progressWindow.setProgress(100, QStringLiteral("Creating object map"));
    // No event processing between the calls and the grab.
    const QImage screen =
        QGuiApplication::primaryScreen()->grabWindow(progressWindow.winId()).toImage();
    ASSERT_FALSE(screen.isNull());
    ASSERT_GE(screen.width(), 400);
    // The bar is full and white; the label area holds white text on the blue ground.
    EXPECT_EQ(screen.pixelColor(19 + 300, 49 + 14).rgb() & 0xFFFFFF, 0xFFFFFFu);
    // Counts pixels with lightness above 200 in the 300 x 24 label strip; more than 50 of them
    // means text was drawn there.
    int light = 0;
    for (int x = 19; x < 19 + 300; ++x)
        for (int y = 20; y < 20 + 24; ++y)
            light += screen.pixelColor(x, y).lightness() > 200 ? 1 : 0;
    EXPECT_GT(light, 50);
    progressWindow.done();
}
