// A click in add mode frames the missed stamp under it, turned as the stamp lies; a click on
// empty paper says so and leaves add mode on; the diagonal still draws; the loupe follows a
// corner drag.
#include "tests/support/MouseDrag.h"
#include "tests/support/QtApp.h"
#include "tests/support/ShownWindow.h"
#include "tests/support/TempHome.h"
#include "tests/support/pagegen/ScenarioPages.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/pageview/PageView.h"
#include "ui/progress/ProgressWindow.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <cmath>

using namespace tilvane;

namespace {

// Used both as the generated stamp's background and as the fill of the whole page, so the pasted
// copies lie on even paper.
constexpr detect::RGB32 kPaper{245, 240, 230};
constexpr int kDpi = 150;
// The tilt the generated stamp is turned by; each frame made by a click must report it within half
// a degree.
constexpr double kAngle = 12;
// Left edges of the two copies of the stamp on the 1500 by 800 page; both share the top edge kTop.
constexpr int kLefts[] = {100, 700};
constexpr int kTop = 150;

class ClickToFrame : public ::testing::Test {
  protected:
    // The Qt application must exist and the first-run help be switched off before the main window
    // is shown.
    void SetUp() override {
        tilvane::testing::EnsureQtApp();
        home.skipFirstRunHelp();
        ASSERT_TRUE(tilvane::testing::ShowMainWindow(window, progressWindow));
        // Two copies of a stamp turned by 12 degrees, on a page detection leaves unframed.
        stamp = pagegen::GenerateSingleStampPage(kDpi, kAngle, kPaper, 7);
        detect::Bitmap24 page(1500, 800, kPaper);
        for (const int left : kLefts)
            for (int y = 0; y < stamp.bitmap.height(); ++y)
                for (int x = 0; x < stamp.bitmap.width(); ++x)
                    page.setPixel(left + x, kTop + y, stamp.bitmap.pixel(x, y));
        // AutoSplit is switched off before the page arrives, so detection leaves both copies
        // unframed and the test frames them by clicking.
        window->workspace().settings.AutoSplit = false;
        window->acceptScannedPage(std::move(page), kDpi);
        // Lets the events queued by accepting the page run before the splits are checked.
        QTest::qWait(20);
        ASSERT_TRUE(doc().Splits.empty());
    }
    void TearDown() override {
        for (core::StampFrame& f : doc().Splits)
            f.changed = false; // closing the window must not ask
        window->close();
    }

    core::PageDocument& doc() { return window->workspace().doc; }
    ui::PageView* view() const { return window->pageView(); }
    // Maps page pixels to view pixels by the scale rx alone, rounding to the nearest pixel, with
    // no offset added.
    QPoint toView(double x, double y) const {
        const long double rx = view()->rx();
        return {static_cast<int>(std::nearbyint(x * rx)), static_cast<int>(std::nearbyint(y * rx))};
    }
    void enterAddMode() {
        // The add mode assertion below stops the test if the button did not switch modes.
        window->findChild<QToolButton*>(QStringLiteral("addStampButton"))->click();
        ASSERT_TRUE(view()->inAddMode());
    }
    const QLabel* statusLine() const {
        return window->findChild<QLabel*>(QStringLiteral("statusLine"));
    }

    // Declared first, so the temporary home outlives the window destroyed before it.
    tilvane::testing::TempHome home;
    std::unique_ptr<ui::MainWindow> window;
    std::unique_ptr<ui::ProgressWindow> progressWindow;
    pagegen::ScenarioPage stamp;
};

} // namespace

