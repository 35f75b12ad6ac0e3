#pragma once

#include "core/EngineHost.h"
#include "ui/progress/ProgressWindow.h"

#include <QPointer>

#include <functional>

class QPlainTextEdit;
class QWidget;

namespace tilvane::ui {

class ProgressWindow;

/// The engine host of the window: message boxes owned by the main window, the progress
/// window and the hidden activity log.
class MainWindowHost : public core::EngineHost {
  public:
    MainWindowHost(QWidget* owner, ProgressWindow* progressWindow, QPlainTextEdit* activityLog,
                   QPlainTextEdit* debugLog);

    /// The progress window is created after the main window and handed over here.
    void setProgressWindow(ProgressWindow* progressWindow) { progressWindow_ = progressWindow; }

    bool confirm(const QString& text) override;
    void inform(const QString& text) override;
    void warn(const QString& text) override;
    void error(const QString& text) override;
    void message(const QString& text) override;
    void progressInit() override;
    void progressSet(int percent, const QString& text) override;
    void progressDone() override;
    bool progressVisible() const override;
    void log(const QString& text) override;
    void debugLog(const QString& text) override;
    void pageReplacing() override;

    /// Called before the page bitmap is replaced or freed.
    void setPageReplacing(std::function<void()> wait) { pageReplacing_ = std::move(wait); }

  private:
    QPointer<QWidget> owner_;
    QPointer<ProgressWindow> progressWindow_;
    QPointer<QPlainTextEdit> activityLog_;
    QPointer<QPlainTextEdit> debugLog_;
    std::function<void()> pageReplacing_;
};

} // namespace tilvane::ui
