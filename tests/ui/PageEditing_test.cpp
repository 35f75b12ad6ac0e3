// Mouse editing on the real page view of the main window, with real mouse and key events.
#include "output/Naming.h"
#include "output/Splitter.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/MouseDrag.h"
#include "tests/support/QtApp.h"
#include "tests/support/ShownWindow.h"
#include "tests/support/SamplePages.h"
#include "tests/support/TempHome.h"
#include "ui/AppCursors.h"
#include "ui/commands/MainMenus.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/pageview/PageView.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/progress/ProgressWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <functional>

#include <cmath>

using namespace tilvane;
using tilvane::testing::MessageBoxAnswerer;

namespace {

/// A shown main window with a plain 2000 x 1000 page and two splits laid by hand:
/// split 0 centred at (500, 500), 600 x 400; split 1 centred at (1400, 500), 400 x 400,
/// selected.
class EditingWindow : public ::testing::Test {
  protected:
    // The order matters here: the application and a home with first-run help skipped come before
    // the window is shown. AutoSplit is off only while the blank page is taken in, so it arrives
    // with no splits and the two laid by hand are the only ones; every test that expects two
    // splits depends on this.
    void SetUp() override {
        tilvane::testing::EnsureQtApp();
        home.skipFirstRunHelp();
        ASSERT_TRUE(tilvane::testing::ShowMainWindow(window, progressWindow));
        core::Workspace& ws = window->workspace();
        ws.settings.AutoSplit = false;
        window->acceptScannedPage(detect::Bitmap24(2000, 1000, detect::RGB32{200, 220, 240}), 300);
        ws.settings.AutoSplit = true;
        // Split 1 spans x 1200..1600 and y 300..700, so the tests use (1200, 300) as its top-left
        // corner, (1600, 500) as its right edge and (1400, 700) as its bottom edge.
        addSplit(500, 500, 600, 400);
        addSplit(1400, 500, 400, 400);
        ws.doc.selected = 1;
        output::DrawSplits(ws, window->host(), false, -1);
        // The layout flag is cleared after the splits are drawn, so a test can tell a real edit
        // from setup by seeing this flag turn true.
        ws.doc.LayoutChanged = false;
        for (core::StampFrame& f : ws.doc.Splits)
            f.changed = false; // closing the window must not ask
        // The controls are validated after the selection is set, so buttons and actions that
        // depend on a selection (such as the delete button) start out matching split 1.
        window->drawGui();
        window->validateControls();
        view = window->pageView();
        QTest::qWait(20);
    }
    void TearDown() override {
        // The tests mark splits changed again (through drags, and directly in the Ctrl+S test), so
        // the flags are cleared once more just before the window closes.
        for (core::StampFrame& f : doc().Splits)
            f.changed = false;
        window->close();
    }

    // InitSplit fills the new frame's other fields, and then its centre and size are overwritten.
    // UpdateCorners has to run last so that rotpts follow the new centre and size. For (1400, 500,
    // 400, 400), rotpts[0].X becomes 1200, which is the centre minus half the width.
    void addSplit(long double cx, long double cy, long double w, long double h) {
        core::Workspace& ws = window->workspace();
        ws.doc.Splits.emplace_back();
        const int i = static_cast<int>(ws.doc.Splits.size()) - 1;
        output::InitSplit(ws, i);
        core::StampFrame& f = ws.doc.Splits[i];
        f.centerpt = {cx, cy};
        f.width = w;
        f.height = h;
        detect::UpdateCorners(f);
    }

    core::PageDocument& doc() { return window->workspace().doc; }
    // Page coordinates are scaled to view pixels by the one factor rx on both axes and rounded to
    // the nearest pixel. With an rx of 0.5, (1400, 500) becomes (700, 250).
    QPoint toView(long double x, long double y) const {
        return {static_cast<int>(std::nearbyint(x * view->rx())),
                static_cast<int>(std::nearbyint(y * view->rx()))};
    }
    void drag(const QList<QPoint>& points) { tilvane::testing::Drag(view, points); }
    // Tests read the page-size label to see whether the " (CHANGED)" marker has been appended.
    QString dims() const {
        return window->findChild<QLabel*>(QStringLiteral("pageSizeLabel"))->text();
    }

