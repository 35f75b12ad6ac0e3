#pragma once

#include "scan/ScanTypes.h"
#include "scan/ScannerLaunch.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <memory>

namespace tilvane::scan {

class ScannerClient;

/// The scanner layer as the user-interface thread sees it: requests go to a worker thread
/// that talks to the scanning process (ScannerClient), results come back as queued signals.
/// Requests are numbered; an answer carries the number of its request, so that a caller can
/// drop answers it no longer waits for. Destroying it cancels a running scan and lets the
/// scanning process release the scanner library, waiting a bounded time for either.
class SaneScanner : public QObject {
    Q_OBJECT
  public:
    /// `presets` are device options set after the program's own settings on every scan.
    explicit SaneScanner(QList<OptionPreset> presets = {}, ScannerLaunch launch = DefaultScannerLaunch(),
                         QObject* parent = nullptr);
    ~SaneScanner() override;

    /// Replaces the presets for the scans started from now on.
    void setPresets(QList<OptionPreset> presets) { presets_ = std::move(presets); }

    /// Asks for the list of devices; answered by devicesListed.
    quint64 listDevices();
    /// Asks for the words of a device's "source" option; answered by sourcesListed.
    quint64 listSources(const QByteArray& device);
    /// Starts scanning one page, or every sheet of the feeder; answered by scanProgress,
    /// sheetScanned for each sheet of a feeder scan, and one scanEnded.
    quint64 startScan(const QByteArray& device, int dpi,
                      ScanSource source = ScanSource::Flatbed);
    /// Cancels scan `job` (nothing when it has ended), or gives up listing request `job`:
    /// a scanning process that has not answered it within the watchdog's cancel time is ended.
    void cancel(quint64 job);

  signals:
    void devicesListed(quint64 request, QList<tilvane::scan::SaneDeviceInfo> devices);
    void sourcesListed(quint64 request, QByteArray device, QStringList sources);
    void scanProgress(quint64 job, int percent);
    void sheetScanned(quint64 job, std::shared_ptr<tilvane::scan::ScanOutcome> sheet);
    void scanEnded(quint64 job, std::shared_ptr<tilvane::scan::ScanOutcome> outcome);
    /// A line for the activity log about the scanning process itself.
    void notice(const QString& text);

  private:
    QThread thread_;
    ScannerClient* client_; ///< lives on thread_, deleted there when it finishes
    QList<OptionPreset> presets_;
    quint64 lastRequest_ = 0;
};

} // namespace tilvane::scan
