// A stamp's description is typed after the key on the selected stamp, in its popup, and is
// undoable; the selected frame's true size stands in the page's status line, also while it is
// dragged.
#include "output/StampMeasure.h"
#include "tests/support/MouseDrag.h"
#include "tests/support/QtApp.h"
#include "tests/support/ShownWindow.h"
#include "tests/support/TempHome.h"
#include "tests/support/pagegen/ScenarioPages.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/pageview/PageView.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/progress/ProgressWindow.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QUndoStack>

#include <cmath>

using namespace tilvane;

namespace {

// Drives the real main window: each test loads a generated one-stamp page, clicks the detected
// frame to select it, then checks the status line, the preview panel's info popup and the undo
// stack against the first frame. SetUp builds the page and asserts that detection found a frame,
// and TearDown clears every frame's changed flag before closing. toView maps page pixels to view
// pixels, and statusText reads the status label only while it is shown. kPaper goes to the stamp
// generator and also fills the blank page.
constexpr detect::RGB32 kPaper{245, 240, 230};
constexpr int kDpi = 150;

class StampDescription : public ::testing::Test {
  protected:
    void SetUp() override {
        tilvane::testing::EnsureQtApp();
        home.skipFirstRunHelp();
        ASSERT_TRUE(tilvane::testing::ShowMainWindow(window, progressWindow));
        window->activateWindow();
        stamp = pagegen::GenerateSingleStampPage(kDpi, 0, kPaper, 3);
        // The stamp's pixels are copied in at offset (100, 100) on a 900 by 700 page of paper
        // colour, so the stamp sits away from the page's corner with paper around it.
        detect::Bitmap24 page(900, 700, kPaper);
        for (int y = 0; y < stamp.bitmap.height(); ++y)
            for (int x = 0; x < stamp.bitmap.width(); ++x)
                page.setPixel(100 + x, 100 + y, stamp.bitmap.pixel(x, y));
        window->acceptScannedPage(std::move(page), kDpi);
        // A short event-loop wait lets queued events run before checking that at least one frame
        // was found.
        QTest::qWait(20);
        ASSERT_FALSE(doc().Splits.empty());
    }
    void TearDown() override {
        for (core::StampFrame& f : doc().Splits)
            f.changed = false; // closing the window must not ask
        window->close();
    }

    core::PageDocument& doc() { return window->workspace().doc; }
    ui::PageView* view() const { return window->pageView(); }
    // Multiplies both coordinates by the view's rx and rounds each to the nearest integer, adding
    // no offset; for example with rx 0.5 the page point (300, 220) becomes (150, 110).
    QPoint toView(long double x, long double y) const {
        const long double rx = view()->rx();
        return {static_cast<int>(std::nearbyint(x * rx)), static_cast<int>(std::nearbyint(y * rx))};
    }
    // Yields an empty string when the label is absent or hidden, so a comparison fails with a
    // readable value instead of dereferencing null.
    QString statusText() const {
        const auto* line = window->findChild<QLabel*>(QStringLiteral("statusLine"));
        return line && line->isVisible() ? line->text() : QString();
    }

    tilvane::testing::TempHome home;
    std::unique_ptr<ui::MainWindow> window;
    std::unique_ptr<ui::ProgressWindow> progressWindow;
    pagegen::ScenarioPage stamp;
};

} // namespace

TEST_F(StampDescription, TheKeyOpensThePopupFieldAndTheTextIsKeptUndoably) {
    const core::StampFrame& f = doc().Splits[0];
    // A drag that starts and ends on the same point acts as a click on the frame's centre, which
    // must select frame 0.
    const QPoint centre = toView(f.centerpt.X, f.centerpt.Y);
    tilvane::testing::Drag(view(), {centre, centre});
    ASSERT_EQ(doc().selected, 0);
    const QString size = output::StampSizeText(doc().Splits[0], doc().PageDPI);
    EXPECT_TRUE(size.endsWith(QStringLiteral(" mm")));
    // Frames are numbered from one in the status line, so frame 0 shows as Stamp 1 followed by
    // StampSizeText's result.
    EXPECT_EQ(statusText(), QStringLiteral("Stamp 1: ") + size);

    QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier);
    ui::PreviewPanel* panel = window->previewPanel();
    // qWaitFor polls until the popup shows, so the popup may appear after the key event returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->infoPopup()->isVisible(); }));
    QLineEdit* edit = panel->descriptionEdit();
    // The keyboard goes to the field (the window's focus, which the offscreen platform never
    // makes active).
    ASSERT_EQ(window->focusWidget(), edit);
    const QLabel* sizeLabel = panel->infoPopup()->findChild<QLabel*>(QStringLiteral("sizeLabel"));
    ASSERT_NE(sizeLabel, nullptr);
    EXPECT_EQ(sizeLabel->text(), size);
    QTest::keyClicks(edit, QStringLiteral("SG 12, \"red\""));
    // Return stores the text verbatim, quotes and comma included, as one undo command named
    // Description, and also hides the popup.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(doc().Splits[0].description, QStringLiteral("SG 12, \"red\""));
    EXPECT_EQ(window->undoStack().undoText(), QStringLiteral("Description"));
    EXPECT_FALSE(panel->infoPopup()->isVisible()) << "Enter puts the popup away";

    // Undo restores the empty description the detected frame started with; redo reapplies the
    // typed text.
    window->undoStack().undo();
    EXPECT_EQ(doc().Splits[0].description, QString());
    window->undoStack().redo();
    EXPECT_EQ(doc().Splits[0].description, QStringLiteral("SG 12, \"red\""));
}

TEST_F(StampDescription, TheStatusLineFollowsADraggedEdgeInMillimetres) {
    // A copy, because Splits[0] is read again after the drag and is expected to differ.
    const core::StampFrame before = doc().Splits[0];
    const QPoint centre = toView(before.centerpt.X, before.centerpt.Y);
    tilvane::testing::Drag(view(), {centre, centre});
    ASSERT_EQ(doc().selected, 0);
    // The right edge, dragged 60 page pixels (10.2 mm at 150 DPI) outwards.
    const long double right = before.centerpt.X + before.width / 2;
    const QPoint edge = toView(right, before.centerpt.Y);
    const QPoint to = toView(right + 60, before.centerpt.Y);
    QTest::mousePress(view(), Qt::LeftButton, Qt::NoModifier, edge);
    // Move events are built by hand so each carries the held left button in its buttons mask,
    // stopping once at the midpoint and once at the target.
    for (const QPoint& p : {(edge + to) / 2, to}) {
        QMouseEvent move(QEvent::MouseMove, p, view()->mapToGlobal(p), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view(), &move);
    }
    // Read before the release, so it holds what the status line shows mid-drag.
    const QString during = statusText();
    QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, to);
    // More than 40 rather than exactly 60 page pixels leaves room for rounding through the view
    // mapping.
    EXPECT_GT(doc().Splits[0].width, before.width + 40);
    // The mid-drag text must already match the frame's size after release and differ from its size
    // before the drag.
    EXPECT_EQ(during, QStringLiteral("Stamp 1: ") +
                          output::StampSizeText(doc().Splits[0], doc().PageDPI));
    EXPECT_NE(during, QStringLiteral("Stamp 1: ") + output::StampSizeText(before, doc().PageDPI));
}
