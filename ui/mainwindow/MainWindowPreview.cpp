// What the stamps panel asks of the window: selecting, renaming and turning stamps, the
// split menu and the zoom.
#include "MainWindow.h"

#include "output/Naming.h"
#include "output/Splitter.h"
#include "ui/commands/MainMenus.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/pageview/PageView.h"
#include "ui/preview/PreviewPanel.h"

#include <QMenu>

namespace tilvane::ui {

// Handles the stamps panel's requests by stamp index: each handler ignores an index outside
// doc.Splits, then selects, renames, turns or zooms into that stamp, or opens the split menu.
// Rename and turn run between beginEdit and recordEdit with a label. Turning also cuts the stamp
// again under a progress bar before redrawing.
void MainWindow::previewStampReleased(int i) {
    if (i < 0 || i >= static_cast<int>(ws_.doc.Splits.size()))
        return;
    ws_.doc.selected = i;
    drawGui();
    validateControls();
}

void MainWindow::previewNameCommitted(int i, const QString& typed) {
    if (i < 0 || i >= static_cast<int>(ws_.doc.Splits.size()))
        return;
    beginEdit();
    output::CommitSplitName(ws_, i, typed);
    recordEdit(QStringLiteral("Rename stamp"));
    validateControls();
}

void MainWindow::previewTurnStamp(int i, core::Rotations newTurn) {
    core::PageDocument& doc = ws_.doc;
    if (i < 0 || i >= static_cast<int>(doc.Splits.size()))
        return;
    commitFileNameEdit();
    beginEdit();
    doc.Splits[i].rotate = newTurn;
    clearCheckMark(i);
    host_->progressInit();
    host_->progressSet(0, QStringLiteral("Rotating stamp..."));
    // Only stamp i is cut again, at its new turn and without anti-aliasing.
    output::Split(ws_, *host_, i, output::AntiAlias::aaNone, true);
    host_->progressDone();
    recordEdit(QStringLiteral("Turn stamp"));
    drawGui();
    drawPreview();
}

void MainWindow::previewDoubleClicked(int i) {
    if (i < 0 || i >= static_cast<int>(ws_.doc.Splits.size()))
        return;
    zoomInto(i, output::AntiAlias::aaResample);
}

void MainWindow::previewMenuRequested(int i, const QPoint& globalPos) {
    // Right-clicking another stamp selects it first, so the menu acts on it; an index out of range
    // keeps the selection but still shows the menu.
    if (i >= 0 && i < static_cast<int>(ws_.doc.Splits.size()) && i != ws_.doc.selected) {
        ws_.doc.selected = i;
        drawGui();
        previewPanel_->drawPreview();
    }
    if (pageMenuAttached_)
        menus_->splitMenu->popup(globalPos);
}

bool MainWindow::previewInfoAllowed() const {
    // No info popup while progress is showing.
    return ws_.settings.InfoPopup && !host_->progressVisible();
}

} // namespace tilvane::ui
