#pragma once

#include "tests/support/QtApp.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/progress/ProgressWindow.h"

#include <QTest>

#include <memory>

namespace tilvane::testing {

/// Makes the main window with its progress window and shows it, as the program does. True
/// when the window was exposed. The caller keeps both (the progress window before the main
/// window goes).
inline bool ShowMainWindow(std::unique_ptr<ui::MainWindow>& window,
                           std::unique_ptr<ui::ProgressWindow>& progressWindow) {
    EnsureQtApp();
    window = std::make_unique<ui::MainWindow>(QStringList{QStringLiteral("tilvane")});
    progressWindow = std::make_unique<ui::ProgressWindow>(window.get());
    window->attachProgressWindow(progressWindow.get());
    window->show();
    return QTest::qWaitForWindowExposed(window.get());
}

} // namespace tilvane::testing