    tilvane::testing::TempHome home;
    // The fixture owns the window and its progress window, while view is a plain pointer into the
    // window, taken in SetUp.
    std::unique_ptr<ui::MainWindow> window;
    std::unique_ptr<ui::ProgressWindow> progressWindow;
    ui::PageView* view = nullptr;
};

} // namespace

TEST_F(EditingWindow, DraggingTheSelectedSplitMovesItAndReextractsItOnRelease) {
    const QPoint start = toView(1400, 500);
    // The total offset is (20, 10) view pixels, which is 20/rx and 10/rx in page units. With an rx
    // of 0.5, the centre moves to (1440, 520).
    drag({start, start + QPoint(5, 0), start + QPoint(12, 7), start + QPoint(20, 10)});
    const core::StampFrame& f = doc().Splits[1];
    EXPECT_NEAR(static_cast<double>(f.centerpt.X), 1400 + 20 / static_cast<double>(view->rx()),
                1e-6);
    EXPECT_NEAR(static_cast<double>(f.centerpt.Y), 500 + 10 / static_cast<double>(view->rx()),
                1e-6);
    // The corners must move with the centre: rotpts[0] stays half of the 400 width to the left of
    // it.
    EXPECT_NEAR(static_cast<double>(f.rotpts[0].X), static_cast<double>(f.centerpt.X) - 200, 1e-6);
    EXPECT_TRUE(f.changed); // extracted again
    EXPECT_TRUE(doc().LayoutChanged);
    EXPECT_TRUE(dims().endsWith(QStringLiteral(" (CHANGED)")));
    // Once the release arrives, the view's mouse action goes back to none with no frame, so a
    // later move cannot carry on the drag.
    EXPECT_EQ(view->mouseAction().funct, ui::MouseActionKind::asfNone);
    EXPECT_EQ(view->mouseAction().frame, -1);

    // A press inside the other split neither moves it nor starts anything; the click selects.
    const core::StampFrame before = doc().Splits[0];
    // Split 0 is not selected, so a press on it grabs nothing and the drag leaves its centre where
    // it was.
    drag({toView(500, 500), toView(520, 520)});
    EXPECT_EQ(doc().Splits[0].centerpt.X, before.centerpt.X);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, toView(500, 500));
    EXPECT_EQ(doc().selected, 0);
}

TEST_F(EditingWindow, AMoveReleasedWhereItWasPressedChangesNothing) {
    // The drag returns to its press point, so the net movement is zero and no change flag may be
    // set.
    drag({toView(1400, 500), toView(1400, 500) + QPoint(6, 0), toView(1400, 500)});
    EXPECT_FALSE(doc().LayoutChanged);
    EXPECT_FALSE(doc().Splits[1].changed);
    EXPECT_FALSE(dims().contains(QStringLiteral("CHANGED")));
}

TEST_F(EditingWindow, CornerDragKeepsTheOppositeCornerAndTheMinimumSize) {
    const detect::PointF fixed = doc().Splits[1].rotpts[3];
    const QPoint corner = toView(1200, 300);
    // Dragging 400 view pixels down and right carries the grabbed top-left corner past the
    // opposite corner. The split must stop at the size the test expects, 200 x 200, while
    // rotpts[3] stays fixed.
    drag({corner, corner + QPoint(10, 10), corner + QPoint(400, 400)});
    const core::StampFrame& f = doc().Splits[1];
    EXPECT_NEAR(static_cast<double>(f.rotpts[3].X), static_cast<double>(fixed.X), 1e-6);
    EXPECT_NEAR(static_cast<double>(f.rotpts[3].Y), static_cast<double>(fixed.Y), 1e-6);
    EXPECT_NEAR(static_cast<double>(f.width), 200, 1e-6);
    EXPECT_NEAR(static_cast<double>(f.height), 200, 1e-6);
    EXPECT_TRUE(doc().LayoutChanged);
}

