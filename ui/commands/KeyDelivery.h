#pragma once

#include <QPointer>
#include <QWidget>

class QEvent;

namespace tilvane::ui {

/// Tells the window's hotkey filter whether a key event it sees is a new one or the same
/// event climbing on from the widget that handled it to that widget's parents.
///
/// A key event that its receiver leaves alone is delivered again to each parent in turn. The
/// filter acts where the event starts (the focus widget), but a hotkey may open a modal box,
/// and when the box closes the focus can be empty for a moment: the climbing event then looks
/// like one that starts at the window, and the hotkey would act twice. The event object is the
/// same on the whole way up; a new event may reuse its address, but it comes after a key
/// press in the window, which ends the old delivery.
class KeyDelivery {
  public:
    /// A key was pressed in the window: whatever is remembered is over.
    void pressed() { handled_ = nullptr; }

    /// The filter acted on `event` at `widget`.
    void handledAt(const QEvent* event, QWidget* widget) {
        handled_ = event;
        at_ = widget;
    }

    /// True when `event` reaches `widget` on its way up from the widget that handled it.
    bool climbing(const QEvent* event, QWidget* widget) {
        if (event != handled_ || !at_ || widget == at_ || !widget->isAncestorOf(at_))
            return false;
        at_ = widget;
        return true;
    }

  private:
    const QEvent* handled_ = nullptr;
    QPointer<QWidget> at_;
};

} // namespace tilvane::ui
