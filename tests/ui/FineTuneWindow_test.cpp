// The fine-tune dialog and the zoom window opened from the real main window with real events.
#include "output/Naming.h"
#include "output/Splitter.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/QtApp.h"
#include "tests/support/TempHome.h"
#include "ui/commands/MainMenus.h"
#include "ui/commands/SplitHistory.h"
#include "ui/finetune/FineTuneDialog.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/pageview/PageView.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/progress/ProgressWindow.h"
#include "ui/zoom/ZoomWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <cmath>

using namespace tilvane;
using tilvane::testing::ModalSteps;

namespace {

constexpr detect::RGB32 kPaper{200, 220, 240}; // B, G, R
constexpr detect::RGB32 kRed{0, 0, 255};
const QColor kPaperColour(240, 220, 200);

/// A shown main window with a plain 2000 x 1000 page, a red 4 x 4 block at (1230, 330), and
/// two splits: 0 centred at (500, 500), 600 x 400; 1 centred at (1400, 500), 400 x 400,
/// selected. Expert mode is on (the split menu shows fine-tune and zoom).
class FineTuneWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        tilvane::testing::EnsureQtApp();
        window = std::make_unique<ui::MainWindow>(QStringList{QStringLiteral("tilvane")});
        progressWindow = std::make_unique<ui::ProgressWindow>(window.get());
        window->attachProgressWindow(progressWindow.get());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        core::Workspace& ws = window->workspace();
        ws.settings.AutoSplit = false;
        ws.settings.ExpertMode = true;
        detect::Bitmap24 page(2000, 1000, kPaper);
        for (int y = 330; y < 334; ++y)
            for (int x = 1230; x < 1234; ++x)
                page.setPixel(x, y, kRed);
        window->acceptScannedPage(std::move(page), 300);
        ws.settings.AutoSplit = true;
        setSplit(0, 500, 500, 600, 400, 0);
        setSplit(1, 1400, 500, 400, 400, 0);
        ws.doc.selected = 1;
        settle();
        view = window->pageView();
    }
    void TearDown() override {
        for (core::StampFrame& f : doc().Splits)
            f.changed = false; // closing the window must not ask
        window->close();
    }

    /// Lays split `i` (added when missing) and extracts it; nothing counts as changed.
    void setSplit(int i, long double cx, long double cy, long double w, long double h,
                  long double angle) {
        core::Workspace& ws = window->workspace();
        if (i >= static_cast<int>(ws.doc.Splits.size())) {
            ws.doc.Splits.emplace_back();
            output::InitSplit(ws, i);
        }
        core::StampFrame& f = ws.doc.Splits[i];
        f.centerpt = {cx, cy};
        f.width = w;
        f.height = h;
        f.rotangle = angle;
        detect::UpdateCorners(f);
        output::Split(ws, window->host(), i, output::AntiAlias::aaNone, true);
    }
    void settle() {
        core::Workspace& ws = window->workspace();
        ws.doc.LayoutChanged = false;
        for (core::StampFrame& f : ws.doc.Splits)
            f.changed = false;
        window->drawGui();
        window->drawPreview();
        window->validateControls();
    }

    /// Ctrl+Z typed on the page view, as after a click on the page: the key goes through the
    /// window system to the window's focus.
    void undoByKey() {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        view->setFocus();
        QTest::keyClick(window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    }

    core::PageDocument& doc() { return window->workspace().doc; }
    ui::FineTuneDialog& fineTune() { return *window->fineTuneDialog(); }
    ui::ZoomWindow& zoom() { return *window->zoomWindow(); }
    QPoint toView(long double x, long double y) const {
        return {static_cast<int>(std::nearbyint(x * view->rx())),
                static_cast<int>(std::nearbyint(y * view->rx()))};
    }
    static QColor pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }
    /// The colour of a button's face, away from its caption.
    static QColor faceOf(QWidget* w) { return w->grab().toImage().pixelColor(4, 4); }

    tilvane::testing::TempHome home;
    std::unique_ptr<ui::MainWindow> window;
    std::unique_ptr<ui::ProgressWindow> progressWindow;
    ui::PageView* view = nullptr;
};

} // namespace

