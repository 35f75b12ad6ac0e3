// Editing of splits: what the page view's mouse editing asks of the window, and the split
// menu's commands.
#include "MainWindow.h"

#include "output/FrameAtPoint.h"
#include "output/FrameChecks.h"
#include "output/Naming.h"
#include "output/Splitter.h"
#include "ui/BusyCursor.h"
#include "ui/commands/MainMenus.h"
#include "ui/finetune/FineTuneDialog.h"
#include "ui/finetune/FineTuneGeometry.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/StatusLine.h"
#include "ui/pageview/PageView.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/zoom/ZoomWindow.h"

#include <QAction>
#include <QMenu>
#include <QScreen>
#include <QSplitter>

#include <functional>
#include <optional>

namespace tilvane::ui {

// The progress display is opened and closed around a single re-extraction of one frame, with no
// anti-aliasing.
void MainWindow::extractWithProgress(int frame, const QString& text) {
    host_->progressInit();
    host_->progressSet(0, text);
    output::Split(ws_, *host_, frame, output::AntiAlias::aaNone, true);
    host_->progressDone();
}

// An edit that changed nothing only refreshes the view. A change sets LayoutChanged, clears the
// frame's check mark and extracts the stamp again, and only then records the undo step.
void MainWindow::splitEditFinished(int frame, bool changed) {
    validateControls();
    if (changed) {
        ws_.doc.LayoutChanged = true;
        clearCheckMark(frame);
        extractWithProgress(frame, QStringLiteral("Processing..."));
        recordEdit(QStringLiteral("Change stamp"));
    }
    drawGui();
    drawPreview();
    validateControls();
}

void MainWindow::splitDrawn(const detect::SplitShape& shape) {
    addSplit(shape, QStringLiteral("New stamp added"));
}

// Returns true only when a new frame was added. The busy cursor is shown just while the frame is
// searched for.
bool MainWindow::frameAtRequested(const detect::PointF& at) {
    std::optional<detect::SplitShape> shape;
    {
        BusyCursor busy;
        shape = output::FrameAtPoint(ws_.doc, at);
    }
    if (!shape) {
        statusLine_->showMessage(QStringLiteral("No stamp found here: draw its rectangle."));
        return false;
    }
    // A click on a stamp that has its frame already selects that frame instead of doubling it.
    for (int i = 0; i < static_cast<int>(ws_.doc.Splits.size()); ++i) {
        // A found shape that overlaps an existing frame by 0.5 IoU or more counts as that frame.
        // For example, two equal frames shifted by a third of their width overlap by 2/3 of one
        // frame against a union of 4/3, giving exactly 0.5.
        if (output::OutlineIoU(ws_.doc.Splits[static_cast<std::size_t>(i)], *shape) >= 0.5L) {
            ws_.doc.selected = i;
            splitClicked(i);
            validateControls();
            statusLine_->showMessage(QStringLiteral("This stamp has a frame already."));
            return false;
        }
    }
    statusLine_->clearMessage();
    addSplit(*shape, QStringLiteral("New stamp framed where it was clicked"));
    return true;
}

// Copies the shape's centre, size and angle into a new frame, sets it up, selects it, marks it
// manual, draws it and records one undo step.
void MainWindow::addSplit(const detect::SplitShape& shape, const QString& logText) {
    core::PageDocument& doc = ws_.doc;
    commitFileNameEdit();
    beginEdit();
    doc.Splits.emplace_back();
    const int index = static_cast<int>(doc.Splits.size()) - 1;
    core::StampFrame& frame = doc.Splits[index];
    frame.centerpt = shape.centerpt;
    frame.width = shape.width;
    frame.height = shape.height;
    frame.rotangle = shape.rotangle;
    host_->progressInit();
    output::InitSplit(ws_, index);
    // The corners are derived from the centre, size and angle, and the frame is then brought back
    // into line from those corners, so both descriptions agree.
    detect::UpdateCorners(doc.Splits[index]);
    detect::UpdateFromCorners(doc.Splits[index]);
    doc.selected = index;
    doc.Splits[index].method = core::kMethodManual;
    doc.LayoutChanged = true;
    host_->progressDone();
    drawGui();
    output::DrawSplits(ws_, *host_, false, index);
    host_->progressDone();
    log(logText);
    recordEdit(QStringLiteral("Add stamp"));
    drawPreview();
    drawGui();
    validateControls();
}

void MainWindow::splitClicked(int frame) {
    previewPanel_->scrollToSplit(frame);
    drawGui();
    previewPanel_->drawPreview();
}

// The frame is not used; a right press only redraws both panels.
void MainWindow::splitRightPressed(int frame) {
    (void)frame;
    drawGui();
    drawPreview();
}

void MainWindow::fineTuneRequested() {
    openFineTune();
}

// Gathers the page-view scale, panel offsets, window origin, screen area and dialog size, and lets
// FineTunePosition place the dialog beside the selected frame.
void MainWindow::openFineTune() {
    const core::PageDocument& doc = ws_.doc;
    if (!doc.SelectionValid())
        return;
    // Beside the split's top-right corner as the page view shows it.
    FineTunePlacement p;
    p.topRight = doc.Splits[doc.selected].rotpts[1];
    p.rx = pageView_->rx();
    p.lowerPanelLeft = splitter_->parentWidget()->mapTo(this, QPoint(0, 0)).x();
    p.pagePanelTop = pageArea_->mapTo(this, QPoint(0, 0)).y();
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    p.clientOrigin = {origin.x(), origin.y()};
    const QRect screenArea = screen()->availableGeometry();
    p.screenLeft = screenArea.left();
    p.screenTop = screenArea.top();
    p.screenWidth = screenArea.width();
    p.screenHeight = screenArea.height();
    // The whole dialog, its frame included, stays on the screen; the frame is known once
    // the dialog has its window.
    fineTuneDialog_->winId();
    p.dialogWidth = fineTuneDialog_->frameGeometry().width();
    p.dialogHeight = fineTuneDialog_->frameGeometry().height();
    const IntPoint at = FineTunePosition(p);
    fineTuneDialog_->showFineTune(doc.selected, at.X, at.Y);
}

void MainWindow::fineTuneEditStarted() {
    commitFileNameEdit();
    beginEdit();
}

void MainWindow::applyFineTune(int frame, const QString& undoText) {
    // As after a mouse edit: the stamp again at preview size (its name checked anew), the
    // change recorded, both panels and the controls brought up to date.
    clearCheckMark(frame);
    output::Split(ws_, *host_, frame, output::AntiAlias::aaNone, true);
    recordEdit(undoText);
    drawGui();
    drawPreview();
    validateControls();
}

// Only a selected frame can be zoomed; zoomInto checks the index again anyway.
void MainWindow::onZoomTriggered() {
    if (ws_.doc.selected < 0)
        return;
    zoomInto(ws_.doc.selected, output::AntiAlias::aaNone);
}

void MainWindow::zoomInto(int i, output::AntiAlias antiAlias) {
    core::PageDocument& doc = ws_.doc;
    if (i < 0 || i >= static_cast<int>(doc.Splits.size()))
        return;
    bool extracted = false;
    {
        BusyCursor busy;
        // The last argument is false here, whereas edits pass true.
        extracted = output::Split(ws_, *host_, i, antiAlias, false);
    }
    drawPreview();
    // A split that cannot be extracted (no area) has nothing to show.
    if (!extracted || i >= static_cast<int>(doc.StampBitmaps.size()) || !doc.StampBitmaps[i])
        return;
    zoomWindow_->assignStamp(*doc.StampBitmaps[i]);
    zoomWindow_->showZoomed(i);
}

// The split menu opens only while pageMenuAttached_ is set.
void MainWindow::splitMenuRequested(const QPoint& globalPos) {
    if (!pageMenuAttached_)
        return;
    menus_->splitMenu->popup(globalPos);
}

// Before the menu opens, the ratio entries show the stored percentage, and Mark as checked is
// enabled only for a selected frame with a check reason. The turn and flip entries follow the
// selected frame, and all are unchecked when nothing is selected.
void MainWindow::onSplitMenuAboutToShow() {
    validateControls();
    const core::PageDocument& doc = ws_.doc;
    MainMenus& m = *menus_;
    const int ratio = ws_.settings.ShrinkExpandRatio;
    m.ratio2Action->setChecked(ratio == 2);
    m.ratio5Action->setChecked(ratio == 5);
    m.ratio10Action->setChecked(ratio == 10);
    m.ratio15Action->setChecked(ratio == 15);
    m.markCheckedAction->setEnabled(doc.SelectionValid() &&
                                    doc.Splits[doc.selected].check != core::CheckReason::None);
    if (!doc.SelectionValid()) {
        for (QAction* a : {m.flipHorizontalAction, m.flipVerticalAction, m.turnRightAction,
                           m.turnLeftAction, m.noRotationAction, m.turn180Action})
            a->setChecked(false);
        return;
    }
    const core::StampFrame& f = doc.Splits[doc.selected];
    m.flipHorizontalAction->setChecked(f.fliphorz);
    m.flipVerticalAction->setChecked(f.flipvert);
    m.turnRightAction->setChecked(f.rotate == core::Rotations::rotRight);
    m.turnLeftAction->setChecked(f.rotate == core::Rotations::rotLeft);
    m.noRotationAction->setChecked(f.rotate == core::Rotations::rotNone);
    m.turn180Action->setChecked(f.rotate == core::Rotations::rot180);
}

// This is the shared sequence for turns and flips: commit the name edit, open the undo step, apply
// the change, clear the check mark, redraw the marker, extract the stamp again and record the
// step.
void MainWindow::changeSelectedImage(const std::function<void(core::StampFrame&)>& change,
                                     const QString& undoText) {
    core::PageDocument& doc = ws_.doc;
    if (!doc.SelectionValid())
        return;
    commitFileNameEdit();
    beginEdit();
    change(doc.Splits[doc.selected]);
    clearCheckMark(doc.selected);
    host_->progressInit();
    host_->progressSet(0, QStringLiteral("Processing..."));
    drawGui(); // the marker shows the new turn or flips at once
    output::Split(ws_, *host_, doc.selected, output::AntiAlias::aaNone, true);
    host_->progressDone();
    recordEdit(undoText);
    drawPreview();
}

void MainWindow::setQuarterTurn(core::Rotations turn, bool clearFlips) {
    changeSelectedImage(
        [turn, clearFlips](core::StampFrame& f) {
            f.rotate = turn;
            if (clearFlips)
                f.fliphorz = f.flipvert = false;
        },
        QStringLiteral("Turn stamp"));
}

void MainWindow::toggleFlip(bool horizontal) {
    changeSelectedImage(
        [horizontal](core::StampFrame& f) {
            if (horizontal)
                f.fliphorz = !f.fliphorz;
            else
                f.flipvert = !f.flipvert;
        },
        QStringLiteral("Flip stamp"));
}

// The ratio is only stored; it takes effect at the next shrink or expand.
void MainWindow::setShrinkExpandRatio(int ratio) {
    ws_.settings.ShrinkExpandRatio = ratio;
}

void MainWindow::shrinkOrExpand(bool expand) {
    core::PageDocument& doc = ws_.doc;
    if (!doc.SelectionValid())
        return;
    commitFileNameEdit();
    beginEdit();
    clearCheckMark(doc.selected);
    core::StampFrame& f = doc.Splits[doc.selected];
    // The ratio is a percentage: divided as a fraction, never as whole numbers.
    const long double factor = static_cast<long double>(ws_.settings.ShrinkExpandRatio) / 100;
    if (expand) {
        // With a ratio of 10, the factor is 0.1: a width of 200 expands to 220, and shrinking
        // divides 220 by 1.1 back to 200. A shrink therefore exactly undoes an expand.
        f.width = (factor + 1) * f.width;
        f.height = (factor + 1) * f.height;
    } else {
        f.width = f.width / (1 + factor);
        f.height = f.height / (1 + factor);
    }
    host_->progressInit();
    host_->progressSet(0, expand ? QStringLiteral("Expanding stamp...")
                                 : QStringLiteral("Shrinking stamp..."));
    // Only the corners are recomputed from the new size before the selected frame is redrawn.
    detect::UpdateCorners(f);
    output::DrawSplits(ws_, *host_, false, doc.selected);
    host_->progressDone();
    recordEdit(expand ? QStringLiteral("Expand stamp") : QStringLiteral("Shrink stamp"));
    drawPreview();
    drawGui();
}

void MainWindow::onDuplicateTriggered() {
    core::PageDocument& doc = ws_.doc;
    if (!doc.SelectionValid())
        return;
    commitFileNameEdit();
    beginEdit();
    const core::StampFrame copy = doc.Splits[doc.selected];
    doc.Splits.push_back(copy);
    const int index = static_cast<int>(doc.Splits.size()) - 1;
    core::StampFrame& f = doc.Splits[index];
    // The copy moves by a fifteenth of the page: on a 3000 by 4500 page, that is 200 right and 300
    // down.
    f.centerpt.X += static_cast<long double>(doc.PageWidth) / 15;
    f.centerpt.Y += static_cast<long double>(doc.PageHeight) / 15;
    doc.selected = index;
    clearCheckMark(index); // the copy is the user's own frame
    detect::UpdateCorners(f);
    // The copy gets its own name so the two frames do not share one.
    output::RenameSplitUnique(ws_, index);
    host_->progressInit();
    host_->progressSet(0, QStringLiteral("Duplicating split"));
    output::DrawSplits(ws_, *host_, false, index);
    host_->progressDone();
    recordEdit(QStringLiteral("Duplicate stamp"));
    drawGui();
    drawPreview();
}

// Asks before deleting, and opens the undo step only after the user confirms. Afterwards nothing
// is selected and the layout is marked as changed.
void MainWindow::deleteSelectedSplit() {
    core::PageDocument& doc = ws_.doc;
    // A stale index (past the end) is treated like no selection.
    if (!doc.SelectionValid())
        return;
    commitFileNameEdit();
    if (!host_->confirm(QStringLiteral("Are you sure you want to delete the selected stamp?")))
        return;
    beginEdit();
    doc.DeleteSplit(doc.selected);
    log(QStringLiteral("Stamp deleted"));
    doc.selected = -1;
    drawPreview();
    drawGui();
    doc.LayoutChanged = true;
    recordEdit(QStringLiteral("Delete stamp"));
    validateControls();
}

} // namespace tilvane::ui
