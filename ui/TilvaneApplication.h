#pragma once

#include <QApplication>

namespace tilvane::ui {

/// The application object of the window program. It is the error boundary of the event
/// loop: an exception that escapes an event handler or a slot is caught where the event was
/// delivered, shown in an error box with its reason, and the program goes on.
class TilvaneApplication : public QApplication {
    Q_OBJECT
  public:
    TilvaneApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    /// The text of the error box for an exception with the message `reason`.
    static QString errorText(const QString& reason);
};

} // namespace tilvane::ui
