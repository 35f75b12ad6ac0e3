#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;
class QProgressBar;

namespace tilvane::ui {

/// The progress window: a small borderless box shown over the main window while a long
/// operation runs on the user-interface thread. It repaints itself synchronously, because
/// the event loop does not run while the operation works.
class ProgressWindow : public QDialog {
    Q_OBJECT
  public:
    explicit ProgressWindow(QWidget* parent = nullptr);

    /// Clears the text, puts the bar at 0 of 100 and shows the window (not modal).
    void init();
    /// A non-empty text replaces the label; a percent of 0 or more moves the bar.
    /// Repaints at once.
    void setProgress(int percent, const QString& text);
    /// Leaves the window up for another 300 ms, then hides it without blocking the caller.
    /// A new Init in the meantime keeps it up.
    void done();
    /// True between Done and the moment the window hides.
    bool isClosing() const;

    QLabel* progressLabel() const { return progressLabel_; }
    QProgressBar* progressBar() const { return progressBar_; }

    /// Longest wait for the window system to show the window before it is drawn.
    static constexpr int kExposeWaitMs = 500;

  private:
    void waitUntilExposed();

    QLabel* progressLabel_;
    QProgressBar* progressBar_;
    QTimer hideTimer_;
};

} // namespace tilvane::ui
