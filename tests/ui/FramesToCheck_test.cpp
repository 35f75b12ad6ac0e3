// Frames that need a look, in the real window: marked after detection, counted in the label,
// reached with N, explained in the info popup and cleared by an edit or "Mark as checked".
#include "tests/support/MouseDrag.h"
#include "tests/support/QtApp.h"
#include "tests/support/ShownWindow.h"
#include "tests/support/TempHome.h"
#include "tests/support/pagegen/ScenarioPages.h"
#include "ui/commands/MainMenus.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/pageview/PageView.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/progress/ProgressWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

using namespace tilvane;

namespace {

constexpr detect::RGB32 kPaper{250, 250, 250};

/// A 1500 x 800 page at 150 DPI with three copies of a generated perforated stamp: two whole,
/// the third cut by the right edge of the page.
detect::Bitmap24 PageWithAStampOnTheEdge() {
    const pagegen::ScenarioPage stamp = pagegen::GenerateSingleStampPage(150, 0, kPaper, 7);
    detect::Bitmap24 page(1500, 800, kPaper);
    const int side = stamp.bitmap.width();
    for (const int left : {100, 600, 1250}) {
        for (int y = 0; y < stamp.bitmap.height(); ++y)
            for (int x = 0; x < side && left + x < page.width(); ++x)
                page.setPixel(left + x, 150 + y, stamp.bitmap.pixel(x, y));
    }
    return page;
}

class FramesToCheck : public ::testing::Test {
  protected:
    void SetUp() override {
        tilvane::testing::EnsureQtApp();
        home.skipFirstRunHelp();
        ASSERT_TRUE(tilvane::testing::ShowMainWindow(window, progressWindow));
        window->acceptScannedPage(PageWithAStampOnTheEdge(), 150);
        QTest::qWait(20);
    }
    void TearDown() override {
        window->commitFileNameEdit(); // a name being typed would be committed at closing
        for (core::StampFrame& f : doc().Splits)
            f.changed = false; // closing the window must not ask
        window->close();
    }

    core::PageDocument& doc() { return window->workspace().doc; }
    ui::PreviewPanel* panel() const { return window->previewPanel(); }
    QString countText() const {
        return window->findChild<QLabel*>(QStringLiteral("stampCountLabel"))->text();
    }
    int marked() const {
        const auto& splits = window->workspace().doc.Splits;
        const auto it = std::find_if(splits.begin(), splits.end(), [](const auto& f) {
            return f.check != core::CheckReason::None;
        });
        return it == splits.end() ? -1 : static_cast<int>(it - splits.begin());
    }
    void releaseKey(Qt::Key key) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget()
                                                      : static_cast<QWidget*>(window.get());
        QTest::keyClick(target, key);
    }
    QPoint toView(long double x, long double y) const {
        const long double rx = window->pageView()->rx();
        return {static_cast<int>(std::nearbyint(x * rx)), static_cast<int>(std::nearbyint(y * rx))};
    }

    tilvane::testing::TempHome home;
    std::unique_ptr<ui::MainWindow> window;
    std::unique_ptr<ui::ProgressWindow> progressWindow;
};

} // namespace

TEST_F(FramesToCheck, TheFrameOnTheEdgeIsCountedReachedWithNAndExplained) {
    ASSERT_EQ(doc().Splits.size(), 3u);
    EXPECT_EQ(countText(), QStringLiteral("count: 3 (1 to check)"));
    const int edge = marked();
    ASSERT_GE(edge, 0);
    EXPECT_EQ(doc().Splits[edge].check, core::CheckReason::PageEdge);
    EXPECT_GT(doc().Splits[edge].centerpt.X, 1300);

    // From any other stamp, N goes to it; from it, N stays on it (the only one).
    doc().selected = (edge + 1) % 3;
    window->pageView()->setFocus();
    releaseKey(Qt::Key_N);
    EXPECT_EQ(doc().selected, edge);
    releaseKey(Qt::Key_N);
    EXPECT_EQ(doc().selected, edge);

    // The popup over its preview says why.
    const QPoint onStamp = panel()->cellRects()[edge].topLeft() + QPoint(40, 80);
    QCursor::setPos(panel()->stampsCanvas()->mapToGlobal(onStamp));
    QTest::mouseMove(panel()->stampsCanvas(), onStamp);
    const QLabel* check = panel()->infoPopup()->findChild<QLabel*>(QStringLiteral("checkLabel"));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->text(), QStringLiteral("Check: touches the page edge"));
    EXPECT_FALSE(check->isHidden());
}

TEST_F(FramesToCheck, MarkAsCheckedAndAnEditClearTheMarkAndAnUndoBringsItBack) {
    const int edge = marked();
    ASSERT_GE(edge, 0);
    doc().selected = edge;
    window->drawGui();
    QAction* markChecked = window->menus().markCheckedAction;
    EXPECT_EQ(markChecked->text(), QStringLiteral("Mark as checked"));

    markChecked->trigger();
    EXPECT_EQ(doc().Splits[edge].check, core::CheckReason::None);
    EXPECT_EQ(countText(), QStringLiteral("count: 3"));
    window->undoStack().undo();
    EXPECT_EQ(doc().Splits[edge].check, core::CheckReason::PageEdge);
    EXPECT_EQ(countText(), QStringLiteral("count: 3 (1 to check)"));

    // A move of the frame is an edit: the mark goes with it, and comes back with the undo.
    const detect::PointF centre = doc().Splits[edge].centerpt;
    const QPoint from = toView(centre.X - 20, centre.Y);
    tilvane::testing::Drag(window->pageView(), {from, from + QPoint(-5, 0), from + QPoint(-10, 0)});
    EXPECT_LT(doc().Splits[edge].centerpt.X, centre.X);
    EXPECT_EQ(doc().Splits[edge].check, core::CheckReason::None);
    EXPECT_EQ(countText(), QStringLiteral("count: 3"));
    window->undoStack().undo();
    EXPECT_EQ(doc().Splits[edge].centerpt.X, centre.X);
    EXPECT_EQ(doc().Splits[edge].check, core::CheckReason::PageEdge);

    // Renaming is not an edit of the frame: the mark stays.
    QLineEdit* name = panel()->nameEdit(edge);
    ASSERT_NE(name, nullptr);
    name->setFocus();
    name->setText(QStringLiteral("renamed.jpg"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(doc().Splits[edge].filename, QStringLiteral("renamed.jpg"));
    EXPECT_EQ(doc().Splits[edge].check, core::CheckReason::PageEdge);
    // N typed into a name field is the field's letter, not a hotkey.
    doc().selected = (edge + 1) % 3;
    name->setFocus();
    QTest::keyClick(name, Qt::Key_N);
    EXPECT_EQ(doc().selected, (edge + 1) % 3);
}
