#pragma once

#include "scan/protocol/ScannerProtocol.h"

#include <QString>

#include <sys/types.h>

#include <mutex>

namespace tilvane::scan {

/// One running scanning process and the window's end of its socket. Writes may come from any
/// thread (a cancel is written by the user-interface thread); reads belong to one thread.
class ScannerProcess {
  public:
    ScannerProcess() = default;
    ~ScannerProcess();
    ScannerProcess(const ScannerProcess&) = delete;
    ScannerProcess& operator=(const ScannerProcess&) = delete;

    /// Starts `program` with its end of a socket pair as descriptor 3. False with the
    /// reason when it cannot be started.
    bool start(const QString& program, QString* why);
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    /// Sends one message; false when the process is gone.
    bool send(protocol::Message type, const QByteArray& payload);

    enum class Wait { Frame, Quiet, Gone };
    /// The next message, waiting at most `timeoutMs` for it; Gone when the process has
    /// closed its end, ended or sent something that is not a message.
    Wait next(protocol::FrameView* frame, int timeoutMs);

    /// Ends the process now: SIGTERM (and SIGCONT, so that a stopped process takes it), then
    /// SIGKILL when it has not ended within a second, and collects it.
    void kill();
    /// Closes the socket, which tells the process to release the library and end; kills it
    /// when it has not ended within `waitMs`.
    void quit(int waitMs);

  private:
    bool waitForExit(int waitMs);

    pid_t pid_ = -1;
    int socket_ = -1;
    std::mutex writeMutex_;
    protocol::FrameReader reader_;
};

} // namespace tilvane::scan
