#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>

namespace tilvane::testing {

/// Steps acted out while a modal dialog runs its own loop: each step waits for its condition,
/// then acts, polled every 10 ms from whatever loop is running. When a step waits longer than
/// the deadline, the script fails the test naming the step, and ends `dialog` so that the test
/// does not hang.
class ModalScript {
  public:
    explicit ModalScript(QDialog* dialog, int deadlineMs = 20000);

    ModalScript& when(const QString& name, std::function<bool()> condition,
                      std::function<void()> action = {});

    bool finished() const { return steps_.empty(); }
    /// The step that timed out, or empty.
    const QString& stuckAt() const { return stuckAt_; }

  private:
    struct Step {
        QString name;
        std::function<bool()> condition;
        std::function<void()> action;
    };
    void tick();

    QPointer<QDialog> dialog_;
    int deadlineMs_;
    std::deque<Step> steps_;
    QElapsedTimer sinceStep_;
    QString stuckAt_;
    QTimer timer_;
};

} // namespace tilvane::testing
