#pragma once

#include <QLabel>
#include <QTimer>

namespace tilvane::ui {

/// A one-line message along the bottom of a panel (the page area), over what the panel shows,
/// for a few seconds: what happened when an action had nothing to show for itself. It keeps to
/// the panel's bottom edge when the panel is resized and lets the mouse through.
class StatusLine : public QLabel {
    Q_OBJECT
  public:
    explicit StatusLine(QWidget* panel);

    /// Shows `text` for kShownMs (replacing a line already shown).
    void showMessage(const QString& text);

    static constexpr int kShownMs = 6000;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void place();

    QTimer hideTimer_;
};

} // namespace tilvane::ui
