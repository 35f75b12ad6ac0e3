#include "core/CommandLine.h"
#include "core/FileName.h"
#include "scan/ScanDialog.h"
#include "ui/SingleInstance.h"
#include "ui/TilvaneApplication.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/progress/ProgressWindow.h"
#include "ui/uninstall/UninstallSurvey.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
    tilvane::ui::TilvaneApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tilvane"));
    QApplication::setOrganizationName(QStringLiteral("Vantrel"));
    // The desktop entry's name, so that the desktop matches the window with its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.tilvane.Tilvane"));

    // Page names from old disks may hold bytes that are not UTF-8; keep them.
    const QStringList arguments = tilvane::core::DecodeArguments(argc, argv);
    const tilvane::core::CommandLine commandLine = tilvane::core::ParseCommandLine(arguments);

    // A running instance takes over a path; with one of the start words this start just ends.
    // One that does not answer still holds the settings: no second window beside it.
    tilvane::ui::SingleInstance instance;
    const QStringList forwarded = tilvane::core::ForwardedPaths(commandLine);
    switch (instance.forwardToRunning(forwarded)) {
    case tilvane::ui::SingleInstance::HandOverResult::HandedOver:
        return 0;
    case tilvane::ui::SingleInstance::HandOverResult::NotResponding:
        QMessageBox::critical(nullptr, QStringLiteral("Error"),
                              QStringLiteral("Tilvane is already running but does not respond."),
                              QMessageBox::Ok);
        return 1;
    case tilvane::ui::SingleInstance::HandOverResult::NoInstance:
        break;
    }

    if (commandLine.uninstall()) {
        // Only the survey: no main window, no settings read or written.
        tilvane::ui::UninstallSurvey uninstallSurvey;
        uninstallSurvey.showUninstall();
        return 0;
    }

    // The windows in their order of creation: the scan dialog (an ordinary window, not the
    // main one), the main window, which holds the settings the dialogs work with and makes
    // the zoom window and the fine-tune dialog, the progress window, the uninstall survey,
    // then the base file name and file format dialogs.
    tilvane::scan::ScanDialog scanDialog;
    tilvane::ui::MainWindow mainWindow(arguments);
    scanDialog.attachMainWindow(&mainWindow);
    mainWindow.setScanService(&scanDialog);
    tilvane::ui::ProgressWindow progressWindow(&mainWindow);
    mainWindow.attachProgressWindow(&progressWindow);
    tilvane::ui::UninstallSurvey uninstallSurvey(&mainWindow);
    mainWindow.createSettingsDialogs();

    QObject::connect(&mainWindow, &tilvane::ui::MainWindow::firstShown, &instance,
                     [&instance] { instance.listen(); });
    QObject::connect(&instance, &tilvane::ui::SingleInstance::openFilesRequested, &mainWindow,
                     &tilvane::ui::MainWindow::openForwardedFiles);
    mainWindow.show();
    return app.exec();
}
