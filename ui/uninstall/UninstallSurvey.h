#pragma once

#include <QDialog>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tilvane::ui {

/// The survey shown when the program is started with "uninstall": why the user removes
/// Tilvane, some details and an optional e-mail address, submitted by opening the product
/// site's feedback page in the default browser.
class UninstallSurvey : public QDialog {
    Q_OBJECT
  public:
    explicit UninstallSurvey(QWidget* parent = nullptr);

    /// Resets the answers and shows the survey modally until it is submitted.
    void showUninstall();

    /// The reasons, in the order of their answer numbers.
    static QStringList reasons();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void refreshDetails();
    void onDetailsChanged();
    void onProceedClicked();
    int chosenReason() const;

    QButtonGroup* reasonGroup_ = nullptr;
    QPlainTextEdit* detailsEdit_ = nullptr;
    QLabel* charactersLeftLabel_ = nullptr;
    QLineEdit* emailEdit_ = nullptr;
    QPushButton* proceedButton_ = nullptr;
    bool detailsWritten_ = false; ///< the user has written in the details box
    bool settingText_ = false;
};

} // namespace tilvane::ui
