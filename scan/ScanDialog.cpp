#include "ScanDialog.h"

#include "core/JpegDecoder.h"
#include "core/Settings.h"
#include "scan/ScanProgressWindow.h"
#include "scan/protocol/FeederSource.h"
#include "scan/wia/NoWiaAutomation.h"
#include "ui/TilvaneApplication.h"
#include "ui/mainwindow/MainWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>

#include <algorithm>
#include <new>
#include <utility>

namespace tilvane::scan {

namespace {

const QString kPanelButtonStyle =
    QStringLiteral("QPushButton { background: #2B579A; color: #F0E7E0; border: 2px solid #F0E7E0;"
                   " font-weight: bold; font-size: 17px; }"
                   "QPushButton:hover { background: #3E6DB5; }"
                   "QPushButton:pressed { background: #DD542A; }"
                   "QPushButton:disabled { color: #8D9FBD; border-color: #8D9FBD; }");

const QString kTips = QStringLiteral(
    "* Leave a bit of gap between stamps when scanning. Adjacent stamps may be recognized as "
    "one single object instead of multiple.\n\n"
    "* This software has been developed with flatbed scanners in mind. Scanning with handheld "
    "scanners is not recommended.\n\n"
    "* Adjust detected stamps if necessary - set cropping area, angle or add missing stamps "
    "manually.");

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    return label;
}

} // namespace

ScanDialog::ScanDialog(std::shared_ptr<wia::IWiaAutomation> wia, QList<OptionPreset> saneOptions,
                       QWidget* parent)
    : QDialog(parent), sane_(std::move(saneOptions)),
      wiaScan_(wia ? std::move(wia) : std::make_shared<wia::NoWiaAutomation>()) {
    setObjectName(QStringLiteral("scanDialog"));
    buildLayout();
    connect(&sane_, &SaneScanner::devicesListed, this, &ScanDialog::devicesListed);
    connect(&sane_, &SaneScanner::sourcesListed, this, &ScanDialog::sourcesListed);
    connect(&sane_, &SaneScanner::scanProgress, this, &ScanDialog::saneScanProgress);
    connect(&sane_, &SaneScanner::sheetScanned, this, &ScanDialog::saneSheetScanned);
    connect(&sane_, &SaneScanner::scanEnded, this, &ScanDialog::saneScanEnded);
    connect(&sane_, &SaneScanner::notice, this, &ScanDialog::log);
    wiaScan_.OnScanError = [this](WIAScan&) { onWiaScanError(); };
    wiaScan_.OnScanAbort = [this](WIAScan&) { onWiaScanAbort(); };
    wiaScan_.OnWarning = [this](const QString& text) { warn(text); };
    wiaScan_.OnError = [this](const QString& text) { showError(text); };
}

ScanDialog::~ScanDialog() = default;

void ScanDialog::attachMainWindow(ui::MainWindow* window) {
    main_ = window;
}

core::Settings& ScanDialog::settings() {
    return main_->workspace().settings;
}

void ScanDialog::fitQualityRow() {
    // The quality list shows its longest text whole in the dialog's font; the DPI field and
    // its label move right and the field gives up spare width to make room.
    constexpr int kGap = 6, kRight = 539, kRowTop = 55, kRowHeight = 26;
    qualityCombo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const int comboWidth =
        std::max(qualityCombo_->geometry().width(), qualityCombo_->sizeHint().width());
    const int labelWidth = dpiLabel_->sizeHint().width();
    const int left = qualityCombo_->geometry().left();
    const int spinWidth = std::clamp(kRight - labelWidth - 2 * kGap - (left + comboWidth),
                                     dpiSpin_->minimumSizeHint().width(), 76);
    qualityCombo_->setGeometry(left, kRowTop, comboWidth, kRowHeight);
    dpiSpin_->setGeometry(left + comboWidth + kGap, kRowTop, spinWidth, kRowHeight);
    dpiLabel_->setGeometry(dpiSpin_->geometry().right() + 1 + kGap, kRowTop + 3, labelWidth, 20);
}

