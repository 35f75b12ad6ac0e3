#pragma once

#include <QString>

namespace tilvane::scan {

/// How long the window waits for its scanning process before it ends it. Long enough for real
/// scanners: a lamp warming up, a network device, a slow carriage.
struct ScanWatchdog {
    /// For the answer to a cancel (of a scan, or of a listing the user gave up waiting for),
    /// and for the device to be closed after a scan has ended.
    int cancelMs = 10'000;
    /// Without a word from the process while it lists the devices or scans.
    int silenceMs = 60'000;
    /// For the process to release the scanner library when the window closes.
    int quitMs = 2'000;
};

/// How the window starts its scanning process.
struct ScannerLaunch {
    /// The scanning program; empty: ScannerProgram().
    QString program;
    ScanWatchdog watchdog;
};

/// The scanning program installed with this one: beside it (the build tree), else in its
/// own folder of the installation's libexec directory.
QString ScannerProgram();

/// The launch every scanner layer of this process starts with unless it is given its own:
/// the installed program and the standard watchdog, or what SetDefaultScannerLaunch set
/// (test programs, which are not installed beside the scanning program).
ScannerLaunch DefaultScannerLaunch();
void SetDefaultScannerLaunch(const ScannerLaunch& launch);

} // namespace tilvane::scan
