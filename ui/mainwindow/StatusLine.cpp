/*
 * A label laid over the bottom edge of its parent panel that shows two kinds of text. A passing
 * message from showMessage lasts kShownMs, and when its timer ends, messageEnded shows the
 * standing text or hides the line if there is none. setStandingText changes the text underneath
 * without cutting a running message short. An event filter on the panel keeps the line at the
 * panel's bottom edge across resizes.
 */
#include "StatusLine.h"

#include <QEvent>

namespace tilvane::ui {

StatusLine::StatusLine(QWidget* panel) : QLabel(panel) {
    setObjectName(QStringLiteral("statusLine"));
    setTextFormat(Qt::PlainText);
    // Clicks pass through to the panel beneath the line.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QLabel#statusLine { background: #FFF4CE; color: #3B3B3B; "
                                 "border-top: 1px solid #E0C97A; padding: 3px 8px; }"));
    hideTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, &StatusLine::messageEnded);
    // Resizes of the panel reach eventFilter, which moves the line.
    panel->installEventFilter(this);
    hide();
}

void StatusLine::showMessage(const QString& text) {
    setText(text);
    place();
    show();
    // Raised so the line stays above the panel's other children.
    raise();
    hideTimer_.start(kShownMs);
}

void StatusLine::setStandingText(const QString& text) {
    standing_ = text;
    if (hideTimer_.isActive())
        return; // the message keeps the line until its time is up
    messageEnded();
}

void StatusLine::clearMessage() {
    hideTimer_.stop();
    messageEnded();
}

// This runs on timer expiry and from clearMessage and setStandingText, so whichever of these comes
// last decides between the standing text and hidden.
void StatusLine::messageEnded() {
    if (standing_.isEmpty()) {
        hide();
        return;
    }
    setText(standing_);
    place();
    show();
    raise();
}

bool StatusLine::eventFilter(QObject* watched, QEvent* event) {
    // A hidden line is not moved. Every path that shows it calls place first.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QLabel::eventFilter(watched, event);
}

// The line spans the panel's full width at its sizeHint height, flush with the bottom edge.
void StatusLine::place() {
    const QWidget* panel = parentWidget();
    const int height = sizeHint().height();
    setGeometry(0, panel->height() - height, panel->width(), height);
}

} // namespace tilvane::ui
