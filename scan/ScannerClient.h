#pragma once

#include "scan/ScanTypes.h"
#include "scan/ScannerLaunch.h"
#include "scan/protocol/ScannerProtocol.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace tilvane::scan {

class ScanPageAssembler;
class ScannerProcess;

/// The window's side of its scanning process, on a worker thread of the window: requests go
/// to the process as messages, the device's bytes come back as they are read and are built
/// into the page here, and answers leave as queued signals. Nothing here calls the scanner
/// library.
///
/// A process serves listings and scans until a scan ends without a whole page; then it is
/// let go and the next request starts a fresh one.
///
/// The watchdog: a process that does not answer a cancel, or stays silent while it lists or
/// scans, for the times of ScanWatchdog, is ended, and so is one that has not closed its
/// device in time after a scan; a process that ends by itself is collected. Either way the
/// scan ends as NoResponse, and the next request starts a fresh process.
class ScannerClient : public QObject {
    Q_OBJECT
  public:
    explicit ScannerClient(ScannerLaunch launch);
    ~ScannerClient() override;

    /// Stops scan `job`. Safe from any thread: the process is told at once; whatever it
    /// reports after that, the job ends as cancelled (or as NoResponse, when it is silent).
    void cancel(quint64 job);
    /// Ends whatever runs, from any thread, without waiting longer than a moment; the next
    /// call of this object's thread is shutdown().
    void stop();

    /// Lists the devices; answers with devicesListed. Worker thread.
    void listDevices(quint64 request);
    /// Lists the words of the device's "source" option; answers with sourcesListed. Worker thread.
    void listSources(quint64 request, const QByteArray& device);
    /// Scans one page, or every sheet of the feeder; answers with scanProgress while it reads,
    /// sheetScanned for each sheet of a feeder scan, and scanEnded once. Worker thread.
    void scan(quint64 job, const tilvane::scan::ScanRequest& request);
    /// Lets the process release the scanner library and end. Worker thread, last call.
    void shutdown();

  signals:
    void devicesListed(quint64 request, QList<tilvane::scan::SaneDeviceInfo> devices);
    void sourcesListed(quint64 request, QByteArray device, QStringList sources);
    void scanProgress(quint64 job, int percent);
    /// One whole sheet of a feeder scan, in the order the feeder gave them.
    void sheetScanned(quint64 job, std::shared_ptr<tilvane::scan::ScanOutcome> sheet);
    void scanEnded(quint64 job, std::shared_ptr<tilvane::scan::ScanOutcome> outcome);
    /// Something for the activity log: a process that was ended, or could not be started.
    void notice(const QString& text);

  private:
    using Clock = std::chrono::steady_clock;

    bool ensureProcess(QString* why);
    /// Sends a listing request and waits, under the watchdog, until `take` accepts an answer.
    /// `what` names what is listed ("scanners") in the activity log's lines.
    void ask(quint64 request, protocol::Message message, const QByteArray& payload,
             const QString& what, const std::function<bool(const protocol::FrameView&)>& take);
    std::shared_ptr<ScannerProcess> process() const;
    /// Takes the process out of reach of cancel(); the next request starts a fresh one.
    std::shared_ptr<ScannerProcess> takeProcess();
    /// Ends the process (it is started again by the next request).
    void endProcess();
    /// Lets the process release the scanner library and end; ends it when that takes longer
    /// than the watchdog's quit time.
    void retireProcess();
    ScanOutcome runScan(quint64 job, const ScanRequest& request);
    /// Waits until the process says its device is closed; ends it when that takes too long.
    /// Every scan ends with it, so each request finds the process idle.
    void waitUntilIdle();
    bool cancelRequested(quint64 job) const { return cancelledJob_.load() == job; }
    /// The time a cancel of `job` was sent, if one was.
    bool cancelSentAt(quint64 job, Clock::time_point* at) const;

    ScannerLaunch launch_;
    mutable std::mutex processMutex_; ///< guards process_, cancelJob_ and cancelAt_
    std::shared_ptr<ScannerProcess> process_;
    quint64 cancelJob_ = 0;
    Clock::time_point cancelAt_;
    std::atomic<quint64> cancelledJob_{0};
    std::atomic<bool> stopping_{false};
    bool idle_ = true;         ///< the process has no device open
    bool requestSent_ = false; ///< the scan under way has reached the process
};

} // namespace tilvane::scan