void ScanDialog::buildLayout() {
    setWindowTitle(QStringLiteral("Scan image >>>"));
    setFixedSize(551, 330);
    setModal(true);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(13);
    setFont(font);
    setStyleSheet(QStringLiteral("QDialog#scanDialog { background: #2B579A; }"
                                 "QWidget#settingsArea > QLabel { color: white; }"));

    settingsArea_ = new QWidget(this);
    settingsArea_->setObjectName(QStringLiteral("settingsArea"));
    settingsArea_->setGeometry(0, 0, 551, 330);

    MakeLabel(settingsArea_, "scannerCaption", QStringLiteral("Scanner device:"),
              QRect(12, 20, 120, 20));
    scannerCombo_ = new QComboBox(settingsArea_);
    scannerCombo_->setObjectName(QStringLiteral("scannerCombo"));
    scannerCombo_->setGeometry(134, 17, 405, 26);

    MakeLabel(settingsArea_, "qualityCaption", QStringLiteral("Scanning quality:"),
              QRect(12, 58, 120, 20));
    qualityCombo_ = new QComboBox(settingsArea_);
    qualityCombo_->setObjectName(QStringLiteral("qualityCombo"));
    qualityCombo_->setGeometry(134, 55, 285, 26);
    qualityCombo_->addItems({QStringLiteral("Low quality (300 DPI - fast)"),
                             QStringLiteral("Medium quality (600 DPI - recommended)"),
                             QStringLiteral("High quality (900 DPI - slow)"),
                             QStringLiteral("Custom quality - set value:")});
    dpiSpin_ = new QSpinBox(settingsArea_);
    dpiSpin_->setObjectName(QStringLiteral("dpiSpin"));
    dpiSpin_->setGeometry(427, 55, 76, 26);
    dpiSpin_->setRange(200, 19200);
    dpiSpin_->setSingleStep(50);
    dpiSpin_->setValue(300);
    dpiLabel_ = MakeLabel(settingsArea_, "dpiLabel", QStringLiteral("DPI"), QRect(509, 58, 30, 20));
    fitQualityRow();

    // Beside SCAN, for devices with a document feeder only.
    sourceLabel_ = MakeLabel(settingsArea_, "sourceCaption", QStringLiteral("Source:"),
                             QRect(12, 104, 120, 20));
    sourceCombo_ = new QComboBox(settingsArea_);
    sourceCombo_->setObjectName(QStringLiteral("sourceCombo"));
    sourceCombo_->setGeometry(134, 101, 185, 26);
    sourceCombo_->addItems({core::kScanSourceFlatbed, core::kScanSourceFeeder});
    showSourceRow(false);

    scanButton_ = new QPushButton(QStringLiteral("SCAN"), settingsArea_);
    scanButton_->setObjectName(QStringLiteral("scanButton"));
    scanButton_->setGeometry(329, 94, 100, 40);
    scanButton_->setStyleSheet(kPanelButtonStyle);
    scanButton_->setAutoDefault(false);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), settingsArea_);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setGeometry(439, 94, 100, 40);
    cancelButton_->setStyleSheet(kPanelButtonStyle);
    cancelButton_->setAutoDefault(false);

    auto* band = new QWidget(settingsArea_);
    band->setObjectName(QStringLiteral("tipsBand"));
    band->setGeometry(0, 148, 551, 182);
    band->setAttribute(Qt::WA_StyledBackground);
    band->setStyleSheet(QStringLiteral("QWidget#tipsBand { background: #F0F0F0; }"
                                       "QLabel { color: #333333; }"));
    auto* warningIcon = new QLabel(band);
    warningIcon->setObjectName(QStringLiteral("warningIcon"));
    warningIcon->setGeometry(8, 27, 128, 128);
    // The style's warning icon, brought to the picture's size when it has no large version.
    warningIcon->setAlignment(Qt::AlignCenter);
    warningIcon->setPixmap(style()
                               ->standardIcon(QStyle::SP_MessageBoxWarning)
                               .pixmap(128, 128)
                               .scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    QLabel* heading = MakeLabel(band, "tipsHeading", QStringLiteral("Tips on successful scanning"),
                                QRect(146, 8, 395, 20));
    QFont headingFont = font;
    headingFont.setBold(true);
    heading->setFont(headingFont);
    QLabel* tips = MakeLabel(band, "tipsText", kTips, QRect(146, 32, 395, 146));
    QFont tipsFont = font;
    tipsFont.setPixelSize(11);
    tips->setFont(tipsFont);
    tips->setWordWrap(true);
    tips->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    connect(qualityCombo_, &QComboBox::currentIndexChanged, this, &ScanDialog::onQualityChanged);
    connect(scannerCombo_, &QComboBox::currentIndexChanged, this, &ScanDialog::onDeviceChanged);
    connect(scanButton_, &QPushButton::clicked, this, &ScanDialog::onScanClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &ScanDialog::onCancelClicked);
}

void ScanDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // On showing: 200 pixels from the top of the screen, centred across it.
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + area.width() / 2 - width() / 2, area.y() + 200);
    }
}

void ScanDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // A device list still on its way is of no use to a closed dialog.
    if (!busy_) {
        if (listing_)
            sane_.cancel(listRequest_);
        listing_ = false;
        afterListing_ = nullptr;
    }
}

void ScanDialog::validateControls() {
    const bool custom = qualityCombo_->currentIndex() == 3;
    dpiSpin_->setVisible(custom);
    dpiLabel_->setVisible(custom);
    // Until the device list has come, there is nothing to choose or scan with.
    scannerCombo_->setEnabled(!listing_);
    scanButton_->setEnabled(!listing_);
    scannerCombo_->setPlaceholderText(listing_ ? QStringLiteral("Looking for scanners...")
                                               : QString());
}

void ScanDialog::onQualityChanged(int index) {
    validateControls();
    if (const int dpi = DpiForQualityIndex(index); dpi > 0)
        dpiSpin_->setValue(dpi);
}

void ScanDialog::showSourceRow(bool shown) {
    feederOffered_ = shown;
    sourceLabel_->setVisible(shown);
    sourceCombo_->setVisible(shown);
}

void ScanDialog::onDeviceChanged(int index) {
    showSourceRow(false);
    sourcesRequest_ = 0;
    const DeviceEntry entry = devices_.entries.value(index);
    if (index < 0 || entry.kind == DeviceKind::dkWIA || instantScan_)
        return;
    const QByteArray device = SaneDeviceFor(devices_, entry.text);
    if (!device.isEmpty())
        sourcesRequest_ = sane_.listSources(device);
}

void ScanDialog::sourcesListed(quint64 request, const QByteArray& device,
                               const QStringList& sources) {
    if (request != sourcesRequest_ || !main_)
        return;
    sourcesRequest_ = 0;
    const DeviceEntry entry = devices_.entries.value(scannerCombo_->currentIndex());
    if (SaneDeviceFor(devices_, entry.text) != device || FeederSourceOf(sources).isEmpty())
        return;
    sourceCombo_->setCurrentText(settings().ScanSource);
    showSourceRow(true);
}

void ScanDialog::collectDevices(std::function<void()> then) {
    wiaScan_.SetOpen(true); // lists the WIA scanners; never raises
    listedWia_ = wiaScan_.WIAPresent() == WIAPresence::wpYes ? wiaScan_.Devices() : QStringList();
    // The WIA devices are listed at once, the scanner library's when its thread answers.
    devices_ = BuildDeviceList(listedWia_, {});
    fillDeviceCombo();
    listing_ = true;
    afterListing_ = std::move(then);
    listRequest_ = sane_.listDevices();
}

void ScanDialog::devicesListed(quint64 request, QList<SaneDeviceInfo> devices) {
    if (request != listRequest_ || !listing_)
        return;
    listing_ = false;
    devices_ = BuildDeviceList(listedWia_, devices);
    fillDeviceCombo();
    validateControls();
    if (auto then = std::move(afterListing_)) {
        afterListing_ = nullptr;
        then();
    }
}

void ScanDialog::fillDeviceCombo() {
    const QSignalBlocker block(scannerCombo_);
    scannerCombo_->clear();
    for (const DeviceEntry& e : devices_.entries)
        scannerCombo_->addItem(e.text, static_cast<int>(e.kind));
    scannerCombo_->setCurrentIndex(-1);
}

