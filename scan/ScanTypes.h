#pragma once

#include "detect/Bitmap24.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tilvane::scan {

/// What one frame of a scan carries: every channel, grey levels, or one colour channel of a
/// scanner that sends red, green and blue as three frames.
enum class FrameKind { Gray, RGB, Red, Green, Blue };

/// The layout of one frame as the scanner announces it when the frame starts.
struct FrameFormat {
    FrameKind kind = FrameKind::RGB;
    int depth = 8;        ///< bits per sample: 1, 8 or 16 (16-bit samples in host byte order)
    int bytesPerLine = 0; ///< may exceed what the pixels need; the rest of a row is padding
    int pixelsPerLine = 0;
    int lines = 0;         ///< -1 when the device does not know the height before it ends
    bool lastFrame = true; ///< no further frame follows for this page
};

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
struct OptionPreset {
    QByteArray device; ///< the device name it applies to; empty: every device
    QByteArray option;
    QByteArray value;
};

/// Where the device takes its paper from.
enum class ScanSource {
    Flatbed, ///< one page from the glass
    Feeder,  ///< every sheet of the document feeder, one after another, until it is empty
};

/// What the scanner layer is asked to do.
struct ScanRequest {
    QByteArray device;
    int dpi = 300; ///< asked for; the device may deliver another resolution
    QList<OptionPreset> presets;
    /// Feeder on a device without one scans the glass.
    ScanSource source = ScanSource::Flatbed;
};

enum class ScanResult {
    Scanned,     ///< `page` holds the page
    Cancelled,   ///< the user cancelled, here or on the device
    Failed,      ///< the device reported an error, or the data did not make a page
    OpenFailed,  ///< the device could not be opened
    TooLarge,    ///< refused: the page would pass the pixel limit of the program
    NoResponse,  ///< the scanning process stopped answering or ended; it was stopped
    FeederEmpty, ///< a feeder scan found no sheet at all
};

/// How a scan ended. `detail` says why for every result but Scanned and Cancelled. A feeder
/// scan delivers its sheets one by one as they are read (each as a Scanned outcome with its
/// page and DPI) and ends with an outcome without a page that counts them in `sheets`.
struct ScanOutcome {
    ScanResult result = ScanResult::Failed;
    detect::Bitmap24 page;
    int sheets = 0; ///< sheets of a feeder scan delivered before it ended
    int dpi = 0;    ///< the resolution the device delivered
    QString detail;
    /// OpenFailed: the device's own reason in plain words, for the user ("The scanner is in
    /// use..."); empty when it gave none.
    QString reason;
};

} // namespace tilvane::scan
