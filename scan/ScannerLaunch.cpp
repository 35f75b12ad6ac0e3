#include "ScannerLaunch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tilvane::scan {

namespace {
ScannerLaunch& DefaultLaunch() {
    static ScannerLaunch launch;
    return launch;
}
} // namespace

ScannerLaunch DefaultScannerLaunch() {
    return DefaultLaunch();
}

void SetDefaultScannerLaunch(const ScannerLaunch& launch) {
    DefaultLaunch() = launch;
}

QString ScannerProgram() {
    const QDir here(QCoreApplication::applicationDirPath());
    const QString beside = here.filePath(QStringLiteral("tilvane-scanner"));
    if (QFileInfo(beside).isExecutable())
        return beside;
    // TILVANE_SCANNER_FROM_BIN: the way from the installed bin folder to the scanning program.
    return QDir::cleanPath(here.filePath(QStringLiteral(TILVANE_SCANNER_FROM_BIN)));
}

} // namespace tilvane::scan
