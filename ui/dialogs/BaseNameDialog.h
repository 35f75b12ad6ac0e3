#pragma once

#include "core/Settings.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tilvane::core {
class EngineHost;
}

namespace tilvane::ui {

/// The base file name dialog: edits the naming scheme of scanned pages (text, digit count,
/// next number) with a live preview of the next scan's name. It changes no split and no page
/// name; the new scheme applies from the next scan on.
class BaseNameDialog : public QDialog {
    Q_OBJECT
  public:
    /// `host` answers the question asked when the next value is lowered.
    explicit BaseNameDialog(core::EngineHost& host, QWidget* parent = nullptr);

    /// Shows the dialog modally, filled from `names`. On OK the fields are stored into `names`
    /// (the name trimmed) and Tilvane_BaseName.ini is written into `dataFolder` (nothing is
    /// written for an empty folder; a failed write is logged through the host). Returns true
    /// on OK; Cancel leaves `names` and the file as they were.
    bool execute(core::BaseNameSettings& names, const QString& dataFolder);

    QLineEdit* baseTextEdit() const { return baseTextEdit_; }
    QSpinBox* digitsSpin() const { return digitsSpin_; }
    QSpinBox* nextValueSpin() const { return nextValueSpin_; }
    QLineEdit* previewEdit() const { return previewEdit_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    static constexpr int kMinValueSize = 3;
    static constexpr int kMaxValueSize = 9;
    static constexpr int kMinNextValue = 1;
    static constexpr int kMaxNextValue = 999999999;

  private:
    void updatePreview();
    void onOkClicked();

    core::EngineHost& host_;
    QLineEdit* baseTextEdit_;
    QSpinBox* digitsSpin_;
    QSpinBox* nextValueSpin_;
    QLineEdit* previewEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;

    // Valid while Execute runs.
    core::BaseNameSettings* names_ = nullptr;
    QString dataFolder_;
    int oldNextValue_ = 0;
};

} // namespace tilvane::ui