TEST_F(EditingWindow, TheCursorShowsWhatAPressWouldGrab) {
    struct Case {
        long double x, y;
        Qt::CursorShape shape;
    } cases[] = {
        {1400, 500, Qt::SizeAllCursor},   {1200, 300, Qt::SizeFDiagCursor},
        {1600, 300, Qt::SizeBDiagCursor}, {1600, 500, Qt::SplitHCursor},
        {1400, 700, Qt::SplitVCursor},    {500, 500, Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        QTest::mouseMove(view, toView(c.x, c.y));
        EXPECT_EQ(view->cursor().shape(), c.shape) << static_cast<double>(c.x);
    }
    // The ring just outside a corner gets the application's rotation cursor.
    const long double ring = 18 / view->rx();
    QTest::mouseMove(view, toView(1200 - ring / std::sqrt(2.0L), 300 - ring / std::sqrt(2.0L)));
    EXPECT_EQ(view->cursor().shape(), Qt::BitmapCursor);
    // A bitmap cursor is identified as the application's rotate cursor by comparing pixmap cache
    // keys.
    EXPECT_EQ(view->cursor().pixmap().cacheKey(), ui::AppCursors::rotate().pixmap().cacheKey());
}

TEST_F(EditingWindow, AddStampDrawsOneSplitFromAPressedDiagonal) {
    auto* add = window->findChild<QToolButton*>(QStringLiteral("addStampButton"));
    auto* active = window->findChild<QToolButton*>(QStringLiteral("addStampActiveButton"));
    // A release with no press before it adds nothing.
    QTest::mouseClick(add, Qt::LeftButton);
    // Clicking the add button swaps it for the active variant.
    EXPECT_TRUE(active->isVisible());
    EXPECT_FALSE(add->isVisible());
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_EQ(doc().Splits.size(), 2u);

    // The diagonal runs from (30, 30) to (90, 110) in view pixels. Its midpoint is at x 60, it is
    // 60 wide and 80 high, and rrx converts each of these to page units.
    drag({QPoint(30, 30), QPoint(60, 50), QPoint(90, 110)});
    ASSERT_EQ(doc().Splits.size(), 3u);
    const core::StampFrame& f = doc().Splits[2];
    EXPECT_EQ(doc().selected, 2);
    EXPECT_EQ(f.method, core::kMethodManual);
    EXPECT_NEAR(static_cast<double>(f.centerpt.X), 60 * static_cast<double>(view->rrx()), 1e-6);
    EXPECT_NEAR(static_cast<double>(f.width),
                std::max(50.0, 60.0) * static_cast<double>(view->rrx()), 1e-6);
    EXPECT_NEAR(static_cast<double>(f.height), 80 * static_cast<double>(view->rrx()), 1e-6);
    // The new split must get a file name that neither existing split uses.
    EXPECT_NE(f.filename, doc().Splits[0].filename);
    EXPECT_NE(f.filename, doc().Splits[1].filename);
    EXPECT_TRUE(doc().LayoutChanged);
    EXPECT_TRUE(window->activityLog()->toPlainText().contains(QStringLiteral("] New stamp added")));
    // One split per press of the button.
    EXPECT_TRUE(add->isVisible());
    EXPECT_FALSE(view->inAddMode());

    // F2 (on release) enters add mode and leaves it again.
    QTest::keyRelease(window.get(), Qt::Key_F2);
    EXPECT_TRUE(view->inAddMode());
    // Insert (on release) leaves the add mode that F2 entered.
    QTest::keyRelease(window.get(), Qt::Key_Insert);
    EXPECT_FALSE(view->inAddMode());
}

TEST_F(EditingWindow, DeleteAsksAndKeepsTheArraysInStep) {
    MessageBoxAnswerer boxes;
    const QString keptName = doc().Splits[0].filename;
    boxes.answers = {QMessageBox::No};
    // The No answer keeps both splits, and exactly one confirmation text is recorded.
    QTest::keyRelease(window.get(), Qt::Key_Delete);
    EXPECT_EQ(doc().Splits.size(), 2u);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts.front(),
              QStringLiteral("Are you sure you want to delete the selected stamp?"));

    // DELETE typed in the base-name box deletes nothing.
    auto* baseName = window->findChild<QLineEdit*>(QStringLiteral("baseNameEdit"));
    baseName->setFocus();
    // While the line edit has the focus, the release stays there and opens no box.
    QTest::keyRelease(baseName, Qt::Key_Delete);
    EXPECT_EQ(boxes.texts.size(), 1);
    view->setFocus();

    boxes.answers = {QMessageBox::Yes};
    // The Yes answer removes selected split 1. Split 0 must survive with its file name, and the
    // preview and bitmap arrays must not keep an entry for the removed split.
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("deleteStampButton")),
                      Qt::LeftButton);
    ASSERT_EQ(doc().Splits.size(), 1u);
    EXPECT_EQ(doc().Splits[0].filename, keptName);
    EXPECT_LE(doc().PreviewImages.size(), 1u);
    EXPECT_LE(doc().StampBitmaps.size(), 1u);
    EXPECT_EQ(doc().selected, -1);
    EXPECT_TRUE(doc().LayoutChanged);
    EXPECT_TRUE(window->activityLog()->toPlainText().contains(QStringLiteral("] Stamp deleted")));
    EXPECT_TRUE(window->findChild<QToolButton*>(QStringLiteral("deleteStampButton"))->isHidden());
    // With no selection DELETE asks nothing.
    QTest::keyRelease(window.get(), Qt::Key_Delete);
    // The count is two: the No box and the Yes box. With nothing selected, the last DELETE adds no
    // third box.
    EXPECT_EQ(boxes.texts.size(), 2);
}

