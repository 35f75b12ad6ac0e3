#pragma once

#include "detect/Bitmap24.h"
#include "scan/SaneScanner.h"
#include "scan/ScanTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

namespace tilvane::testing {

/// Writes `bitmap` as a binary PPM (P6), the page format of the virtual file-reader device.
bool WritePpm(const detect::Bitmap24& bitmap, const QString& path);

/// A preset for the virtual devices' own options.
scan::OptionPreset Preset(const char* device, const char* option, const QByteArray& value);

/// Presets for the virtual test device "test:0": first every option a test may change back
/// to its start (the device keeps option values from one opening to the next), then
/// `picture` and `extra` in order.
QList<scan::OptionPreset> TestDevice(const QByteArray& picture,
                                     QList<std::pair<const char*, QByteArray>> extra = {});

/// One scan through the scanner layer, waited for.
struct LayerScan {
    std::shared_ptr<scan::ScanOutcome> outcome; ///< null when the scan did not end in time
    QList<int> progress;
};
LayerScan ScanAndWait(scan::SaneScanner& scanner, const QByteArray& device, int dpi,
                      int timeoutMs = 30000);

/// Lists the devices through the scanner layer and waits for the answer.
QList<scan::SaneDeviceInfo> ListAndWait(scan::SaneScanner& scanner, int timeoutMs = 30000);

} // namespace tilvane::testing
