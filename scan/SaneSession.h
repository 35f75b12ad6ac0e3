#pragma once

#include "scan/ScanTypes.h"

#include <sane/sane.h>

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

namespace tilvane::scan {

class ScanPageAssembler;

/// The scanner layer's side of the worker thread: every call into the scanner library is made
/// here, on the thread this object lives in, except the cancel of a running scan. Listing the
/// devices and scanning block (network devices take seconds to answer, a page takes minutes),
/// so the user-interface thread only posts requests and receives the results as queued signals.
///
/// A device is opened for each scan and closed on every way out of it.
class SaneSession : public QObject {
    Q_OBJECT
  public:
    SaneSession() = default;

    /// Stops scan `job`. Safe from any thread: records the request and, when the job's scan is
    /// under way, cancels it on the device. Whatever the device reports after that, the job
    /// ends as cancelled.
    void cancel(quint64 job);

    /// Lists the devices; answers with devicesListed. Worker thread.
    void listDevices(quint64 request);
    /// Scans one page; answers with scanProgress while it reads and scanEnded once. Worker thread.
    void scan(quint64 job, const tilvane::scan::ScanRequest& request);
    /// Releases the scanner library. Worker thread, last call.
    void shutdown();

  signals:
    void devicesListed(quint64 request, QList<tilvane::scan::SaneDeviceInfo> devices);
    void scanProgress(quint64 job, int percent);
    void scanEnded(quint64 job, std::shared_ptr<tilvane::scan::ScanOutcome> outcome);

  private:
    bool ensureInit();
    bool cancelRequested(quint64 job) const { return cancelledJob_.load() == job; }
    ScanOutcome runScan(quint64 job, const ScanRequest& request);
    ScanOutcome configureAndRead(SANE_Handle handle, quint64 job, const ScanRequest& request);
    ScanOutcome readFrames(SANE_Handle handle, quint64 job, int dpi, ScanPageAssembler& page);

    bool inited_ = false;
    std::atomic<quint64> cancelledJob_{0};
    std::mutex handleMutex_; ///< guards the three fields below against cancel()
    SANE_Handle handle_ = nullptr;
    quint64 handleJob_ = 0;
    bool started_ = false; ///< the device is scanning: a cancel goes to the device
};

} // namespace tilvane::scan
