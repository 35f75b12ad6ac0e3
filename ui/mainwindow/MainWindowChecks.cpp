// Frames that need a look: walking through them with N, and clearing a mark by an edit or by
// "Mark as checked".
#include "MainWindow.h"

#include "output/FrameChecks.h"
#include "ui/preview/PreviewPanel.h"

namespace tilvane::ui {

void MainWindow::clearCheckMark(int i) {
    if (i >= 0 && i < static_cast<int>(ws_.doc.Splits.size()))
        ws_.doc.Splits[i].check = core::CheckReason::None;
}

void MainWindow::selectNextToCheck() {
    core::PageDocument& doc = ws_.doc;
    const int next = output::NextFrameToCheck(doc.Splits, doc.selected);
    if (next < 0)
        return;
    doc.selected = next;
    previewPanel_->scrollToSplit(next);
    drawGui();
    previewPanel_->drawPreview();
    validateControls();
}

void MainWindow::markSelectedChecked() {
    core::PageDocument& doc = ws_.doc;
    if (!doc.SelectionValid() || doc.Splits[doc.selected].check == core::CheckReason::None)
        return;
    commitFileNameEdit();
    beginEdit();
    clearCheckMark(doc.selected);
    recordEdit(QStringLiteral("Mark as checked"));
    drawGui();
    drawPreview();
}

} // namespace tilvane::ui
