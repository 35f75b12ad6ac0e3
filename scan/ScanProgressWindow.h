#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tilvane::scan {

/// The progress window of a scan: the look of the program's progress window with a Cancel
/// button. Unlike that window it is painted by the event loop, which stays free while the
/// scanner works on its own thread.
class ScanProgressWindow : public QDialog {
    Q_OBJECT
  public:
    explicit ScanProgressWindow(QWidget* parent = nullptr);

    /// Shows the window centred over its parent (the screen without one) with `text`, the bar
    /// at 0 and Cancel enabled.
    void start(const QString& text);
    /// A non-empty text replaces the label; a percent of 0 or more moves the bar, a negative
    /// one leaves the bar running without a known end.
    void setProgress(int percent, const QString& text = QString());

    QLabel* progressLabel() const { return progressLabel_; }
    QProgressBar* progressBar() const { return progressBar_; }
    QPushButton* cancelButton() const { return cancelButton_; }

  signals:
    /// The user pressed Cancel (or Escape); the window then says so and waits to be hidden.
    void cancelRequested();

  protected:
    void reject() override;

  private:
    void onCancelClicked();

    QLabel* progressLabel_;
    QProgressBar* progressBar_;
    QPushButton* cancelButton_;
};

} // namespace tilvane::scan
