#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QAbstractButton>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <deque>

namespace tilvane::testing {

/// Answers the modal message boxes a widget test runs into, in order, and records their
/// texts. Polls from the event loop that the box's exec() runs.
class MessageBoxAnswerer {
public:
    MessageBoxAnswerer() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answerOpenBox(); });
        timer_.start();
    }

    std::deque<QMessageBox::StandardButton> answers; ///< taken from the front; else the default
    QStringList texts;

private:
    void answerOpenBox() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        texts << box->text();
        QMessageBox::StandardButton button = box->defaultButton()
                                                 ? box->standardButton(box->defaultButton())
                                                 : QMessageBox::Ok;
        if (!answers.empty()) {
            button = answers.front();
            answers.pop_front();
        }
        if (QAbstractButton* b = box->button(button))
            b->click();
        else
            box->done(button);
    }

    QTimer timer_;
};

} // namespace tilvane::testing
