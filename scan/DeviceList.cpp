/*
 * Builds the scan dialog's device list from WIA names and scanner-library devices, and maps
 * between its entries and the library's device names. BuildDeviceList fills saneNames and
 * saneDevices from the same device list in the same order, so saneNames[i] and saneDevices[i]
 * describe one device. SaneDeviceFor relies on that pairing to turn a chosen entry's text back
 * into a device name. PreselectDevice and FindEntry work on the entries alone.
 */
#include "DeviceList.h"

namespace tilvane::scan {

namespace {

QString PlainName(const SaneDeviceInfo& d) {
    const QString vendor = d.vendor.trimmed();
    const QString model = d.model.trimmed();
    if (vendor.isEmpty() && model.isEmpty())
        return QString::fromLocal8Bit(d.name);
    // With one of the two missing, plain concatenation yields the one present, since the other is
    // empty.
    if (vendor.isEmpty() || model.isEmpty())
        return vendor + model;
    return vendor + QLatin1Char(' ') + model;
}

bool SameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList SaneDisplayNames(const QList<SaneDeviceInfo>& devices) {
    QStringList plain;
    for (const SaneDeviceInfo& d : devices)
        plain << PlainName(d);
    QStringList shown;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // Each name is compared with all names, itself included, so same counts 1 for a unique
        // name. Two "Acme Scan" devices give 2, and both get their device name appended.
        int same = 0;
        for (const QString& other : plain)
            same += SameText(plain[i], other) ? 1 : 0;
        shown << (same > 1 ? plain[i] + QStringLiteral(" (") +
                                 QString::fromLocal8Bit(devices[i].name) + QLatin1Char(')')
                           : plain[i]);
    }
    return shown;
}

DeviceList BuildDeviceList(const QStringList& wiaNames, const QList<SaneDeviceInfo>& devices) {
    DeviceList list;
    list.wiaNames = wiaNames;
    for (const QString& name : wiaNames) {
        // Skips a WIA name already listed in any letter case, so duplicates reported by the WIA
        // component appear once.
        if (FindEntry(list.entries, name) < 0)
            list.entries << DeviceEntry{name, DeviceKind::dkWIA};
    }
    list.saneNames = SaneDisplayNames(devices);
    for (const SaneDeviceInfo& d : devices)
        list.saneDevices << d.name;
    for (const QString& name : list.saneNames) {
        // The test runs on the shown name, so a device name in brackets that holds "wia" also
        // hides the entry.
        if (!name.toUpper().contains(QStringLiteral("WIA")))
            list.entries << DeviceEntry{name, DeviceKind::dkSane};
    }
    return list;
}

int FindEntry(const QList<DeviceEntry>& entries, const QString& text) {
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (SameText(entries[i].text, text))
            return static_cast<int>(i);
    }
    return -1;
}

int PreselectDevice(const QList<DeviceEntry>& entries, const QString& defaultScanner) {
    // A remembered device that is not listed gives -1, without falling back to the SCAN search.
    if (!defaultScanner.isEmpty())
        return FindEntry(entries, defaultScanner);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString upper = entries[i].text.toUpper();
        if (upper.contains(QStringLiteral("SCAN")) && upper.contains(QStringLiteral("WIA")))
            return static_cast<int>(i);
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].text.toUpper().contains(QStringLiteral("SCAN")))
            return static_cast<int>(i);
    }
    return -1;
}

QByteArray SaneDeviceFor(const DeviceList& list, const QString& text) {
    for (qsizetype i = 0; i < list.saneNames.size(); ++i) {
        if (SameText(list.saneNames[i], text))
            return list.saneDevices.value(i);
    }
    return QByteArray();
}

// Items 0 to 2 round-trip with DpiForQualityIndex; for example, 450 DPI maps to item 3, whose
// resolution reads -1.
int QualityIndexForDpi(int dpi) {
    switch (dpi) {
    case 300:
        return 0;
    case 600:
        return 1;
    case 900:
        return 2;
    default:
        return 3;
    }
}

int DpiForQualityIndex(int index) {
    switch (index) {
    case 0:
        return 300;
    case 1:
        return 600;
    case 2:
        return 900;
    default:
        return -1;
    }
}

} // namespace tilvane::scan
