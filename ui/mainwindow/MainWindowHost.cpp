/*
 * Serves as the engine host of the main window. Confirmations, information, warnings, errors and
 * plain messages become modal Qt message boxes parented to the owner widget. Progress calls are
 * forwarded to the progress window, and log lines are appended to two text boxes. The progress
 * window and both logs are held through QPointer and checked before each use, so calls made before
 * setProgressWindow, or after a widget is gone, do nothing. User-facing text and activity-log text
 * pass through Shown, while debug lines are appended unchanged.
 */
#include "MainWindowHost.h"

#include "core/ActivityLog.h"
#include "core/FileName.h"
#include "ui/progress/ProgressWindow.h"

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTime>

namespace tilvane::ui {

namespace {

/// Messages name files; a name's bytes that are not UTF-8 are shown as U+FFFD.
QString Shown(const QString& text) {
    return core::DisplayFileName(text);
}

} // namespace

MainWindowHost::MainWindowHost(QWidget* owner, ProgressWindow* progressWindow,
                               QPlainTextEdit* activityLog, QPlainTextEdit* debugLog)
    : owner_(owner), progressWindow_(progressWindow), activityLog_(activityLog),
      debugLog_(debugLog) {}

// No is the default button, so pressing Enter declines. The result is true only when Yes is
// clicked.
bool MainWindowHost::confirm(const QString& text) {
    return QMessageBox::question(owner_, QStringLiteral("Confirm"), Shown(text),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void MainWindowHost::inform(const QString& text) {
    QMessageBox::information(owner_, QStringLiteral("Information"), Shown(text), QMessageBox::Ok);
}

void MainWindowHost::warn(const QString& text) {
    QMessageBox::warning(owner_, QStringLiteral("Warning"), Shown(text), QMessageBox::Ok);
}

void MainWindowHost::error(const QString& text) {
    QMessageBox::critical(owner_, QStringLiteral("Error"), Shown(text), QMessageBox::Ok);
}

// A plain box with no icon and the product name as its title, run modally with exec.
void MainWindowHost::message(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tilvane"), Shown(text), QMessageBox::Ok,
                    owner_);
    box.exec();
}

void MainWindowHost::progressInit() {
    if (progressWindow_)
        progressWindow_->init();
}

void MainWindowHost::progressSet(int percent, const QString& text) {
    if (progressWindow_)
        progressWindow_->setProgress(percent, text);
}

void MainWindowHost::progressDone() {
    if (progressWindow_)
        progressWindow_->done();
}

// Runs the callback given to setPageReplacing, if there is one, so that work using the page bitmap
// can finish before the bitmap is replaced or freed.
void MainWindowHost::pageReplacing() {
    if (pageReplacing_)
        pageReplacing_();
}

// True only while the window still exists, is visible and is not in the middle of closing.
bool MainWindowHost::progressVisible() const {
    return progressWindow_ && progressWindow_->isVisible() && !progressWindow_->isClosing();
}

// Each line is stamped by FormatLogLine with the current local time.
void MainWindowHost::log(const QString& text) {
    if (activityLog_)
        activityLog_->appendPlainText(core::FormatLogLine(QTime::currentTime(), Shown(text)));
}

void MainWindowHost::debugLog(const QString& text) {
    if (debugLog_)
        debugLog_->appendPlainText(text);
}

} // namespace tilvane::ui
