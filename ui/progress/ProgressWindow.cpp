#include "ProgressWindow.h"

#include "ui/progress/ProgressLook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QWindow>

namespace tilvane::ui {

ProgressWindow::ProgressWindow(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus),
      progressLabel_(new QLabel(this)), progressBar_(new QProgressBar(this)) {
    setObjectName(QStringLiteral("progressWindow"));
    setModal(false);
    // Showing progress never takes the keyboard from the window the user types in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    ApplyProgressLook(*this);
    PlaceProgressCaption(*progressLabel_, 453);
    PlaceProgressBar(*progressBar_, 455);

    hideTimer_.setSingleShot(true);
    hideTimer_.setTimerType(Qt::PreciseTimer); // never hide before the 300 ms are up
    hideTimer_.setInterval(300);
    connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
}

void ProgressWindow::init() {
    hideTimer_.stop();
    progressLabel_->clear();
    progressBar_->setMaximum(100);
    progressBar_->setValue(0);
    CentreProgressWindow(*this);
    show();
    raise();
    waitUntilExposed();
    repaint();
}

void ProgressWindow::waitUntilExposed() {
    // A window can only be drawn once the window system has mapped it, which takes a trip
    // through the event loop that the busy caller does not give. Wait for that here, a
    // bounded time, without taking user input or hand-overs in the meantime.
    QWindow* window = windowHandle();
    if (!window)
        return;
    QElapsedTimer waited;
    waited.start();
    while (!window->isExposed() && waited.elapsed() < kExposeWaitMs)
        QCoreApplication::processEvents(
            QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers, 10);
}

void ProgressWindow::setProgress(int percent, const QString& text) {
    if (!text.isEmpty())
        progressLabel_->setText(text);
    if (percent >= 0)
        progressBar_->setValue(qMin(percent, progressBar_->maximum()));
    // The caller keeps the event loop busy: paint now, not when it next runs.
    if (isVisible() && !(windowHandle() && windowHandle()->isExposed()))
        waitUntilExposed();
    repaint();
}

void ProgressWindow::done() {
    // The last state stays readable for 300 ms; the hide is timed so the user-interface
    // thread is free meanwhile.
    hideTimer_.start();
}

bool ProgressWindow::isClosing() const {
    return hideTimer_.isActive();
}

} // namespace tilvane::ui
