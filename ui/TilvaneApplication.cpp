#include "TilvaneApplication.h"

#include <QMessageBox>

#include <exception>
#include <new>

namespace tilvane::ui {

namespace {

void ShowError(const QString& reason) {
    // The box runs its own loop; an exception inside it ends up here again, never deeper
    // than one box at a time.
    static bool showing = false;
    if (showing)
        return;
    showing = true;
    QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Error"),
                          TilvaneApplication::errorText(reason), QMessageBox::Ok);
    showing = false;
}

} // namespace

TilvaneApplication::TilvaneApplication(int& argc, char** argv) : QApplication(argc, argv) {}

QString TilvaneApplication::errorText(const QString& reason) {
    return reason.isEmpty() ? QStringLiteral("An unexpected error occurred.") : reason;
}

bool TilvaneApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        ShowError(QStringLiteral("Out of memory."));
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowError(QString());
    }
    return false;
}

} // namespace tilvane::ui
