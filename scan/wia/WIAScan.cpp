/*
 * Drives a one-page scan through the WIA automation interface held in automation_. SetOpen lists
 * scanner names, and SetSelectedDevice connects to one and caps the DPI. The setters keep the scan
 * settings and clamp the area to the bed. PerformScan writes those settings into device and item
 * properties through PrepareScan, then runs the transfer. Every property access passes CheckValid
 * and goes through Wrapped, so layer failures reach callers as EWIAException with a prefix. The
 * device's first item is fetched lazily and cached in item_ until another device is selected, and
 * the received image ends in FPicture or in a file.
 */
#include "WIAScan.h"

#include "core/BmpCodec.h"

#include <QFile>

#include <algorithm>

namespace tilvane::scan {

namespace {

// WIA property IDs.
constexpr int kDevName = 7;
constexpr int kBedWidth = 3074;
constexpr int kBedHeight = 3075;
constexpr int kOpticalXRes = 3090;
constexpr int kOpticalYRes = 3091;
constexpr int kPages = 3096;
constexpr int kPageSize = 3097;
constexpr int kDataType = 4103;
constexpr int kDepth = 4104;
constexpr int kFormat = 4106;
constexpr int kIntent = 6146;
constexpr int kXRes = 6147;
constexpr int kYRes = 6148;
constexpr int kXPos = 6149;
constexpr int kYPos = 6150;
constexpr int kXExtent = 6151;
constexpr int kYExtent = 6152;
constexpr int kBrightness = 6154;
constexpr int kContrast = 6155;

constexpr int kScannerDeviceType = 1;

const QString kFormatBMP = QStringLiteral("{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}");
const QString kFormatMemoryBMP = QStringLiteral("{B96B3CAA-0728-11D3-9D7B-0000F81EF32E}");
const QString kFormatJPEG = QStringLiteral("{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}");
const QString kFormatJPEG2000 = QStringLiteral("{344ee2b2-39db-4dde-8173-c4b75f8f1e49}");
const QString kFormatJPEG2000X = QStringLiteral("{43e14614-c80a-4850-baf3-4b152dc8da27}");

// Maps the chosen file format to its WIA format ID text. sffAuto gives an empty string, and
// PerformScan then leaves the item's format untouched; the return after the switch covers values
// outside the enumeration.
QString FormatID(ScanFileFormat format) {
    switch (format) {
    case ScanFileFormat::sffAuto:
        return QString();
    case ScanFileFormat::sffBMP:
        return kFormatBMP;
    case ScanFileFormat::sffBMPRAW:
        return kFormatMemoryBMP;
    case ScanFileFormat::sffJPEG:
        return kFormatJPEG;
    case ScanFileFormat::sffGIF:
        return QStringLiteral("{B96B3CB0-0728-11D3-9D7B-0000F81EF32E}");
    case ScanFileFormat::sffPNG:
        return QStringLiteral("{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}");
    case ScanFileFormat::sffTIFF:
        return QStringLiteral("{B96B3CB1-0728-11D3-9D7B-0000F81EF32E}");
    }
    return QString();
}

// Property IDs travel as decimal text, so kBedWidth is passed as "3074".
QString Id(int prop) {
    return QString::number(prop);
}

// An EWIAException keeps its message as a QString, which is used directly instead of decoding
// what() again. Any other exception's what() is decoded from local 8-bit text.
QString ErrorText(const std::exception& e) {
    if (const auto* w = dynamic_cast<const EWIAException*>(&e))
        return w->message();
    return QString::fromLocal8Bit(e.what());
}

/// Runs `op`; a failure of the automation layer becomes an EWIAException with `prefix`.
template <typename Op> auto Wrapped(const QString& prefix, Op op) -> decltype(op()) {
    // The return type follows op, so void operations work too. An EWIAException thrown inside op
    // is caught as well and gets a further prefix in front of its message.
    try {
        return op();
    } catch (const std::exception& e) {
        throw EWIAException(prefix + ErrorText(e));
    }
}

} // namespace

WIAScan::WIAScan(std::shared_ptr<wia::IWiaAutomation> automation)
    : automation_(std::move(automation)) {}

// Opening lists the scanners afresh each time. Closing only clears FOpen and keeps the list and
// the selection, though CheckValid then refuses every access.
void WIAScan::SetOpen(bool open) {
    FOpen = open;
    if (!open)
        return;
    FDevices.clear();
    // Any failure, from creating the manager to reading a name, marks WIA absent, and names
    // gathered before the failure stay in FDevices. Devices are counted from 1, and only those of
    // type kScannerDeviceType are listed.
    try {
        std::unique_ptr<wia::IWiaDeviceManager> manager = automation_->CreateDeviceManager();
        FWIAPresent = WIAPresence::wpYes;
        const int count = manager->DeviceInfoCount();
        for (int i = 1; i <= count; ++i) {
            std::shared_ptr<wia::IWiaDeviceInfo> info = manager->DeviceInfo(i);
            if (info->Type() == kScannerDeviceType)
                FDevices << info->Properties().Value(Id(kDevName)).toString();
        }
    } catch (const std::exception&) {
        FWIAPresent = WIAPresence::wpNo;
    }
}

void WIAScan::SetSelectedDevice(const QString& name) {
    if (!FOpen)
        throw EWIAException(QStringLiteral("WIAScan component not open for operation!"));
    // The old connection is dropped before the search, so a failed search leaves no device. FSel
    // keeps the old name, and CheckValid then raises "Selected device is invalid."
    FSelDevice.reset();
    item_.reset();
    bool found = false;
    // With an empty prefix, a layer failure reaches the caller with only the layer's own text.
    Wrapped(QString(), [&] {
        std::unique_ptr<wia::IWiaDeviceManager> manager = automation_->CreateDeviceManager();
        const int count = manager->DeviceInfoCount();
        for (int i = 1; i <= count; ++i) {
            std::shared_ptr<wia::IWiaDeviceInfo> info = manager->DeviceInfo(i);
            if (info->Type() != kScannerDeviceType ||
                info->Properties().Value(Id(kDevName)).toString() != name)
                continue;
            // The enumeration goes on after a match: the last scanner of the name wins.
            FSel = name;
            FSelDevice = info->Connect();
            // Each match drops the cached item, so Item() asks the newly connected device.
            item_.reset();
            found = true;
        }
    });
    if (!found)
        throw EWIAException(QStringLiteral("Device named \"") + name +
                            QStringLiteral("\" not found!"));
    // A device that does not report its optical resolution keeps the cap it had.
    if (const int cap = BedWidthDPI(); cap > 0)
        FMaxDPI = cap;
    // The current DPI follows a lowered cap: a cap of 600 with FDPI at 1200 gives 600. A raised
    // cap leaves FDPI as it is.
    if (FDPI > FMaxDPI)
        FDPI = FMaxDPI;
}

// A blank or whitespace-only name counts as no selection.
void WIAScan::CheckValid() const {
    if (!FOpen)
        throw EWIAException(QStringLiteral("WIAScan component not open for operation!"));
    if (FSel.trimmed().isEmpty())
        throw EWIAException(QStringLiteral("No device selected."));
    if (!FSelDevice)
        throw EWIAException(QStringLiteral("Selected device is invalid."));
}

// Fetches the device's first item on first use and caches it. It throws WiaError rather than
// EWIAException, so callers reach it inside Wrapped, which converts the error.
wia::IWiaItem& WIAScan::Item() {
    if (!item_)
        item_ = FSelDevice->Item(1);
    if (!item_)
        throw wia::WiaError("the device has no item");
    return *item_;
}

// Every property accessor follows one pattern: CheckValid first, outside the wrapper, then the
// layer call inside Wrapped with a prefix naming the property.
bool WIAScan::DeviceHasProperty(int prop) {
    CheckValid();
    return Wrapped(QStringLiteral("Failed to check device property \"") + Id(prop) +
                       QStringLiteral("\" for existence: "),
                   [&] { return FSelDevice->Properties().Exists(Id(prop)); });
}

// Writeable means the property exists and is not read-only. Exists is checked first, so IsReadOnly
// is never asked about a missing property.
bool WIAScan::DeviceHasWriteableProperty(int prop) {
    CheckValid();
    return Wrapped(QStringLiteral("Failed to check device property \"") + Id(prop) +
                       QStringLiteral("\" for existence: "),
                   [&] {
                       wia::IWiaProperties& p = FSelDevice->Properties();
                       return p.Exists(Id(prop)) && !p.IsReadOnly(Id(prop));
                   });
}

QVariant WIAScan::GetDeviceProperty(int prop) {
    CheckValid();
    return Wrapped(QStringLiteral("Failed to get device property \"") + Id(prop) +
                       QStringLiteral("\": "),
                   [&] { return FSelDevice->Properties().Value(Id(prop)); });
}

void WIAScan::SetDeviceProperty(int prop, const QVariant& value) {
    CheckValid();
    Wrapped(QStringLiteral("Failed to set device property \"") + Id(prop) +
                QStringLiteral("\" to \"") + value.toString() + QStringLiteral("\": "),
            [&] { FSelDevice->Properties().SetValue(Id(prop), value); });
}

bool WIAScan::ItemHasProperty(int prop) {
    CheckValid();
    return Wrapped(QStringLiteral("Failed to check item property \"") + Id(prop) +
                       QStringLiteral("\" for existence: "),
                   [&] { return Item().Properties().Exists(Id(prop)); });
}

bool WIAScan::ItemHasWriteableProperty(int prop) {
    CheckValid();
    return Wrapped(QStringLiteral("Failed to check item property \"") + Id(prop) +
                       QStringLiteral("\" for existence: "),
                   [&] {
                       wia::IWiaProperties& p = Item().Properties();
                       return p.Exists(Id(prop)) && !p.IsReadOnly(Id(prop));
                   });
}

QVariant WIAScan::GetItemProperty(int prop) {
    CheckValid();
    return Wrapped(QStringLiteral("Failed to get item property \"") + Id(prop) +
                       QStringLiteral("\": "),
                   [&] { return Item().Properties().Value(Id(prop)); });
}

void WIAScan::SetItemProperty(int prop, const QVariant& value) {
    CheckValid();
    Wrapped(QStringLiteral("Failed to set item property \"") + Id(prop) +
                QStringLiteral("\" to \"") + value.toString() + QStringLiteral("\": "),
            [&] { Item().Properties().SetValue(Id(prop), value); });
}

// Returns 0 when the device lacks the property, instead of asking the layer for a missing value.
int WIAScan::BedWidth() {
    return DeviceHasProperty(kBedWidth) ? GetDeviceProperty(kBedWidth).toInt() : 0;
}

int WIAScan::BedHeight() {
    return DeviceHasProperty(kBedHeight) ? GetDeviceProperty(kBedHeight).toInt() : 0;
}

int WIAScan::BedWidthDPI() {
    // The optical Y resolution, as the component has always read it.
    return DeviceHasProperty(kOpticalYRes) ? GetDeviceProperty(kOpticalYRes).toInt() : 0;
}

int WIAScan::BedHeightDPI() {
    return DeviceHasProperty(kOpticalXRes) ? GetDeviceProperty(kOpticalXRes).toInt() : 0;
}

int WIAScan::BedWidthPix() {
    // Division first, in double precision, then truncation toward zero.
    return static_cast<int>(static_cast<double>(BedWidth()) / 1000 * FDPI);
}

int WIAScan::BedHeightPix() {
    return static_cast<int>(static_cast<double>(BedHeight()) / 1000 * FDPI);
}

// Only width and height are capped to the bed in pixels; the start position is not checked against
// it, and without both bed properties nothing is clamped. The check goes through CheckValid, so
// the setters that call this raise when no device is selected, after already storing their new
// value.
void WIAScan::ClampArea() {
    if (DeviceHasProperty(kBedWidth) && DeviceHasProperty(kBedHeight)) {
        FScWidth = std::min(FScWidth, BedWidthPix());
        FScHeight = std::min(FScHeight, BedHeightPix());
    }
}

// The cap is FMaxDPI, which stays at 12000 until a selected device reports its optical resolution.
void WIAScan::SetDPI(int value) {
    FDPI = std::min(value, FMaxDPI);
    ClampArea();
}

void WIAScan::SetBrightness(int value) {
    FBrightness = std::clamp(value, -100, 100);
}

void WIAScan::SetContrast(int value) {
    FContrast = std::clamp(value, -100, 100);
}

void WIAScan::SetScanArea(WIAScanArea area) {
    FScanArea = area;
    ClampArea();
}

// Negative start positions and sizes become 0 before the area is clamped.
void WIAScan::SetScanStartX(int value) {
    FStartX = std::max(value, 0);
    ClampArea();
}

void WIAScan::SetScanStartY(int value) {
    FStartY = std::max(value, 0);
    ClampArea();
}

void WIAScan::SetScanWidth(int value) {
    FScWidth = std::max(value, 0);
    ClampArea();
}

void WIAScan::SetScanHeight(int value) {
    FScHeight = std::max(value, 0);
    ClampArea();
}

// Without both bed dimensions the full-bed extent cannot be computed, so the scan is refused after
// a warning.
bool WIAScan::PrepareScan() {
    if (!DeviceHasProperty(kBedWidth) || !DeviceHasProperty(kBedHeight)) {
        if (OnWarning)
            OnWarning(QStringLiteral("Scanner not compatible with this software, sorry!"));
        return false;
    }
    try {
        if (DeviceHasWriteableProperty(kPages))
            SetDeviceProperty(kPages, 1);
        if (DeviceHasWriteableProperty(kPageSize))
            SetDeviceProperty(kPageSize, 0); // A4
    } catch (const std::exception&) {
        // Page count and size are wishes; a device that refuses them scans its bed anyway.
    }
    // Data type, intent and depth are set only where the item lets them be written. A failure
    // while writing one still propagates as EWIAException.
    const bool colour = FIntent == WIAIntent::wiColor;
    if (ItemHasWriteableProperty(kDataType))
        SetItemProperty(kDataType, colour ? 3 : 2);
    if (ItemHasWriteableProperty(kIntent))
        SetItemProperty(kIntent, colour ? 1 : 2);
    if (ItemHasWriteableProperty(kDepth))
        SetItemProperty(kDepth, colour ? 24 : 8);
    if (ItemHasWriteableProperty(kBrightness))
        SetItemProperty(kBrightness, FBrightness);
    if (ItemHasWriteableProperty(kContrast))
        SetItemProperty(kContrast, FContrast);
    // Resolution is written unconditionally. The item's refusal of either axis becomes the error
    // box and a false result instead of an exception.
    try {
        SetItemProperty(kXRes, FDPI);
        SetItemProperty(kYRes, FDPI);
    } catch (const EWIAException&) {
        if (OnError)
            OnError(QStringLiteral("DPI value ") + QString::number(FDPI) +
                    QStringLiteral(" is not supported on this device through WIA interface. Try "
                                   "one of these DPI values: 75, 100, 150, 200, 300, 600 or "
                                   "select a different scanning device."));
        return false;
    }
    // A full scan spans the whole bed in pixels at FDPI and ignores the stored start and size. A
    // partial scan uses them as ClampArea left them.
    if (FScanArea == WIAScanArea::wsaFull) {
        SetItemProperty(kXPos, 0);
        SetItemProperty(kYPos, 0);
        SetItemProperty(kXExtent, BedWidthPix());
        SetItemProperty(kYExtent, BedHeightPix());
    } else {
        SetItemProperty(kXPos, FStartX);
        SetItemProperty(kYPos, FStartY);
        SetItemProperty(kXExtent, FScWidth);
        SetItemProperty(kYExtent, FScHeight);
    }
    return true;
}

// The output file name is checked before any property is written, so a missing name changes
// nothing on the device.
bool WIAScan::PerformScan() {
    CheckValid();
    if (FScanMedium == WIAScanMedium::smFile && FFileName.trimmed().isEmpty())
        throw EWIAException(QStringLiteral("No output filename specified for ScanToFile!"));
    if (!PrepareScan())
        return false;
    if (FFormat != ScanFileFormat::sffAuto && ItemHasWriteableProperty(kFormat))
        SetItemProperty(kFormat, FormatID(FFormat));

    std::shared_ptr<wia::IWiaImageFile> image;
    bool failed = false;
    try {
        // Creating the dialog, fetching the item and the transfer share one handler: any failure
        // sets failed and calls OnScanError instead of propagating.
        std::unique_ptr<wia::IWiaCommonDialog> dialog = automation_->CreateCommonDialog();
        // A bitmap is asked for whatever Format says; Format only goes to the item.
        image = dialog->ShowTransfer(Item(), kFormatBMP, false);
    } catch (const std::exception&) {
        failed = true;
        if (OnScanError)
            OnScanError(*this);
    }
    if (image) {
        if (FScanMedium == WIAScanMedium::smFile) {
            // An existing file is removed before saving. The file path returns false, because true
            // is kept for a picture received in memory.
            QFile::remove(FFileName);
            image->SaveFile(FFileName);
            return false;
        }
        const QByteArray data = image->FileData();
        const QString format = image->FormatID();
        // The previous picture is cleared first, so a failure below leaves Graphic() with kind
        // None.
        FPicture = WIAPicture();
        // Format IDs are compared as exact text. Both bitmap IDs are decoded into a bitmap, while
        // the JPEG IDs keep the raw bytes.
        if (format == kFormatBMP || format == kFormatMemoryBMP) {
            QString reason;
            detect::Bitmap24 bitmap;
            if (!core::DecodeBmp(data, &bitmap, &reason))
                throw EWIAException(QStringLiteral("The scanned bitmap cannot be read: ") + reason);
            FPicture.kind = WIAPicture::Kind::Bitmap;
            FPicture.bitmap = std::move(bitmap);
        } else if (format == kFormatJPEG || format == kFormatJPEG2000 ||
                   format == kFormatJPEG2000X) {
            FPicture.kind = WIAPicture::Kind::Jpeg;
            FPicture.jpeg = data;
        } else {
            throw EWIAException(QStringLiteral("Unknown image format ") + format +
                                QStringLiteral(" when reading from memory steam"));
        }
        return true;
    }
    // No image and no exception means the user cancelled, since the transfer was asked with
    // cancelError false; only then is OnScanAbort called.
    if (!failed && OnScanAbort)
        OnScanAbort(*this);
    return false;
}

} // namespace tilvane::scan
