/*
 * Starts the scanning program with posix_spawn and talks to it over a Unix stream socket pair. The
 * program gets its end of the socket as descriptor 3, its standard input from /dev/null, and its
 * standard output joined to its standard error. send writes each frame under a write lock, so a
 * cancel written from another thread does not mix with the reading thread's requests. next fills a
 * FrameReader by polling the socket until a whole frame is there or the timeout passes. Both kill
 * and quit end with the child collected and the socket closed.
 */
#include "ScannerProcess.h"

#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace tilvane::scan {

namespace {
// The descriptor on which the program finds its end of the socket.
constexpr int kChildSocket = 3;
// How long kill() waits after SIGTERM before it sends SIGKILL.
constexpr int kTermWaitMs = 1000;
} // namespace

ScannerProcess::~ScannerProcess() {
    kill();
}

bool ScannerProcess::start(const QString& program, QString* why) {
    const QByteArray path = QFile::encodeName(program);
    // Checked before spawning, so that a missing or non-executable program reports the file's own
    // error.
    if (access(path.constData(), X_OK) != 0) {
        *why = QStringLiteral("the scanning program %1 cannot be run: %2")
                   .arg(program, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    int ends[2];
    // SOCK_CLOEXEC keeps both ends out of any other program started meanwhile; the child receives
    // its end only through the dup2 onto descriptor 3.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        *why = QStringLiteral("no socket for the scanning program: ") +
               QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // dup2 onto itself would keep close-on-exec set.
    if (ends[1] == kChildSocket) {
        // After the move, the later dup2 makes a real copy on descriptor 3, and a copy made by
        // dup2 does not carry close-on-exec.
        const int moved = fcntl(ends[1], F_DUPFD_CLOEXEC, kChildSocket + 1);
        close(ends[1]);
        ends[1] = moved;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 2, 1); // a backend's chatter goes to the log
    posix_spawn_file_actions_adddup2(&actions, ends[1], kChildSocket);
    char* argv[] = {const_cast<char*>(path.constData()), nullptr};
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, path.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's end whether or not the spawn worked, so the socket reads end
    // of file once the child's copy is closed.
    close(ends[1]);
    if (failed != 0) {
        close(ends[0]);
        *why = QStringLiteral("the scanning program %1 did not start: %2")
                   .arg(program, QString::fromLocal8Bit(std::strerror(failed)));
        return false;
    }
    pid_ = pid;
    socket_ = ends[0];
    reader_ = protocol::FrameReader();
    return true;
}

bool ScannerProcess::send(protocol::Message type, const QByteArray& payload) {
    std::lock_guard<std::mutex> lock(writeMutex_);
    return socket_ >= 0 && protocol::WriteFrame(socket_, type, payload);
}

// Frames already buffered are returned before anything more is read, so several frames from one
// read come out one per call. A poll interrupted by a signal loops and works out the time left
// again.
ScannerProcess::Wait ScannerProcess::next(protocol::FrameView* frame, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (reader_.take(frame))
            return Wait::Frame;
        if (reader_.malformed() || socket_ < 0)
            return Wait::Gone;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return Wait::Quiet;
        pollfd p{socket_, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR)
            return Wait::Gone;
        if (ready > 0 && reader_.fill(socket_) == protocol::FrameReader::Fill::Closed)
            return Wait::Gone;
    }
}

bool ScannerProcess::waitForExit(int waitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        // ECHILD also counts as ended: there is no such child left to wait for.
        const pid_t done = waitpid(pid_, nullptr, WNOHANG);
        if (done == pid_ || (done < 0 && errno == ECHILD))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A SIGKILL is followed by a blocking waitpid, so the child is always collected. A second call
// finds pid_ and socket_ reset and does nothing more.
void ScannerProcess::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::kill(pid_, SIGCONT); // a stopped process takes its SIGTERM only once it runs
        if (!waitForExit(kTermWaitMs)) {
            ::kill(pid_, SIGKILL);
            while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        pid_ = -1;
    }
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (socket_ >= 0)
        close(socket_);
    socket_ = -1;
}

void ScannerProcess::quit(int waitMs) {
    {
        std::lock_guard<std::mutex> lock(writeMutex_);
        // Shutting only the writing side lets the program read end of file while it can still
        // write on the socket.
        if (socket_ >= 0)
            shutdown(socket_, SHUT_WR);
    }
    // If the program ends within waitMs, pid_ is cleared, so kill() only closes the socket.
    if (pid_ > 0 && waitForExit(waitMs))
        pid_ = -1;
    kill();
}

} // namespace tilvane::scan
