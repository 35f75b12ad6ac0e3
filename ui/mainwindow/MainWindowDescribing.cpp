// A stamp's description and its true size: typed in the popup or after the key on the
// selected stamp, kept with the split and undoable; the size follows the selected frame in
// the status line, also while it is dragged.
#include "MainWindow.h"

#include "output/StampMeasure.h"
#include "ui/mainwindow/StatusLine.h"
#include "ui/preview/PreviewPanel.h"

#include <QInputDialog>

namespace tilvane::ui {

void MainWindow::setStampDescription(int i, const QString& text) {
    core::PageDocument& doc = ws_.doc;
    if (i < 0 || i >= static_cast<int>(doc.Splits.size()))
        return;
    const QString description = text.trimmed().left(core::kMaxDescriptionLength);
    if (description == doc.Splits[i].description)
        return;
    beginEdit();
    doc.Splits[i].description = description;
    recordEdit(QStringLiteral("Description"));
    validateControls();
}

void MainWindow::previewDescriptionCommitted(int i, const QString& typed) {
    setStampDescription(i, typed);
}

void MainWindow::describeSelectedStamp() {
    const core::PageDocument& doc = ws_.doc;
    if (!doc.SelectionValid())
        return;
    const int i = doc.selected;
    previewPanel_->scrollToSplit(i);
    if (previewPanel_->editDescription(i))
        return;
    bool ok = false;
    const QString text = QInputDialog::getText(
        this, QStringLiteral("Description"),
        QStringLiteral("Description of %1:").arg(doc.Splits[i].filename), QLineEdit::Normal,
        doc.Splits[i].description, &ok);
    if (ok)
        setStampDescription(i, text);
}

void MainWindow::splitDragged(int frame) {
    const core::PageDocument& doc = ws_.doc;
    if (frame < 0 || frame >= static_cast<int>(doc.Splits.size()))
        return;
    statusLine_->setStandingText(
        QStringLiteral("Stamp %1: %2").arg(frame + 1).arg(
            output::StampSizeText(doc.Splits[frame], doc.PageDPI)));
}

void MainWindow::showSelectedSize() {
    if (!statusLine_)
        return;
    const core::PageDocument& doc = ws_.doc;
    if (!doc.SelectionValid() || doc.PageWidth <= 0) {
        statusLine_->setStandingText(QString());
        return;
    }
    splitDragged(doc.selected);
}

} // namespace tilvane::ui
