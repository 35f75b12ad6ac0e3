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
    /// Sets the standing text; empty hides the line when no message shows.
    void setStandingText(const QString& text);
    QString standingText() const { return standing_; }
    /// Ends the passing message now; the standing text, if any, shows again.
    void clearMessage();

    static constexpr int kShownMs = 6000;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void place();
    void messageEnded();

    QTimer hideTimer_;
    QString standing_;
};

} // namespace tilvane::ui