void ScanDialog::scan() {
    if (busy_ || isVisible() || !main_)
        return;
    scanSucceeded_ = false;
    instantScan_ = false;
    const core::Settings& s = settings();
    dpiSpin_->setValue(s.ScanDPI < 0 ? 300 : s.ScanDPI);
    {
        const QSignalBlocker block(qualityCombo_);
        qualityCombo_->setCurrentIndex(QualityIndexForDpi(dpiSpin_->value()));
    }
    collectDevices([this] {
        scannerCombo_->setCurrentIndex(
            PreselectDevice(devices_.entries, settings().DefaultScanner));
    });
    validateControls();
    settingsArea_->setEnabled(true);
    exec();
}

void ScanDialog::instantScan() {
    if (busy_ || isVisible() || !main_)
        return;
    scanSucceeded_ = false;
    const core::Settings& s = settings();
    dpiSpin_->setValue(s.ScanDPI < 0 ? 300 : s.ScanDPI);
    // The page keeps its resolution until a new page has arrived.
    instantScan_ = true;
    busy_ = true;
    cancelRequested_ = false;
    closeWhenEnded_ = false;
    showProgress(QStringLiteral("Looking for scanners..."));
    collectDevices([this] { onScanClicked(); });
}

void ScanDialog::onScanClicked() {
    // An error of the WIA component ends here, in the error box the program shows for any
    // error that escapes a handler: unwinding through the toolkit's own frames on its way to
    // the event loop would skip their clean-up.
    try {
        scanSelected();
    } catch (const EWIAException& e) {
        showError(ui::TilvaneApplication::errorText(e.message()));
    } catch (const std::bad_alloc&) {
        showError(QStringLiteral("Out of memory."));
    } catch (const std::exception& e) {
        showError(ui::TilvaneApplication::errorText(QString::fromLocal8Bit(e.what())));
    }
}

void ScanDialog::scanSelected() {
    if (devices_.entries.isEmpty()) {
        finishBusy();
        inform(QStringLiteral("No devices on system!"));
        endOfScan();
        return;
    }
    if (scannerCombo_->currentIndex() < 0 && !instantScan_) {
        warn(QStringLiteral("Choose a scanner device please!"));
        scannerCombo_->setFocus();
        return;
    }
    settingsArea_->setEnabled(false);
    scanInterrupted_ = false;
    core::Settings& s = settings();
    if (instantScan_) {
        const int index = FindEntry(devices_.entries, s.DefaultScanner);
        if (index < 0) {
            // The panel stays off; the dialog turns it on before it is shown again.
            finishBusy();
            warn(QStringLiteral("Device \"") + s.DefaultScanner + QStringLiteral("\" not found!"));
            endOfScan();
            return;
        }
        scannerCombo_->setCurrentIndex(index);
    } else {
        s.DefaultScanner = scannerCombo_->currentText();
        // Only a device with a feeder offers the choice; the remembered one stays otherwise.
        if (feederOffered_)
            s.ScanSource = sourceCombo_->currentText();
    }
    s.ScanDPI = dpiSpin_->value();
    scanSucceeded_ = false;

    const DeviceEntry entry = devices_.entries.value(scannerCombo_->currentIndex());
    if (entry.kind == DeviceKind::dkWIA) {
        scanWia();
        return;
    }
    const QByteArray device = SaneDeviceFor(devices_, entry.text);
    if (device.isEmpty()) {
        settingsArea_->setEnabled(true);
        finishBusy();
        endOfScan();
        return;
    }
    startSaneScan(device);
}

void ScanDialog::onCancelClicked() {
    close();
}

void ScanDialog::reject() {
    if (busy_) {
        // Closing while a scan runs cancels it; the dialog closes once the scan has ended.
        closeWhenEnded_ = true;
        cancelScan();
        return;
    }
    QDialog::reject();
}

void ScanDialog::showProgress(const QString& text) {
    if (progress_) {
        progress_->setProgress(0, text);
        return;
    }
    // Over the shown dialog it is one more window of the dialog, which stays closable; for an
    // instant scan it keeps the main window's commands from starting anything meanwhile.
    const bool overDialog = isVisible();
    QWidget* owner = overDialog ? static_cast<QWidget*>(this) : main_.data();
    progress_ = new ScanProgressWindow(owner);
    progress_->setWindowModality(overDialog ? Qt::NonModal : Qt::ApplicationModal);
    connect(progress_, &ScanProgressWindow::cancelRequested, this, &ScanDialog::cancelScan);
    progress_->start(text);
}

