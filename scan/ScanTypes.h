#pragma once

#include "detect/Bitmap24.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tilvane::scan {

/// One device as the scanner layer lists it.
struct SaneDeviceInfo {
    QByteArray name; ///< the device name the scanner layer opens it by, e.g. "pnm:0"
    QString vendor;
    QString model;
    QString type;
};

/// A device option set after the program's own settings, by its name and a value in text
/// ("yes"/"no" for switches, a number, or a word of the option's list). Used for devices
/// whose behaviour is chosen through options of their own, such as the virtual devices of
/// the tests.
struct TOptionPreset {
    QByteArray device; ///< the device name it applies to; empty: every device
    QByteArray option;
    QByteArray value;
};

/// What the scanner layer is asked to do.
struct ScanRequest {
    QByteArray device;
    int dpi = 300; ///< asked for; the device may deliver another resolution
    QList<TOptionPreset> presets;
};

enum class TScanResult {
    Scanned,    ///< `page` holds the page
    Cancelled,  ///< the user cancelled, here or on the device
    Failed,     ///< the device reported an error, or the data did not make a page
    OpenFailed, ///< the device could not be opened
    TooLarge,   ///< refused: the page would pass the pixel limit of the program
};

/// How a scan ended. `detail` says why for every result but Scanned and Cancelled.
struct ScanOutcome {
    TScanResult result = TScanResult::Failed;
    detect::Bitmap24 page;
    int dpi = 0; ///< the resolution the device delivered
    QString detail;
};

} // namespace tilvane::scan
