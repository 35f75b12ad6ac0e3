#pragma once

#include "tests/support/ModalAnswerer.h"

#include <QDir>
#include <QFileDialog>
#include <QString>

namespace tilvane::testing {

/// Answers the file dialogs that open while it lives by choosing `path` (a file or a folder)
/// and accepting, and records what each one showed when it opened.
class FileDialogAnswer {
  public:
    explicit FileDialogAnswer(QString path) : path_(QDir::cleanPath(path)) {}

    QString caption;
    QString proposed;
    bool confirmsOverwrite = true;

  private:
    void answer(QFileDialog& dialog, int attempt) {
        if (attempt == 1) {
            caption = dialog.windowTitle();
            proposed = dialog.selectedFiles().value(0);
            confirmsOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
        }
        // selectFile() leaves the file name field alone while that field has the focus, which
        // it gets once the dialog's window is activated; an accept then takes whatever the
        // field held (nothing, or the folder shown).
        if (QWidget* focused = dialog.focusWidget())
            focused->clearFocus();
        dialog.selectFile(path_);
        if (QDir::cleanPath(dialog.selectedFiles().value(0)) == path_)
            static_cast<QDialog&>(dialog).accept(); // QFileDialog's own, protected there
    }

    QString path_;
    ModalAnswerer<QFileDialog> answerer_{
        [this](QFileDialog& dialog, int attempt) { answer(dialog, attempt); }};
};

} // namespace tilvane::testing