void ScanDialog::finishBusy() {
    busy_ = false;
    listing_ = false;
    afterListing_ = nullptr;
    if (progress_) {
        progress_->hide();
        progress_->deleteLater(); // it may be inside its own Cancel signal
        progress_ = nullptr;
    }
}

void ScanDialog::startSaneScan(const QByteArray& device) {
    busy_ = true;
    cancelRequested_ = false;
    sheetsReceived_ = 0;
    showProgress(QStringLiteral("Scanning..."));
    // The dialog scans the feeder only where it offered it; an instant scan asks for the
    // remembered source, and a device without a feeder scans its glass.
    const bool feeder =
        settings().ScanSource == core::kScanSourceFeeder && (instantScan_ || feederOffered_);
    scanJob_ = sane_.startScan(device, settings().ScanDPI,
                               feeder ? ScanSource::Feeder : ScanSource::Flatbed);
}

void ScanDialog::saneSheetScanned(quint64 job, std::shared_ptr<ScanOutcome> sheet) {
    // Sheets that come after Cancel are not wanted; those before it stay with the window.
    if (job != scanJob_ || !sheet || cancelRequested_)
        return;
    pendingSheets_.push_back(std::move(sheet));
    // The window may ask something while it takes a sheet; sheets that come meanwhile wait
    // their turn here, so that they reach it one at a time and in order.
    if (handingSheets_)
        return;
    handingSheets_ = true;
    while (!pendingSheets_.empty() && !cancelRequested_) {
        std::shared_ptr<ScanOutcome> next = std::move(pendingSheets_.front());
        pendingSheets_.pop_front();
        ++sheetsReceived_;
        if (progress_)
            progress_->setProgress(0,
                                   QStringLiteral("Scanning sheet %1...").arg(sheetsReceived_ + 1));
        emit pageReceived();
        if (main_)
            main_->acceptFeederSheet(std::move(next->page), next->dpi);
    }
    pendingSheets_.clear();
    handingSheets_ = false;
    if (auto ended = std::exchange(endedMeanwhile_, nullptr))
        saneScanEnded(job, std::move(ended));
}

void ScanDialog::saneScanProgress(quint64 job, int percent) {
    if (job == scanJob_ && progress_ && !cancelRequested_)
        progress_->setProgress(percent);
}

void ScanDialog::cancelScan() {
    if (!busy_ || cancelRequested_)
        return;
    cancelRequested_ = true;
    if (scanJob_ != 0) {
        sane_.cancel(scanJob_);
        return;
    }
    if (listing_) {
        // An instant scan cancelled while it looks for its device: nothing was started. The
        // listing is cancelled too, so that a process that never answers it is ended.
        sane_.cancel(listRequest_);
        finishBusy();
        interrupted(QStringLiteral("Scanning has been interrupted by user."));
        endOfScan();
    }
}

void ScanDialog::saneScanEnded(quint64 job, std::shared_ptr<ScanOutcome> outcome) {
    if (job != scanJob_ || !outcome)
        return;
    if (handingSheets_) { // the end follows the sheets still being handed over
        endedMeanwhile_ = std::move(outcome);
        return;
    }
    scanJob_ = 0;
    // A cancel asked for is a cancel, even when the page was complete by then; a scanner
    // that did not answer it is reported as such.
    const ScanResult result = cancelRequested_ && outcome->result != ScanResult::NoResponse
                                  ? ScanResult::Cancelled
                                  : outcome->result;
    finishBusy();
    settingsArea_->setEnabled(true);
    switch (result) {
    case ScanResult::Scanned:
        scanSucceeded_ = true;
        if (outcome->sheets > 0) { // every sheet of the feeder has been handed over
            if (isVisible())
                accept();
        } else if (!scanInterrupted_) {
            handOver(std::move(outcome->page), outcome->dpi);
        }
        break;
    case ScanResult::FeederEmpty:
        inform(QStringLiteral("The document feeder is empty."));
        break;
    case ScanResult::Cancelled:
        interrupted(QStringLiteral("Scanning has been interrupted by user."));
        break;
    case ScanResult::Failed:
        log(QStringLiteral("Scanning failed: ") + outcome->detail);
        interrupted(QStringLiteral("Scanning has been interrupted."));
        break;
    case ScanResult::OpenFailed:
        log(QStringLiteral("Scanning failed: ") + outcome->detail);
        inform(outcome->reason.isEmpty()
                   ? QStringLiteral("Device not found, try another device.")
                   : QStringLiteral("Device not found, try another device.\n") + outcome->reason);
        break;
    case ScanResult::NoResponse:
        log(QStringLiteral("Scanning stopped: ") + outcome->detail);
        interrupted(QStringLiteral("The scanner did not respond. Scanning has been stopped."));
        break;
    case ScanResult::TooLarge:
        log(QStringLiteral("Scanning refused: ") + outcome->detail);
        warn(outcome->detail);
        break;
    }
    endOfScan();
}