TEST_F(FineTuneWindow, ADoubleClickOpensTheDialogWithoutChangingASplitTurned30Degrees) {
    setSplit(1, 1400, 500, 400, 400, 30);
    settle();
    const core::StampFrame before = doc().Splits[1];
    ui::FineTuneDialog& dialog = fineTune();
    ModalSteps steps(dialog, [&] {
        EXPECT_EQ(dialog.tunedSplit(), 1);
        EXPECT_EQ(dialog.angleSpin()->value(), 30.0);
        EXPECT_TRUE(ui::SameRecord(doc().Splits[1], before));
        EXPECT_FALSE(doc().LayoutChanged);
        EXPECT_EQ(window->undoStack().count(), 0);
        // The dialog lies on the screen, right of the split's top-right corner.
        const QRect screen = dialog.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(dialog.frameGeometry())) << dialog.x() << "," << dialog.y();
        EXPECT_GT(dialog.x(), window->mapToGlobal(QPoint(0, 0)).x());
        // Changing the increment is no change of the split either.
        QTest::keyClick(dialog.clipSpin(), Qt::Key_Up);
        EXPECT_EQ(dialog.clipSpin()->value(), 3);
        EXPECT_TRUE(ui::SameRecord(doc().Splits[1], before));
        // Escape closes on its release, wherever the focus is.
        QTest::keyPress(dialog.angleSpin(), Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyRelease(dialog.angleSpin(), Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    });
    const QPoint p = toView(1400, 500);
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, p);
    ASSERT_TRUE(steps.ran());
    EXPECT_TRUE(ui::SameRecord(doc().Splits[1], before));
    EXPECT_FALSE(doc().LayoutChanged);
    EXPECT_EQ(window->undoStack().count(), 0);

    // The user's own change of the angle is written, and undone by Ctrl+Z.
    ModalSteps turn(dialog, [&] {
        QTest::keyClick(dialog.angleSpin(), Qt::Key_Down);
        EXPECT_NEAR(static_cast<double>(doc().Splits[1].rotangle), 29.9, 1e-9);
        EXPECT_TRUE(doc().LayoutChanged);
        QTest::keyRelease(dialog.angleSpin(), Qt::Key_Escape);
    });
    window->menus().fineTuneAction->trigger();
    ASSERT_TRUE(turn.ran());
    EXPECT_EQ(window->undoStack().count(), 1);
    undoByKey();
    EXPECT_TRUE(ui::SameRecord(doc().Splits[1], before));
    EXPECT_FALSE(doc().LayoutChanged);
}

TEST_F(FineTuneWindow, NudgeExtendAndShrinkChangeTheSplitAndAreUndoneByCtrlZ) {
    const core::StampFrame before = doc().Splits[1];
    ui::FineTuneDialog& dialog = fineTune();
    ModalSteps steps(dialog, [&] {
        ASSERT_EQ(dialog.clipSpin()->value(), 2);
        // The top-left corner (1200, 300) sits at (96, 96) of its view; the red block 30
        // pixels right and down of it.
        EXPECT_EQ(pixel(dialog.cornerView(0), 126, 126), QColor(Qt::red));
        EXPECT_EQ(pixel(dialog.cornerView(0), 124, 126), kPaperColour);
        EXPECT_EQ(pixel(dialog.cornerView(0), 96, 96), kPaperColour);

        QTest::mouseClick(dialog.rightButton(), Qt::LeftButton);
        const core::StampFrame& f = doc().Splits[1];
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(f.rotpts[k].X, before.rotpts[k].X + 2) << k;
            EXPECT_EQ(f.rotpts[k].Y, before.rotpts[k].Y) << k;
        }
        EXPECT_EQ(f.centerpt.X, before.centerpt.X + 2);
        EXPECT_TRUE(doc().LayoutChanged);
        EXPECT_TRUE(f.changed); // extracted again
        EXPECT_EQ(pixel(dialog.cornerView(0), 124, 126), QColor(Qt::red));
        EXPECT_EQ(pixel(dialog.cornerView(0), 128, 126), kPaperColour);

        QTest::mouseClick(dialog.extendButton(), Qt::LeftButton);
        EXPECT_EQ(doc().Splits[1].width, before.width + 2);
        EXPECT_EQ(doc().Splits[1].height, before.height + 2);
        QTest::mouseClick(dialog.shrinkButton(), Qt::LeftButton);
        EXPECT_EQ(doc().Splits[1].width, before.width);
        EXPECT_EQ(doc().Splits[1].height, before.height);
        QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
    });
    window->menus().fineTuneAction->trigger();
    ASSERT_TRUE(steps.ran());
    EXPECT_FALSE(fineTune().isVisible());
    EXPECT_EQ(window->undoStack().count(), 3);
    for (int i = 0; i < 3; ++i)
        undoByKey();
    EXPECT_TRUE(ui::SameRecord(doc().Splits[1], before));
    EXPECT_FALSE(doc().LayoutChanged);
}

