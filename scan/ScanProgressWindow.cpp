/*
 * Shows a frameless tool window with a caption, a bar and a Cancel button, styled and placed by
 * the program's shared progress-look helpers. start resets the bar, enables Cancel and shows the
 * window. setProgress then follows the scan with a percent, or a busy bar when the end is unknown.
 * Cancel or Escape disables the button, shows "Cancelling..." and emits cancelRequested, and the
 * window stays until its owner hides it.
 */
#include "ScanProgressWindow.h"

#include "ui/progress/ProgressLook.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace tilvane::scan {

ScanProgressWindow::ScanProgressWindow(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Tool), progressLabel_(new QLabel(this)),
      progressBar_(new QProgressBar(this)),
      cancelButton_(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("scanProgressWindow"));
    QFrame* shape = ui::ApplyProgressLook(*this);
    // The outline lies over the whole window; clicks go through it to Cancel.
    shape->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Lowered beneath the caption, bar and button so it does not cover them.
    shape->lower();
    ui::PlaceProgressCaption(*progressLabel_, 340);
    ui::PlaceProgressBar(*progressBar_, 340);

    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setGeometry(372, 28, 100, 40);
    cancelButton_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #2B579A; color: #F0E7E0; border: 2px solid #F0E7E0;"
        " font-weight: bold; font-size: 17px; }"
        "QPushButton:hover { background: #3E6DB5; }"
        "QPushButton:pressed { background: #DD542A; }"
        "QPushButton:disabled { color: #8D9FBD; border-color: #8D9FBD; }"));
    connect(cancelButton_, &QPushButton::clicked, this, &ScanProgressWindow::onCancelClicked);
}

void ScanProgressWindow::start(const QString& text) {
    progressLabel_->setText(text);
    // Restores a fixed range, since an earlier setProgress with a negative percent leaves the bar
    // in busy mode.
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    cancelButton_->setEnabled(true);
    ui::CentreProgressWindow(*this);
    show();
    raise();
}

void ScanProgressWindow::setProgress(int percent, const QString& text) {
    if (!text.isEmpty())
        progressLabel_->setText(text);
    if (percent >= 0) {
        progressBar_->setRange(0, 100);
        // Values above 100 are capped.
        progressBar_->setValue(std::min(percent, 100));
    } else {
        progressBar_->setRange(0, 0); // busy: the end is not known
    }
}

void ScanProgressWindow::onCancelClicked() {
    // The disabled button guards against repeats, so a second click or Escape emits nothing and
    // cancelRequested fires once for each start.
    if (!cancelButton_->isEnabled())
        return;
    cancelButton_->setEnabled(false);
    progressLabel_->setText(QStringLiteral("Cancelling..."));
    emit cancelRequested();
}

void ScanProgressWindow::reject() {
    // Escape cancels the scan; the window itself stays until the scan has ended.
    onCancelClicked();
}

} // namespace tilvane::scan
