// "Print stamps at true size...": the page's stamps on paper at 1:1 through the system's
// print dialog ("Print to file" gives a PDF).
#include "MainWindow.h"

#include "ui/BusyCursor.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/print/StampPrinting.h"

#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace tilvane::ui {

void MainWindow::onPrintTriggered() {
    commitFileNameEdit();
    if (ws_.doc.Splits.empty() || ws_.doc.PageWidth <= 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Tilvane stamps"));
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("printDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    BusyCursor busy;
    QString reason;
    if (!PrintStamps(ws_, *host_, printer, &reason)) {
        log(QStringLiteral("Printing failed: ") + reason);
        QMessageBox::warning(this, QStringLiteral("Print"),
                             QStringLiteral("The stamps could not be printed: ") + reason);
        return;
    }
    log(QStringLiteral("Stamps printed at true size"));
    // The full-size stamps made for the paper are previews again.
    drawPreview();
}

} // namespace tilvane::ui
