#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <concepts>
#include <functional>
#include <utility>

namespace tilvane::testing {

/// How long a dialog may stay open after a test helper first answered it (or ran its steps)
/// before the test fails and the dialog is rejected.
inline constexpr int kModalAnswerLimitMs = 5000;

namespace modal_detail {

inline QString Describe(const QDialog& dialog) {
    QString text =
        QStringLiteral("%1 \"%2\"")
            .arg(QString::fromLatin1(dialog.metaObject()->className()), dialog.windowTitle());
    if (const auto* box = qobject_cast<const QMessageBox*>(&dialog))
        text += QStringLiteral(" saying \"%1\"").arg(box->text());
    return text;
}

/// Fails the test naming the dialog and ends its loop, so that the test goes on.
inline void GiveUp(QDialog& dialog, int limitMs, const char* after) {
    ADD_FAILURE() << Describe(dialog).toStdString() << " was still open " << limitMs << " ms "
                  << after << "; it is rejected";
    dialog.reject();
}

} // namespace modal_detail

/// Answers every modal `Dialog` that shows while it lives, from inside the dialog's own loop
/// (polled every 10 ms from whatever event loop runs, so it works however the dialog is
/// opened). An answer may not take at the first go, as a dialog can still be settling when
/// it shows (focus arriving, a folder still being read), so it is given again every 50 ms for
/// as long as that dialog stays the active modal window. A dialog still open
/// kModalAnswerLimitMs after its first answer fails the test and is rejected instead of
/// hanging it.
///
/// `answer` is called as answer(Dialog&, int attempt) with attempt 1, 2, ... for the same
/// dialog (record what it shows at attempt 1), or as answer(Dialog&).
template <class Dialog = QDialog> class ModalAnswerer {
  public:
    template <class Answer>
    explicit ModalAnswerer(Answer answer, int limitMs = kModalAnswerLimitMs) : limitMs_(limitMs) {
        if constexpr (std::invocable<Answer&, Dialog&, int>)
            answer_ = std::move(answer);
        else
            answer_ = [a = std::move(answer)](Dialog& d, int) mutable { a(d); };
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(10);
    }
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;

    /// How many dialogs it has answered (closed or not).
    int dialogs() const { return dialogs_; }

  private:
    void poll() {
        auto* active = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (current_ && !current_->isVisible())
            forget(); // closed without finishing, or deleted
        if (!current_) {
            if (!active || !active->isVisible())
                return;
            current_ = active;
            // A close is seen at once: the same dialog may be shown again before this
            // timer runs next, and is a new dialog to answer then.
            closed_ = QObject::connect(active, &QDialog::finished, &timer_, [this] { forget(); });
            ++dialogs_;
            attempts_ = 0;
            sinceFirst_.start();
            attempt();
            return;
        }
        if (sinceFirst_.elapsed() > limitMs_) {
            QPointer<Dialog> stuck = current_;
            forget();
            modal_detail::GiveUp(*stuck, limitMs_, "after it was first answered");
            return;
        }
        if (active == current_ && sinceLast_.elapsed() >= kRetryMs)
            attempt();
    }
    void attempt() {
        sinceLast_.start();
        answer_(*current_, ++attempts_);
    }
    void forget() {
        QObject::disconnect(closed_);
        current_ = nullptr;
    }

    static constexpr int kRetryMs = 50;
    std::function<void(Dialog&, int)> answer_;
    int limitMs_;
    QPointer<Dialog> current_;
    QMetaObject::Connection closed_;
    int dialogs_ = 0;
    int attempts_ = 0;
    QElapsedTimer sinceFirst_;
    QElapsedTimer sinceLast_;
    QTimer timer_;
};

} // namespace tilvane::testing
