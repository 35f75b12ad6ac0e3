#pragma once

#include "scan/ScanTypes.h"
#include "scan/protocol/ScannerProtocol.h"

#include <sane/sane.h>

#include <QString>

#include <chrono>
#include <vector>

namespace tilvane::scan {

/// The scanning process's side of the socket: answers the window's requests with calls into
/// the scanner library, all of them on this one thread. A cancel is read between two reads
/// of the device (while waiting for data, where the device can be watched), answered at once,
/// and only then passed on to the device with sane_cancel, by the thread that reads. A
/// backend that hangs inside its cancel or close then hangs this process only, which the
/// window ends.
class ScannerService {
  public:
    explicit ScannerService(int socket) : socket_(socket) {}

    /// Serves requests until the window closes the socket; then releases the library.
    int run();

  private:
    struct Ending {
        ScanResult result = ScanResult::Failed;
        QString detail;
        QString reason;
        bool endOfStack = false; ///< a feeder scan found no further sheet
    };

    bool waitForRequest(protocol::FrameView* frame);
    void listDevices(const protocol::FrameView& frame);
    void listSources(const protocol::FrameView& frame);
    void scan(const protocol::FrameView& frame);
    Ending openAndScan(quint64 job, const ScanRequest& request, SANE_Handle* handle);
    Ending configureAndRead(SANE_Handle handle, quint64 job, const ScanRequest& request);
    /// Reads the frames of one page. `sheetsRead` is given for a feeder scan: the sheets read
    /// before this one, to tell the end of the stack from an empty feeder.
    Ending readSheet(SANE_Handle handle, quint64 job, int dpi, const int* sheetsRead);
    Ending readFrame(SANE_Handle handle, quint64 job);
    /// Takes the window's messages that have arrived, without waiting; true when the job
    /// is to stop (its cancel came, or the window went away).
    bool stopAsked(quint64 job);
    /// Waits until the device may have data (its select descriptor) or the window writes.
    void waitForData(int selectFd);
    bool flush(quint64 job);
    bool ensureInit();

    int socket_;
    protocol::FrameReader reader_;
    bool initialized_ = false;
    bool windowGone_ = false;
    bool stop_ = false;
    std::vector<char> out_;     ///< device bytes not yet sent, in its first outFill_ bytes
    std::size_t outFill_ = 0;
    std::chrono::steady_clock::time_point lastSent_;
};

} // namespace tilvane::scan