TEST_F(EditingWindow, AHotkeyActsOnceWhereverTheFocusIsWhenItsBoxCloses) {
    // The hotkeys act on release, and a release the page view leaves alone climbs on to the
    // window. A box opened by the hotkey may leave the keyboard nowhere or on a parent when it
    // closes; the climbing release must not act again.
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"DELETE answered No", Qt::Key_Delete, Qt::NoModifier},
        {"F3 cancelled", Qt::Key_F3, Qt::NoModifier},
        {"F4 cancelled", Qt::Key_F4, Qt::NoModifier},
        {"Ctrl+S answered No", Qt::Key_S, Qt::ControlModifier},
    };
    // Two stamps of one name: Save all asks first whether to save anyway.
    QTemporaryDir out;
    // The output folder needs its trailing separator.
    window->workspace().settings.OutputFolder = out.path() + QLatin1Char('/');
    doc().Splits[1].filename = doc().Splits[0].filename;
    enum class FocusAfter { Nowhere, OnTheWindow };
    for (FocusAfter after : {FocusAfter::Nowhere, FocusAfter::OnTheWindow}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Each case reselects split 1 and revalidates, so DELETE and the other hotkeys have a
            // split to act on.
            doc().selected = 1;
            window->validateControls();
            view->setFocus();
            // Every dialog the hotkey opens is answered here. A single-shot hook on finished first
            // moves the focus the way the outer loop chooses. Then a box is answered No if it has
            // a No button, and any other dialog is rejected.
            tilvane::testing::ModalAnswerer<QDialog> dialogs([&](QDialog& dialog) {
                // As a window manager may leave it when the box has gone: no active window
                // for a moment, or the keyboard on the window itself.
                QObject::connect(
                    &dialog, &QDialog::finished, window.get(),
                    [&] {
                        if (after == FocusAfter::Nowhere)
                            QApplication::setActiveWindow(nullptr);
                        else
                            window->setFocus();
                    },
                    Qt::SingleShotConnection);
                if (auto* box = qobject_cast<QMessageBox*>(&dialog);
                    box && box->button(QMessageBox::No))
                    box->button(QMessageBox::No)->click();
                else
                    dialog.reject();
            });
            // The press and release go to the view, so the release the view does not consume
            // travels on to the window.
            QTest::keyPress(view, c.key, c.modifiers);
            QTest::keyRelease(view, c.key, c.modifiers);
            // The wait gives a repeated action time to happen before the counts are checked.
            QTest::qWait(100);
            // Exactly one dialog was shown, both splits remain, and nothing was written to the
            // folder.
            EXPECT_EQ(dialogs.dialogs(), 1);
            EXPECT_EQ(doc().Splits.size(), 2u);
            EXPECT_TRUE(QDir(out.path()).isEmpty());
            // The window is activated again before the next case, so each case starts with the
            // same active window.
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }
    }
}

TEST_F(EditingWindow, TheSplitMenuOpensOnlyOverTheSelectedSplitOrWithNoSelection) {
    QMenu* menu = window->menus().splitMenu;
    // A synthetic context-menu event is sent to the view. The menu's visibility is read, and the
    // menu is hidden so that the next call starts closed.
    auto contextAt = [&](QPoint p) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, p, view->mapToGlobal(p));
        QApplication::sendEvent(view, &event);
        const bool shown = menu->isVisible();
        menu->hide();
        return shown;
    };
    EXPECT_FALSE(contextAt(toView(500, 500)));  // inside another split
    EXPECT_FALSE(contextAt(toView(1000, 900))); // on the bare page
    EXPECT_TRUE(contextAt(toView(1400, 500)));  // inside the selected split
    EXPECT_TRUE(contextAt(toView(1600, 500)));  // on its edge
    // With no selection, the menu opens over the bare page, but Delete is disabled.
    doc().selected = -1;
    window->validateControls();
    EXPECT_TRUE(contextAt(toView(1000, 900)));
    EXPECT_FALSE(window->menus().deleteAction->isEnabled());
}