TEST_F(FineTuneWindow, CornerViewsAtThePageBorderAndTheClosePanel) {
    // Split 0 in the page's top-left corner: its top-left corner at (10, 10), bottom-right at
    // (110, 90).
    setSplit(0, 60, 50, 100, 80, 0);
    doc().selected = 0;
    settle();
    ui::FineTuneDialog& dialog = fineTune();
    ModalSteps steps(dialog, [&] {
        const QImage& topLeft = dialog.cornerView(0);
        EXPECT_EQ(pixel(topLeft, 40, 40), QColor(Qt::white)); // left of and above the page
        EXPECT_EQ(pixel(topLeft, 150, 40), QColor(Qt::white));
        EXPECT_EQ(pixel(topLeft, 150, 150), kPaperColour);
        EXPECT_EQ(pixel(topLeft, 96, 96), kPaperColour); // the corner itself, inside the ring
        const QImage& bottomRight = dialog.cornerView(3);
        EXPECT_EQ(pixel(bottomRight, 96, 2), QColor(Qt::white)); // row -4 of the page
        EXPECT_EQ(pixel(bottomRight, 96, 8), kPaperColour);
        // The ring about the corner: black with a white line inside it.
        bool black = false, white = false;
        for (int x = 102; x <= 110; ++x) {
            black = black || pixel(bottomRight, x, 96) == QColor(Qt::black);
            white = white || pixel(bottomRight, x, 96) == QColor(Qt::white);
        }
        EXPECT_TRUE(black);
        EXPECT_TRUE(white);

        // A shrink that would leave no height is not taken.
        dialog.clipSpin()->setValue(10);
        for (int i = 0; i < 8; ++i)
            QTest::mouseClick(dialog.shrinkButton(), Qt::LeftButton);
        EXPECT_EQ(doc().Splits[0].height, 10);
        EXPECT_EQ(doc().Splits[0].width, 30);

        QWidget* close = dialog.closeButton();
        EXPECT_EQ(faceOf(close), QColor(0x2B, 0x57, 0x9A));
        QTest::mousePress(close, Qt::LeftButton);
        EXPECT_EQ(faceOf(close), QColor(0xDD, 0x54, 0x2A));
        EXPECT_TRUE(dialog.isVisible());
        QTest::mouseRelease(close, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    window->menus().fineTuneAction->trigger();
    ASSERT_TRUE(steps.ran());
}

TEST_F(FineTuneWindow, TheZoomWindowShowsTheFullStampInEachMode) {
    ui::ZoomWindow& z = zoom();
    ModalSteps steps(z, [&] {
        EXPECT_EQ(z.zoomedSplit(), 1);
        EXPECT_TRUE(z.windowState() & Qt::WindowMaximized);
        // The stamp was extracted at full size for the window.
        ASSERT_TRUE(doc().StampBitmaps[1]);
        EXPECT_EQ(doc().StampBitmaps[1]->width(), 400);
        EXPECT_EQ(doc().StampBitmaps[1]->height(), 400);
        QSize client = z.scrollArea()->viewport()->size();
        EXPECT_TRUE(z.fitHeightButton()->isChecked());
        EXPECT_EQ(z.imageLabel()->size(),
                  QSize(client.height() - 20, client.height() - 20)); // a square stamp

        QTest::mouseClick(z.fitWidthButton(), Qt::LeftButton);
        EXPECT_TRUE(z.fitWidthButton()->isChecked());
        EXPECT_FALSE(z.fitHeightButton()->isChecked());
        EXPECT_EQ(z.imageLabel()->size(), QSize(client.width() - 20, client.width() - 20));

        QTest::keyClick(z.percentSpin(), Qt::Key_Up);
        EXPECT_EQ(z.percentButton()->text(), QStringLiteral("55%"));
        EXPECT_TRUE(z.fitWidthButton()->isChecked()); // the mode stays until its button is pressed
        QTest::mouseClick(z.percentButton(), Qt::LeftButton);
        EXPECT_FALSE(z.fitWidthButton()->isChecked());
        EXPECT_EQ(z.imageLabel()->size(), QSize(220, 220));
        QTest::mouseClick(z.actualSizeButton(), Qt::LeftButton);
        EXPECT_EQ(z.imageLabel()->size(), QSize(400, 400));
        EXPECT_FALSE(z.percentButton()->isChecked());
        QTest::mouseClick(z.findChild<QPushButton*>(QStringLiteral("topCloseButton")),
                          Qt::LeftButton);
    });
    window->menus().zoomAction->trigger();
    ASSERT_TRUE(steps.ran());
    EXPECT_FALSE(z.isVisible());

    // A double click on a stamp of the stamps panel opens the window for that stamp, fitted
    // to the height again.
    ui::PreviewPanel* panel = window->previewPanel();
    const QPoint onStamp0 = panel->cellRects()[0].topLeft() + QPoint(60, 100);
    ModalSteps again(z, [&] {
        EXPECT_EQ(z.zoomedSplit(), 0);
        EXPECT_TRUE(z.fitHeightButton()->isChecked());
        EXPECT_EQ(doc().StampBitmaps[0]->width(), 600);
        EXPECT_EQ(doc().StampBitmaps[0]->height(), 400);
        QTest::mouseClick(z.findChild<QPushButton*>(QStringLiteral("bottomCloseButton")),
                          Qt::LeftButton);
    });
    QTest::mouseDClick(panel->stampsCanvas(), Qt::LeftButton, Qt::NoModifier, onStamp0);
    QTest::mouseRelease(panel->stampsCanvas(), Qt::LeftButton, Qt::NoModifier, onStamp0);
    ASSERT_TRUE(again.ran());
    EXPECT_FALSE(z.isVisible());
}
