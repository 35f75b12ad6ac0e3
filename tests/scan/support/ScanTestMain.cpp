// The main of every scanning test program: points the scanner library (in the scanning
// process, which inherits the environment) at the configuration folder the build wrote for
// this program, uses the scanning process of this build, and runs the
// tests inside the window program's application object (its event loop is the boundary that
// shows an escaped error instead of ending the program).
#include "scan/ScannerLaunch.h"
#include "ui/TilvaneApplication.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Read once per process by the scanner library, so it is set before anything starts it.
    qputenv("SANE_CONFIG_DIR", TILVANE_SANE_CONFIG_DIR);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The scanning process of this build (a test program is not installed beside it).
    tilvane::scan::ScannerLaunch launch;
    launch.program = QStringLiteral(TILVANE_SCANNER_PROGRAM);
    tilvane::scan::SetDefaultScannerLaunch(launch);
    tilvane::ui::TilvaneApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
