#pragma once

#include "tests/support/ModalAnswerer.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <deque>

namespace tilvane::testing {

/// Answers the modal message boxes a widget test runs into, in order, and records their
/// texts. A box is answered until it has closed (see ModalAnswerer).
class MessageBoxAnswerer {
  public:
    std::deque<QMessageBox::StandardButton> answers; ///< taken from the front; else the default
    QStringList texts;

  private:
    void answer(QMessageBox& box, int attempt) {
        if (attempt == 1) {
            texts << box.text();
            button_ =
                box.defaultButton() ? box.standardButton(box.defaultButton()) : QMessageBox::Ok;
            if (!answers.empty()) {
                button_ = answers.front();
                answers.pop_front();
            }
        }
        if (QAbstractButton* b = box.button(button_))
            b->click();
        else
            box.done(button_);
    }

    QMessageBox::StandardButton button_ = QMessageBox::Ok;
    ModalAnswerer<QMessageBox> answerer_{
        [this](QMessageBox& box, int attempt) { answer(box, attempt); }};
};

} // namespace tilvane::testing
