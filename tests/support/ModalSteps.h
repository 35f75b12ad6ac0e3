#pragma once

#include "tests/support/ModalAnswerer.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <utility>

namespace tilvane::testing {

/// Runs `steps` once from inside the modal loop of `dialog` as soon as it is shown modally
/// (polled, so it works however the dialog is opened; construct it before the call that
/// opens the dialog). The steps are a scripted session with checks along the way, so they
/// are not repeated; they should close the dialog, and when it is still open
/// kModalAnswerLimitMs after them the test fails and the dialog is rejected.
class ModalSteps {
  public:
    ModalSteps(QDialog& dialog, std::function<void()> steps, int limitMs = kModalAnswerLimitMs)
        : dialog_(&dialog), steps_(std::move(steps)), limitMs_(limitMs) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(10);
    }
    ModalSteps(const ModalSteps&) = delete;
    ModalSteps& operator=(const ModalSteps&) = delete;

    bool ran() const { return ran_; }

  private:
    void poll() {
        if (!dialog_) {
            timer_.stop();
            return;
        }
        if (!ran_) {
            const QWindow* window = dialog_->windowHandle();
            if (QApplication::activeModalWidget() != dialog_ || !dialog_->isVisible() || !window ||
                !window->isExposed())
                return;
            ran_ = true;
            // Closing by the steps is seen at once: the same dialog may be shown again
            // before this timer runs next.
            QObject::connect(dialog_, &QDialog::finished, &timer_, [this] { timer_.stop(); });
            steps_();
            if (!dialog_ || !dialog_->isVisible())
                timer_.stop();
            sinceSteps_.start();
            return;
        }
        if (!dialog_->isVisible()) {
            timer_.stop();
        } else if (sinceSteps_.elapsed() > limitMs_) {
            timer_.stop();
            modal_detail::GiveUp(*dialog_, limitMs_, "after its steps");
        }
    }

    QPointer<QDialog> dialog_;
    std::function<void()> steps_;
    int limitMs_;
    bool ran_ = false;
    QElapsedTimer sinceSteps_;
    QTimer timer_;
};

} // namespace tilvane::testing