TEST_F(EditingWindow, AMoveWithoutTheButtonEndsADragWhoseReleaseWasLost) {
    const QPoint start = toView(1400, 500);
    // The press lands on the centre of selected split 1, which starts a move.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, start);
    QMouseEvent held(QEvent::MouseMove, start + QPoint(15, 0), view->mapToGlobal(start),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // A move with the left button still held drags the split 15 view pixels.
    QApplication::sendEvent(view, &held);
    // The release went to a box that opened meanwhile; the next move has no button.
    QMouseEvent free(QEvent::MouseMove, start + QPoint(40, 0), view->mapToGlobal(start),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // A move with no button held ends the drag. The move still counts as a layout change.
    QApplication::sendEvent(view, &free);
    EXPECT_EQ(view->mouseAction().funct, ui::MouseActionKind::asfNone);
    EXPECT_TRUE(doc().LayoutChanged);
    const long double moved = doc().Splits[1].centerpt.X;
    QMouseEvent later(QEvent::MouseMove, start + QPoint(80, 0), view->mapToGlobal(start),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // After the drag has ended, a further buttonless move must leave the split where it was.
    QApplication::sendEvent(view, &later);
    EXPECT_EQ(doc().Splits[1].centerpt.X, moved);
}

TEST_F(EditingWindow, UndoAndRedoGiveBackEverySplitListExactly) {
    MessageBoxAnswerer boxes;
    ui::MainMenus& m = window->menus();
    // A snapshot records the split list, the selection and the layout flag, which undo and redo
    // must restore together.
    auto snapshot = [&] {
        return ui::SplitSnapshot{doc().Splits, doc().selected, doc().LayoutChanged};
    };
    std::vector<ui::SplitSnapshot> states{snapshot()};
    // Each step applies one edit and records the state after it, so states[i] is the state after
    // edit i.
    auto step = [&](const std::function<void()>& edit) {
        edit();
        states.push_back(snapshot());
    };
    window->workspace().settings.ExpertMode = true;
    // Controls are revalidated after the expert setting changes, so the actions reflect it.
    window->validateControls();
    step([&] { drag({toView(1400, 500), toView(1400, 500) + QPoint(12, 9)}); });
    // This press starts 12 and 9 view pixels inside the top-left corner's position from before the
    // first drag.
    step([&] { drag({toView(1200, 300) + QPoint(12, 9), toView(1200, 300) + QPoint(30, 30)}); });
    step([&] { m.turnRightAction->trigger(); });
    step([&] { m.flipHorizontalAction->trigger(); });
    step([&] { m.shrinkAction->trigger(); });
    step([&] { m.duplicateAction->trigger(); });
    step([&] {
        QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("addStampButton")),
                          Qt::LeftButton);
        drag({QPoint(20, 20), QPoint(80, 90)});
    });
    step([&] {
        boxes.answers = {QMessageBox::Yes};
        QTest::keyRelease(window.get(), Qt::Key_Delete);
    });
    // Nine states: the starting one plus eight edits. Each must differ from the one before, or an
    // undo check would prove nothing.
    ASSERT_EQ(states.size(), 9u);
    for (std::size_t i = 1; i < states.size(); ++i)
        ASSERT_FALSE(ui::SameSnapshot(states[i - 1], states[i])) << "edit " << i << " did nothing";

    // The untouched split keeps its preview through an undo that does not concern it.
    const detect::Bitmap24* untouched = doc().PreviewImages[0].get();
    // Each Ctrl+Z must step back exactly one state, and it must keep the preview list the same
    // length as the split list.
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        QTest::keyRelease(window.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(ui::SameSnapshot(snapshot(), states[i - 1])) << "undo to " << i - 1;
        EXPECT_EQ(doc().PreviewImages.size(), doc().Splits.size());
    }
    EXPECT_EQ(doc().PreviewImages[0].get(), untouched);
    EXPECT_FALSE(m.undoAction->isEnabled());
    for (std::size_t i = 1; i < states.size(); ++i) {
        // Redo alternates between Ctrl+Shift+Z on odd steps and Ctrl+Y on even steps, so both
        // shortcuts are exercised.
        if (i % 2)
            QTest::keyRelease(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        else
            QTest::keyRelease(window.get(), Qt::Key_Y, Qt::ControlModifier);
        EXPECT_TRUE(ui::SameSnapshot(snapshot(), states[i])) << "redo to " << i;
    }
    EXPECT_FALSE(m.redoAction->isEnabled());
    EXPECT_TRUE(m.undoAction->isEnabled());

    // A new page starts a new history.
    for (core::StampFrame& f : doc().Splits)
        f.changed = false;
    window->openImageFile(tilvane::testing::SamplePage(2));
    EXPECT_FALSE(m.undoAction->isEnabled());
    EXPECT_EQ(window->undoStack().count(), 0);
}

TEST_F(EditingWindow, AnUndoAfterASaveLeavesTheChangedStampUnsaved) {
    MessageBoxAnswerer boxes;
    QTemporaryDir out;
    window->workspace().settings.OutputFolder = out.path() + QStringLiteral("/");
    // The selected split is moved 15 view pixels, and Ctrl+S then saves it. On failure, the boxes'
    // texts are printed.
    drag({toView(1400, 500), toView(1400, 500) + QPoint(15, 0)});
    QTest::keyRelease(window.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(doc().Splits[1].changed) << boxes.texts.join(QLatin1Char('|')).toStdString();
    // The undo puts back the earlier position, which differs from the file just written.
    QTest::keyRelease(window.get(), Qt::Key_Z, Qt::ControlModifier);
    // The file holds the moved stamp; the stamp now shown is not saved.
    EXPECT_TRUE(doc().Splits[1].changed);
    EXPECT_FALSE(doc().Splits[0].changed);
}

// Hotkeys act when the key is let go; a Ctrl+S whose Ctrl is let go first still saves.
TEST_F(EditingWindow, CtrlSSavesWhicheverKeyIsLetGoFirst) {
    MessageBoxAnswerer boxes;
    QTemporaryDir out;
    window->workspace().settings.OutputFolder = out.path() + QStringLiteral("/");
    // Ctrl is pressed first and also let go first. Each split must still be saved as one JPEG
    // file.
    QTest::keyPress(window.get(), Qt::Key_Control);
    QTest::keyPress(window.get(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyRelease(window.get(), Qt::Key_Control, Qt::ControlModifier);
    QTest::keyRelease(window.get(), Qt::Key_S);
    EXPECT_EQ(QDir(out.path()).entryList({QStringLiteral("*.jpg")}, QDir::Files).size(),
              static_cast<int>(doc().Splits.size()))
        << boxes.texts.join(QLatin1Char('|')).toStdString();

    // An S alone saves nothing.
    for (core::StampFrame& f : doc().Splits)
        f.changed = true;
    QTest::keyClick(window.get(), Qt::Key_S);
    EXPECT_TRUE(doc().Splits[0].changed);
}

TEST_F(EditingWindow, ANewPageLeavesTheKeyboardOnThePageNotInANameField) {
    // Typing in a stamp's name, then a new page arrives (as from the scanner): the keys F5,
    // Ctrl+S and DELETE must reach the window, which they do not from a name field.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->drawPreview();
    QTest::qWait(20);
    ASSERT_NE(window->previewPanel()->nameEdit(1), nullptr);
    // Clicking split 1's name field in the preview panel gives it the keyboard focus.
    QTest::mouseClick(window->previewPanel()->nameEdit(1), Qt::LeftButton);
    ASSERT_TRUE(window->previewPanel()->nameEdit(1)->hasFocus());
    // The flags are cleared so that opening the next page asks nothing.
    for (core::StampFrame& f : doc().Splits)
        f.changed = false;
    window->openImageFile(tilvane::testing::SamplePage(2));
    // The sample page must come with more than one split.
    ASSERT_GT(doc().Splits.size(), 1u);
    QTest::qWait(20);
    EXPECT_EQ(QApplication::focusWidget(), view);
}
