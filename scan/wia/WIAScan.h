#pragma once

#include "detect/Bitmap24.h"
#include "scan/wia/WiaAutomation.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>

namespace tilvane::scan {

enum class ScanFileFormat { sffAuto, sffBMP, sffBMPRAW, sffJPEG, sffGIF, sffPNG, sffTIFF };
enum class WIAScanMedium { smFile, smMemory };
enum class WIAPresence { wpNo, wpYes, wpUnknown };
enum class WIAIntent { wiColor, wiGrayscale };
enum class WIAScanArea { wsaFull, wsaPartial };

/// The error the WIA component raises. The main window's event loop shows its message in an
/// error box; it never ends the program.
class EWIAException : public std::runtime_error {
  public:
    explicit EWIAException(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

  private:
    QString message_;
};

/// A picture received in memory: a bitmap (decoded), or a JPEG image (kept as its bytes,
/// decoded by whoever takes it).
struct WIAPicture {
    enum class Kind { None, Bitmap, Jpeg };
    Kind kind = Kind::None;
    detect::Bitmap24 bitmap;
    QByteArray jpeg;
};

/// Scans one page through Windows Image Acquisition: lists the WIA scanners, connects to one
/// by name, writes the scan settings into its properties, runs the transfer and keeps the
/// image in memory (or writes it to a file). It reaches WIA only through the automation
/// interface it is given. User-interface thread only: a transfer blocks inside WIA's own
/// progress window.
///
/// Property IDs are the WIA standard's, passed as decimal text. Every property access first
/// checks that the component is open with a connected device and wraps any failure of the
/// automation layer into an EWIAException whose message ends with the layer's own message.
class WIAScan {
  public:
    explicit WIAScan(std::shared_ptr<wia::IWiaAutomation> automation);

    // Published properties.
    bool Open() const { return FOpen; }
    /// true: lists the WIA scanners again (every time); false: only closes.
    void SetOpen(bool open);
    const QString& SelectedDevice() const { return FSel; }
    /// Connects to the scanner of that name (the last one of the name wins). Raises when the
    /// component is not open or no scanner has the name.
    void SetSelectedDevice(const QString& name);
    int DPI() const { return FDPI; }
    /// Capped at the device's resolution, then the scan area is clamped to the bed.
    void SetDPI(int value);
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& name) { FFileName = name; }
    ScanFileFormat Format() const { return FFormat; }
    void SetFormat(ScanFileFormat format) { FFormat = format; }
    WIAPresence WIAPresent() const { return FWIAPresent; }
    WIAScanMedium ScanMedium() const { return FScanMedium; }
    void SetScanMedium(WIAScanMedium medium) { FScanMedium = medium; }
    WIAIntent Intent() const { return FIntent; }
    void SetIntent(WIAIntent intent) { FIntent = intent; }
    int Brightness() const { return FBrightness; }
    void SetBrightness(int value); ///< clamped to -100..100
    int Contrast() const { return FContrast; }
    void SetContrast(int value); ///< clamped to -100..100
    WIAScanArea ScanArea() const { return FScanArea; }
    void SetScanArea(WIAScanArea area);
    int ScanStartX() const { return FStartX; }
    void SetScanStartX(int value);
    int ScanStartY() const { return FStartY; }
    void SetScanStartY(int value);
    int ScanWidth() const { return FScWidth; }
    void SetScanWidth(int value);
    int ScanHeight() const { return FScHeight; }
    void SetScanHeight(int value);

    /// Raised when the transfer fails, and when the user cancels it.
    std::function<void(WIAScan&)> OnScanError;
    std::function<void(WIAScan&)> OnScanAbort;
    /// The warning and error boxes of PrepareScan (single OK button).
    std::function<void(const QString&)> OnWarning;
    std::function<void(const QString&)> OnError;

    // Public read-only properties.
    const QStringList& Devices() const { return FDevices; }
    int BedWidth();  ///< thousandths of an inch; 0 when the device does not say
    int BedHeight(); ///< thousandths of an inch; 0 when the device does not say
    int BedWidthDPI();
    int BedHeightDPI();
    int BedWidthPix();
    int BedHeightPix();
    const WIAPicture& Graphic() const { return FPicture; }

    // Property access.
    bool DeviceHasProperty(int prop);
    bool DeviceHasWriteableProperty(int prop);
    QVariant GetDeviceProperty(int prop);
    void SetDeviceProperty(int prop, const QVariant& value);
    bool ItemHasProperty(int prop);
    bool ItemHasWriteableProperty(int prop);
    QVariant GetItemProperty(int prop);
    void SetItemProperty(int prop, const QVariant& value);

    /// Writes the scan settings into the device; false (after a box) when it cannot scan so.
    bool PrepareScan();
    /// Prepares and runs the transfer; true when a picture was received in memory.
    bool PerformScan();

  private:
    void CheckValid() const;
    void ClampArea();
    wia::IWiaItem& Item();

    std::shared_ptr<wia::IWiaAutomation> automation_;
    std::shared_ptr<wia::IWiaItem> item_; ///< the flatbed item of the connected device

    int FDPI = 150;
    bool FOpen = false;
    QStringList FDevices;
    QString FSel;
    std::shared_ptr<wia::IWiaDevice> FSelDevice;
    ScanFileFormat FFormat = ScanFileFormat::sffAuto;
    QString FFileName;
    WIAPresence FWIAPresent = WIAPresence::wpUnknown;
    WIAScanMedium FScanMedium = WIAScanMedium::smMemory;
    WIAPicture FPicture;
    WIAIntent FIntent = WIAIntent::wiColor;
    int FBrightness = 0;
    int FContrast = 0;
    WIAScanArea FScanArea = WIAScanArea::wsaFull;
    int FMaxDPI = 12000;
    int FStartX = 0;
    int FStartY = 0;
    int FScWidth = 0;
    int FScHeight = 0;
};

} // namespace tilvane::scan