TEST_F(ClickToFrame, AClickOnAStampFramesItTurnedAndAnUndoTakesItAway) {
    const pagegen::TrueItem& truth = stamp.items.at(0);
    for (std::size_t n = 0; n < 2; ++n) {
        const double cx = kLefts[n] + truth.cx, cy = kTop + truth.cy;
        enterAddMode();
        // Pressed and released 3 view pixels apart: a click, not a diagonal.
        const QPoint at = toView(cx + 20, cy - 30);
        tilvane::testing::Drag(view(), {at, at + QPoint(2, 1), at + QPoint(3, 1)});

        // Each click adds exactly one frame, selects it and leaves add mode.
        ASSERT_EQ(doc().Splits.size(), n + 1);
        const core::StampFrame& f = doc().Splits.back();
        EXPECT_EQ(doc().selected, static_cast<int>(n));
        EXPECT_FALSE(view()->inAddMode());
        EXPECT_NEAR(static_cast<double>(f.rotangle), kAngle, 0.5);
        EXPECT_NEAR(static_cast<double>(f.centerpt.X), cx, 2);
        EXPECT_NEAR(static_cast<double>(f.centerpt.Y), cy, 2);
        // The size found may differ from the generated one by up to four pixels.
        EXPECT_NEAR(static_cast<double>(f.width), truth.width, 4);
        EXPECT_NEAR(static_cast<double>(f.height), truth.height, 4);
        EXPECT_FALSE(doc().Splits.back().filename.isEmpty());
    }
    // A click on a stamp framed already selects its frame and adds nothing.
    enterAddMode();
    const QPoint again = toView(kLefts[0] + truth.cx, kTop + truth.cy);
    // A click on the first copy's centre, which the first loop pass framed already.
    tilvane::testing::Drag(view(), {again, again + QPoint(1, 1)});
    EXPECT_EQ(doc().Splits.size(), 2u);
    EXPECT_EQ(doc().selected, 0);
    EXPECT_EQ(statusLine()->text(), QStringLiteral("This stamp has a frame already."));
    EXPECT_TRUE(view()->inAddMode());
    // Add mode stayed on after that click; the active-mode button is what switches it off.
    window->findChild<QToolButton*>(QStringLiteral("addStampActiveButton"))->click();
    EXPECT_FALSE(view()->inAddMode());

    // The selecting click pushed no command: one undo takes the count from two frames to one.
    EXPECT_EQ(window->undoStack().undoText(), QStringLiteral("Add stamp"));
    window->undoStack().undo();
    EXPECT_EQ(doc().Splits.size(), 1u);
    window->undoStack().redo();
    EXPECT_EQ(doc().Splits.size(), 2u);
}

TEST_F(ClickToFrame, AClickOnEmptyPaperSaysSoAndStaysInAddMode) {
    enterAddMode();
    // A point away from both copies, on bare paper.
    const QPoint empty = toView(1350, 700);
    tilvane::testing::Drag(view(), {empty, empty + QPoint(1, 0)});
    EXPECT_TRUE(doc().Splits.empty());
    EXPECT_TRUE(view()->inAddMode());
    ASSERT_NE(statusLine(), nullptr);
    EXPECT_TRUE(statusLine()->isVisible());
    EXPECT_EQ(statusLine()->text(), QStringLiteral("No stamp found here: draw its rectangle."));
    EXPECT_EQ(window->undoStack().count(), 0);

    // Add mode is still on: a diagonal drawn now becomes a split, upright as drawn.
    const QPoint from = toView(1000, 100), to = toView(1300, 450);
    // Pressed, moved 20 view pixels, then released at `to`: a drag long enough to draw a rectangle
    // rather than count as a click.
    tilvane::testing::Drag(view(), {from, from + QPoint(20, 20), to});
    ASSERT_EQ(doc().Splits.size(), 1u);
    EXPECT_EQ(doc().Splits[0].rotangle, 0);
    // The 300 page-pixel width may be off by two view pixels of rounding, turned into page pixels
    // by dividing by rx, plus one.
    EXPECT_NEAR(static_cast<double>(doc().Splits[0].width), 300, 2 / view()->rx() + 1);
}

TEST_F(ClickToFrame, TheLoupeFollowsACornerDragAndGoesWithTheRelease) {
    enterAddMode();
    const QPoint from = toView(200, 200), to = toView(550, 600);
    tilvane::testing::Drag(view(), {from, from + QPoint(20, 20), to});
    ASSERT_EQ(doc().Splits.size(), 1u);
    const core::StampFrame& f = doc().Splits[0];
    // The bottom-right corner of the upright frame drawn above: its centre plus half its width and
    // height.
    const QPoint corner = toView(static_cast<double>(f.centerpt.X + f.width / 2),
                                 static_cast<double>(f.centerpt.Y + f.height / 2));

    QTest::mousePress(view(), Qt::LeftButton, Qt::NoModifier, corner);
    EXPECT_TRUE(view()->loupeRect().isEmpty()); // not before the pointer moves
    // Built by hand so the move carries the left button as held in `buttons` while `button` is
    // NoButton, as a move during a real drag does.
    QMouseEvent move(QEvent::MouseMove, corner + QPoint(6, 6),
                     view()->mapToGlobal(corner + QPoint(6, 6)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view(), &move);
    const QRect loupe = view()->loupeRect();
    EXPECT_FALSE(loupe.isEmpty());
    // The bottom-right corner pulled outwards: the loupe lies further down and to the right.
    EXPECT_GT(loupe.center().x(), corner.x());
    EXPECT_GT(loupe.center().y(), corner.y());
    // Releasing the button removes the loupe.
    QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, corner + QPoint(6, 6));
    EXPECT_TRUE(view()->loupeRect().isEmpty());
}
