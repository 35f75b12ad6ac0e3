#pragma once

#include "detect/Bitmap24.h"
#include "scan/DeviceList.h"
#include "scan/SaneScanner.h"
#include "scan/ScanTypes.h"
#include "scan/wia/WIAScan.h"
#include "ui/commands/ScanService.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

namespace tilvane::core {
struct Settings;
}

namespace tilvane::ui {
class MainWindow;
}

namespace tilvane::scan {

class ScanProgressWindow;

/// The scan dialog: the only way a page enters from a scanner. It lists the WIA devices first
/// and then the devices of the scanner library (in the place of the first protocol, with its
/// kind tag), lets the user pick one and a quality, and scans; or, for the main window's
/// instant scan, scans at once with the remembered device and resolution. A scanned page goes
/// to the main window, which names it, detects its stamps and shows it.
///
/// Scanning through the scanner library runs on its worker thread: the dialog (or, for an
/// instant scan, the main window) stays responsive, a progress window with Cancel shows how
/// far the page has come, and Scan, F5 and Open File cannot start anything until the scan
/// has ended. A WIA scan runs inside WIA's own transfer window, as WIA requires.
class ScanDialog : public QDialog, public ui::ScanService {
    Q_OBJECT
  public:
    /// `wia`: the WIA automation layer (none: this system has no WIA). `saneOptions`: device
    /// options set on every scan after the program's own (for virtual devices).
    explicit ScanDialog(std::shared_ptr<wia::IWiaAutomation> wia = nullptr,
                        QList<OptionPreset> saneOptions = {}, QWidget* parent = nullptr);
    ~ScanDialog() override;

    /// The main window receives the pages and holds the settings. It is created after this
    /// dialog and attached here before anything is scanned.
    void attachMainWindow(ui::MainWindow* window);

    /// Opens the dialog (modal) for choosing a device and a resolution, then scanning.
    void scan() override;
    /// Scans with the remembered device at the remembered resolution, without the dialog.
    void instantScan() override;

    /// True from the start of a scan (for an instant scan, from its device listing) until it
    /// has ended and its messages are answered.
    bool scanning() const { return busy_; }
    WIAScan& wiaScan() { return wiaScan_; }

  signals:
    /// The scanner has delivered a page (or a sheet of the feeder); it goes to the main window
    /// next.
    void pageReceived();
    /// A scan has ended, whatever its result, after its messages and the hand-over.
    void scanFinished();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    /// Escape, the close button and Cancel: closing while a scan runs cancels it first.
    void reject() override;

  private:
    void buildLayout();
    void fitQualityRow();
    core::Settings& settings();
    void collectDevices(std::function<void()> then);
    void devicesListed(quint64 request, QList<tilvane::scan::SaneDeviceInfo> devices);
    void fillDeviceCombo();
    void validateControls();
    void onQualityChanged(int index);
    /// Asks the chosen device for its paper sources; the "Source" row stays hidden unless it
    /// has a document feeder.
    void onDeviceChanged(int index);
    void sourcesListed(quint64 request, const QByteArray& device, const QStringList& sources);
    void showSourceRow(bool shown);
    void onScanClicked();
    void scanSelected();
    void onCancelClicked();
    void startSaneScan(const QByteArray& device);
    void saneScanProgress(quint64 job, int percent);
    void saneSheetScanned(quint64 job, std::shared_ptr<tilvane::scan::ScanOutcome> sheet);
    void saneScanEnded(quint64 job, std::shared_ptr<tilvane::scan::ScanOutcome> outcome);
    void scanWia();
    void onWiaScanError();
    void onWiaScanAbort();
    void cancelScan();
    void showProgress(const QString& text);
    void finishBusy();
    void interrupted(const QString& text);
    void handOver(detect::Bitmap24 page, int dpi);
    void endOfScan();

    QWidget* messageParent();
    void inform(const QString& text);
    void warn(const QString& text);
    void showError(const QString& text);
    void log(const QString& text);

    QPointer<ui::MainWindow> main_;
    SaneScanner sane_;
    WIAScan wiaScan_;
    DeviceList devices_;
    QStringList listedWia_; ///< WIA names of the listing under way

    bool instantScan_ = false;
    bool scanSucceeded_ = false;
    bool scanInterrupted_ = false;
    bool busy_ = false;    ///< a scan runs (an instant scan from its listing on)
    bool listing_ = false; ///< waiting for the scanner library's device list
    bool cancelRequested_ = false;
    bool closeWhenEnded_ = false;
    quint64 listRequest_ = 0;
    quint64 scanJob_ = 0;
    quint64 sourcesRequest_ = 0;
    bool feederOffered_ = false; ///< the chosen device has a document feeder
    int sheetsReceived_ = 0;     ///< sheets of the feeder scan under way handed over
    bool handingSheets_ = false; ///< a sheet is with the window now
    std::deque<std::shared_ptr<ScanOutcome>> pendingSheets_; ///< sheets that came meanwhile
    std::shared_ptr<ScanOutcome> endedMeanwhile_; ///< the scan's end, while sheets were handed over
    std::function<void()> afterListing_;
    QPointer<ScanProgressWindow> progress_;

    // The dialog's controls.
    QWidget* settingsArea_ = nullptr;
    QComboBox* scannerCombo_ = nullptr;
    QComboBox* qualityCombo_ = nullptr;
    QSpinBox* dpiSpin_ = nullptr;
    QLabel* sourceLabel_ = nullptr;
    QComboBox* sourceCombo_ = nullptr;
    QLabel* dpiLabel_ = nullptr;
    QPushButton* scanButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

} // namespace tilvane::scan
