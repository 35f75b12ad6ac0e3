/*
 * Drives a modal dialog from a 10 ms timer that keeps ticking inside the dialog's own loop. Each
 * tick tests only the front step, and runs and drops that step when its condition holds. If the
 * deadline passes with no progress, it fails the test once and rejects the dialog.
 */
#include "ModalScript.h"

#include <gtest/gtest.h>

namespace tilvane::testing {

ModalScript::ModalScript(QDialog* dialog, int deadlineMs)
    : dialog_(dialog), deadlineMs_(deadlineMs) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start();
    sinceStep_.start();
}

ModalScript& ModalScript::when(const QString& name, std::function<bool()> condition,
                               std::function<void()> action) {
    steps_.push_back(Step{name, std::move(condition), std::move(action)});
    return *this;
}

void ModalScript::tick() {
    if (steps_.empty() || !stuckAt_.isEmpty())
        return;
    if (steps_.front().condition()) {
        // The step is dropped before its action runs, so a loop that the action opens cannot run
        // this step again.
        Step step = std::move(steps_.front());
        steps_.pop_front();
        sinceStep_.restart();
        if (step.action)
            step.action();
        return;
    }
    if (sinceStep_.elapsed() > deadlineMs_) {
        stuckAt_ = steps_.front().name;
        ADD_FAILURE() << "the dialog's script waited " << deadlineMs_ << " ms for \""
                      << stuckAt_.toStdString() << "\"; the dialog is closed";
        if (dialog_ && dialog_->isVisible())
            dialog_->done(QDialog::Rejected);
    }
}

} // namespace tilvane::testing