void ScanDialog::scanWia() {
    // Whatever happens, the panel is on again and the scan over at the end; an error of the
    // component goes on to onScanClicked's error box.
    struct Ending {
        ScanDialog& f;
        ~Ending() {
            f.settingsArea_->setEnabled(true);
            f.finishBusy();
        }
    };
    busy_ = true;
    if (progress_)
        progress_->hide(); // WIA shows its own transfer window
    detect::Bitmap24 page;
    {
        Ending ending{*this};
        core::Settings& s = settings();
        wiaScan_.SetSelectedDevice(s.DefaultScanner);
        if (s.ScanDPI <= 0)
            s.ScanDPI = 300;
        wiaScan_.SetDPI(s.ScanDPI);
        wiaScan_.SetOpen(true);
        scanSucceeded_ = wiaScan_.PerformScan();
        if (scanSucceeded_) {
            const WIAPicture& picture = wiaScan_.Graphic();
            if (picture.kind == WIAPicture::Kind::Jpeg) {
                QString reason;
                if (!core::DecodeJpeg(picture.jpeg, &page, &reason))
                    throw EWIAException(QStringLiteral("The scanned JPEG image cannot be read: ") +
                                        reason);
            } else {
                page = picture.bitmap;
            }
        }
    }
    // The page carries the resolution the component scanned at, after the device's cap.
    if (scanSucceeded_ && !scanInterrupted_)
        handOver(std::move(page), wiaScan_.DPI());
    endOfScan();
}

void ScanDialog::onWiaScanError() {
    settingsArea_->setEnabled(true);
    interrupted(QStringLiteral("Scanning has been interrupted by error."));
}

void ScanDialog::onWiaScanAbort() {
    settingsArea_->setEnabled(true);
    interrupted(QStringLiteral("Scanning has been interrupted by user."));
}

void ScanDialog::interrupted(const QString& text) {
    scanInterrupted_ = true;
    settingsArea_->setEnabled(true);
    inform(text);
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

void ScanDialog::handOver(detect::Bitmap24 page, int dpi) {
    emit pageReceived();
    if (main_)
        main_->acceptScannedPage(std::move(page), dpi);
    if (isVisible())
        accept();
}

void ScanDialog::endOfScan() {
    if (main_)
        main_->validateControls();
    if (closeWhenEnded_) {
        closeWhenEnded_ = false;
        if (isVisible())
            QDialog::reject();
    }
    emit scanFinished();
}

QWidget* ScanDialog::messageParent() {
    return isVisible() ? static_cast<QWidget*>(this) : main_.data();
}

void ScanDialog::inform(const QString& text) {
    QMessageBox::information(messageParent(), QStringLiteral("Information"), text, QMessageBox::Ok);
}

void ScanDialog::warn(const QString& text) {
    QMessageBox::warning(messageParent(), QStringLiteral("Warning"), text, QMessageBox::Ok);
}

void ScanDialog::showError(const QString& text) {
    QMessageBox::critical(messageParent(), QStringLiteral("Error"), text, QMessageBox::Ok);
}

void ScanDialog::log(const QString& text) {
    if (main_)
        main_->log(text);
}

} // namespace tilvane::scan
