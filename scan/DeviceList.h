#pragma once

#include "scan/ScanTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tilvane::scan {

/// The kind tag stored with every entry of the device list: it, never the text, decides which
/// protocol scans with the entry. The scanner library of this system takes the place of the
/// first protocol and keeps its tag.
enum class DeviceKind : int { dkSane = 1, dkWIA = 2 };

struct DeviceEntry {
    QString text;
    DeviceKind kind = DeviceKind::dkSane;
};

/// The device list of the scan dialog and the name lists behind it.
struct DeviceList {
    QList<DeviceEntry> entries; ///< in the order shown: WIA devices first, then the others
    QStringList wiaNames;       ///< as the WIA component reported them
    /// Display name of every device of the scanner library, shown or not, in the library's
    /// order; a name's position is the index of its device in `saneDevices`.
    QStringList saneNames;
    QList<QByteArray> saneDevices;
};

/// The display names of the scanner library's devices: vendor and model joined by a blank
/// (whichever of them is given; the device name when neither is). Where two or more devices
/// would show the same text (letter case ignored), each of them shows it followed by a blank
/// and its device name in round brackets, e.g. "Noname PNM file reader (pnm:0)".
QStringList SaneDisplayNames(const QList<SaneDeviceInfo>& devices);

/// Builds the device list: every WIA name not yet listed (letter case ignored), then every
/// device of the scanner library except those whose name, upper-cased, contains "WIA" (they
/// keep their place in `saneNames`); the library's devices are listed even when a WIA device
/// shows the same text.
DeviceList BuildDeviceList(const QStringList& wiaNames, const QList<SaneDeviceInfo>& devices);

/// The first entry whose text equals `text`, letter case ignored; -1 when there is none.
int FindEntry(const QList<DeviceEntry>& entries, const QString& text);

/// The entry the dialog opens with: the remembered device when it is listed; with none
/// remembered, the first whose upper-cased text holds both "SCAN" and "WIA", else the first
/// holding "SCAN"; -1 for no selection.
int PreselectDevice(const QList<DeviceEntry>& entries, const QString& defaultScanner);

/// The device of the scanner library for an entry's text: the first of `saneNames` equal to
/// it, letter case ignored; an empty name when there is none.
QByteArray SaneDeviceFor(const DeviceList& list, const QString& text);

/// The quality item for a resolution: 300, 600 and 900 DPI are items 0, 1 and 2, anything
/// else the custom item 3.
int QualityIndexForDpi(int dpi);
/// The resolution of quality items 0, 1 and 2; -1 for the custom item.
int DpiForQualityIndex(int index);

} // namespace tilvane::scan
