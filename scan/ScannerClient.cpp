/*
 * Drives a separate scanning process from the window's worker thread. ensureProcess starts a
 * ScannerProcess when needed. The two listings go through ask, and scan goes through runScan,
 * which builds the page from the Data frames with a ScanPageAssembler. Every wait reads the
 * process in 50 ms ticks, so stop(), a cancel from another thread and the watchdog's cancel and
 * silence limits are checked between frames. The process pointer and the last cancel's job and
 * time are shared with the user-interface thread, under processMutex_ and in atomics. After each
 * scan, waitUntilIdle waits for Idle. A scan that reached the process but ended without a whole
 * page retires the process, so the next request starts a fresh one.
 */
#include "ScannerClient.h"

#include "scan/ScanPageAssembler.h"
#include "scan/ScannerProcess.h"

#include <functional>
#include <new>
#include <optional>

namespace tilvane::scan {

using protocol::FrameView;
using protocol::Message;

namespace {

/// How often the waits look at the clock, at a cancel and at the window closing.
constexpr int kTickMs = 50;

// Sets only the result and the detail; the page stays empty and sheets and dpi stay zero until a
// caller fills them in.
ScanOutcome Outcome(ScanResult result, const QString& detail = QString()) {
    ScanOutcome o;
    o.result = result;
    o.detail = detail;
    return o;
}

/// The refusal of a page of unknown height that grows past the limit while it is read.
QString GrewTooLargeText(int dpi) {
    // The pixel limit is shown in whole millions, so integer division rounds down a limit that is
    // not a whole number of millions.
    return QStringLiteral("The page scanned at %1 DPI grew beyond the %2 million pixels and %3 "
                          "pixels a side this program can hold. Please choose a lower "
                          "resolution.")
        .arg(dpi)
        .arg(detect::Bitmap24::kMaxPixels / 1'000'000)
        .arg(detect::Bitmap24::kMaxSide);
}

// Uses the steady clock, so a change of the wall clock neither shortens nor stretches the
// watchdog's limits.
qint64 MsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 t)
        .count();
}

} // namespace

// The process itself is not started here but by the first request.
ScannerClient::ScannerClient(ScannerLaunch launch) : launch_(std::move(launch)) {
    if (launch_.program.isEmpty())
        launch_.program = ScannerProgram();
}

// Kills whatever process is still held, instead of giving it time to release the library as
// shutdown() does.
ScannerClient::~ScannerClient() {
    endProcess();
}

// Returns a copy of the pointer taken under the mutex, so the caller keeps the process alive even
// if another call takes or replaces process_ meanwhile.
std::shared_ptr<ScannerProcess> ScannerClient::process() const {
    std::lock_guard<std::mutex> lock(processMutex_);
    return process_;
}

// running() only looks at the pid, so a process that died by itself still counts as running here
// until a send or next reports it gone. A new process is stored only once it has started, and it
// is marked idle because it has no device open yet.
bool ScannerClient::ensureProcess(QString* why) {
    if (const auto p = process(); p && p->running())
        return true;
    auto p = std::make_shared<ScannerProcess>();
    if (!p->start(launch_.program, why))
        return false;
    std::lock_guard<std::mutex> lock(processMutex_);
    process_ = std::move(p);
    idle_ = true;
    return true;
}

// Once the pointer is swapped out under the mutex, cancel() can no longer send to this process.
// idle_ is reset because no process is left whose device could be open.
std::shared_ptr<ScannerProcess> ScannerClient::takeProcess() {
    std::shared_ptr<ScannerProcess> p;
    {
        std::lock_guard<std::mutex> lock(processMutex_);
        p.swap(process_);
    }
    idle_ = true;
    return p;
}

// The kill runs outside processMutex_, so a cancel() is not held up for the second that kill() may
// wait.
void ScannerClient::endProcess() {
    if (const auto p = takeProcess())
        p->kill();
}

// The atomic is written first, so scan and runScan see the cancel even when no process exists. The
// job and the time it was sent are stored together under the mutex, for the watchdog. A later
// cancel replaces an earlier one: only the latest job counts as cancelled.
void ScannerClient::cancel(quint64 job) {
    cancelledJob_.store(job);
    std::shared_ptr<ScannerProcess> p;
    {
        std::lock_guard<std::mutex> lock(processMutex_);
        cancelJob_ = job;
        cancelAt_ = Clock::now();
        p = process_;
    }
    if (p)
        p->send(Message::Cancel, protocol::Pack(job));
}

// Only the most recent cancel is remembered, so a job that was cancelled earlier no longer matches
// once another job is cancelled.
bool ScannerClient::cancelSentAt(quint64 job, Clock::time_point* at) const {
    std::lock_guard<std::mutex> lock(processMutex_);
    if (cancelJob_ != job)
        return false;
    *at = cancelAt_;
    return true;
}

// Only sets the flag; the loops of ask, runScan and waitUntilIdle see it within one tick.
void ScannerClient::stop() {
    stopping_.store(true);
}

// devicesListed is emitted in every case. When the listing failed, timed out or was cut short by
// stop(), it carries an empty list, and any reason goes out as a notice.
void ScannerClient::listDevices(quint64 request) {
    QList<SaneDeviceInfo> devices;
    ask(request, Message::ListDevices, protocol::Pack(request), QStringLiteral("scanners"),
        [&](const FrameView& frame) {
            quint64 answered = 0;
            QList<SaneDeviceInfo> listed;
            if (frame.type != Message::Devices || !protocol::Unpack(frame, answered, listed) ||
                answered != request)
                return false;
            devices = std::move(listed);
            return true;
        });
    emit devicesListed(request, devices);
}

void ScannerClient::listSources(quint64 request, const QByteArray& device) {
    QStringList sources;
    ask(request, Message::ListSources, protocol::Pack(request, device),
        QStringLiteral("paper sources"), [&](const FrameView& frame) {
            quint64 answered = 0;
            QStringList listed;
            if (frame.type != Message::Sources || !protocol::Unpack(frame, answered, listed) ||
                answered != request)
                return false;
            sources = std::move(listed);
            return true;
        });
    // As with the devices, the sources go out empty when no answer was taken.
    emit sourcesListed(request, device, sources);
}

void ScannerClient::ask(quint64 request, Message message, const QByteArray& payload,
                        const QString& what, const std::function<bool(const FrameView&)>& take) {
    QString subject = what;
    // Upper-cases the first letter so the notice starts a sentence, e.g. "scanners" becomes
    // "Scanners".
    subject[0] = subject[0].toUpper();
    QString why;
    if (!ensureProcess(&why)) {
        emit notice(subject + QStringLiteral(" cannot be listed: ") + why);
        return;
    }
    const auto p = process();
    if (!p->send(message, payload)) {
        // A failed send means the socket is closed; ending the process lets the next request start
        // a new one.
        endProcess();
        emit notice(subject + QStringLiteral(" cannot be listed: the scanning process ended."));
        return;
    }
    // The silence limit runs from the request and is never reset, so frames that are not the
    // answer do not extend it.
    const Clock::time_point asked = Clock::now();
    for (;;) {
        FrameView frame;
        const ScannerProcess::Wait wait = p->next(&frame, kTickMs);
        // stop() leaves without a notice and without ending the process; shutdown() follows it.
        if (stopping_.load())
            return;
        if (wait == ScannerProcess::Wait::Gone) {
            endProcess();
            emit notice(
                QStringLiteral("The scanning process ended while it listed the %1.").arg(what));
            return;
        }
        if (wait == ScannerProcess::Wait::Quiet) {
            // The user gave up waiting for a listing that the process never answers: it is
            // not kept busy for the rest of the silence limit, holding up the next request.
            Clock::time_point cancelledAt;
            // With the standard 10'000 ms cancel limit, a cancel sent 10.05 s ago ends the process
            // on this quiet tick, even though the silence limit may have 50 s still to run.
            if (cancelSentAt(request, &cancelledAt) &&
                MsSince(cancelledAt) > launch_.watchdog.cancelMs) {
                endProcess();
                emit notice(QStringLiteral("The %1 were not listed within %2 s of the cancel; the "
                                           "scanning process was stopped.")
                                .arg(what)
                                .arg(launch_.watchdog.cancelMs / 1000.0));
                return;
            }
            // With the standard 60'000 ms limit, the process is ended on the first quiet tick
            // after 60 s without an accepted answer.
            if (MsSince(asked) <= launch_.watchdog.silenceMs)
                continue;
            endProcess();
            emit notice(QStringLiteral("The %1 were not listed within %2 s; the scanning process "
                                       "was stopped.")
                            .arg(what)
                            .arg(launch_.watchdog.silenceMs / 1000.0));
            return;
        }
        if (take(frame))
            return;
    }
}

void ScannerClient::scan(quint64 job, const ScanRequest& request) {
    // The outcome is held in a shared_ptr, so the queued signal can carry the page to another
    // thread.
    auto outcome = std::make_shared<ScanOutcome>();
    try {
        *outcome = runScan(job, request);
    } catch (const std::bad_alloc&) {
        *outcome = Outcome(ScanResult::Failed, QStringLiteral("out of memory for the page"));
        // The device is told to stop reading a page that cannot be held. If the request had
        // reached the process, the process is retired below.
        if (const auto p = process())
            p->send(Message::Cancel, protocol::Pack(job));
    }
    // A cancel asked for is a cancel, whatever the device made of it, unless the process
    // never answered it.
    if (cancelRequested(job) && outcome->result != ScanResult::NoResponse) {
        outcome->result = ScanResult::Cancelled;
        // The page is dropped so that a cancelled scan hands no image to the window.
        outcome->page = detect::Bitmap24();
    }
    emit scanEnded(job, outcome);
    // This runs after the signal, so the window learns the result before the process has closed
    // its device.
    waitUntilIdle();
    // A backend that stopped its reader thread in the middle of a page may have left a lock
    // of this process's memory allocator held: the next request would hang in it. Only a
    // whole page leaves the process fit for the next one.
    if (requestSent_ && outcome->result != ScanResult::Scanned)
        retireProcess();
}

// quit gives the process quitMs to end by itself after its socket is shut for writing, then kills
// it.
void ScannerClient::retireProcess() {
    if (const auto p = takeProcess())
        p->quit(launch_.watchdog.quitMs);
}

// Reads frames until the process sends Ended for this job. Begin, Data and End frames build the
// page, and each SheetEnd of a feeder hands over one sheet. requestSent_ is cleared first, so a
// scan refused before it reaches the process leaves the process in place.
ScanOutcome ScannerClient::runScan(quint64 job, const ScanRequest& request) {
    requestSent_ = false;
    if (cancelRequested(job))
        return Outcome(ScanResult::Cancelled);
    QString why;
    if (!ensureProcess(&why))
        return Outcome(ScanResult::Failed, why);
    const auto p = process();
    // Marked busy before the request goes out, so waitUntilIdle waits for the Idle that follows
    // Ended.
    idle_ = false;
    requestSent_ = true;
    if (!p->send(Message::Scan, protocol::Pack(job, request))) {
        endProcess();
        return Outcome(ScanResult::NoResponse, QStringLiteral("the scanning process ended"));
    }
    // A cancel written before the request reached the process was not for a running job.
    if (cancelRequested(job))
        p->send(Message::Cancel, protocol::Pack(job));

    ScanPageAssembler page;
    int dpi = 0;
    int sheets = 0; // whole sheets of a feeder scan delivered
    // Reset with each new sheet, so the first Data frame of every sheet reports its progress.
    int lastPercent = -2;
    // Once set, frames of this job are no longer built into the page, and the loop only waits for
    // Ended, which then returns this failure. failedAt starts the cancel limit.
    std::optional<ScanOutcome> failure; // the page cannot be built: the device is stopped
    std::optional<Clock::time_point> failedAt;
    Clock::time_point heard = Clock::now();
    // Sending Cancel makes the device stop reading a page that will not be used, instead of
    // reading it to the end.
    const auto fail = [&](ScanOutcome outcome) {
        failure = std::move(outcome);
        failedAt = Clock::now();
        p->send(Message::Cancel, protocol::Pack(job));
    };
    // Only the first failing status is kept.
    const auto check = [&](AssembleStatus s) {
        if (failure || s == AssembleStatus::Ok)
            return;
        fail(s == AssembleStatus::TooLarge
                 ? Outcome(ScanResult::TooLarge, GrewTooLargeText(dpi))
                 : Outcome(ScanResult::Failed, QString::fromStdString(page.reason())));
    };
    for (;;) {
        FrameView frame;
        const ScannerProcess::Wait wait = p->next(&frame, kTickMs);
        if (stopping_.load()) {
            // Cancel is sent but its answer is not awaited, so stop() is not held up.
            p->send(Message::Cancel, protocol::Pack(job));
            return Outcome(ScanResult::Cancelled);
        }
        if (wait == ScannerProcess::Wait::Gone) {
            endProcess();
            return Outcome(ScanResult::NoResponse,
                           QStringLiteral("the scanning process ended unexpectedly"));
        }
        if (wait == ScannerProcess::Wait::Quiet) {
            // The cancel limit runs from the first stop asked of the process.
            std::optional<Clock::time_point> stoppedAt = failedAt;
            Clock::time_point cancelledAt;
            if (cancelSentAt(job, &cancelledAt) && (!stoppedAt || cancelledAt < *stoppedAt))
                stoppedAt = cancelledAt;
            // For example: if the assembler failed 5 s into the scan and the user cancelled at 8
            // s, the limit runs from 5 s; a cancel at 3 s would move it back to 3 s.
            if (stoppedAt && MsSince(*stoppedAt) > launch_.watchdog.cancelMs) {
                endProcess();
                return Outcome(ScanResult::NoResponse,
                               QStringLiteral("the scanning process did not answer the cancel "
                                              "within %1 s and was stopped")
                                   .arg(launch_.watchdog.cancelMs / 1000.0));
            }
            if (MsSince(heard) > launch_.watchdog.silenceMs) {
                endProcess();
                return Outcome(ScanResult::NoResponse,
                               QStringLiteral("the scanner sent nothing for %1 s; the scanning "
                                              "process was stopped")
                                   .arg(launch_.watchdog.silenceMs / 1000.0));
            }
            continue;
        }
        // Every frame resets the silence limit, even one that carries another job's number.
        heard = Clock::now();
        quint64 of = 0;
        switch (frame.type) {
        case Message::FrameBegin: {
            FrameFormat format;
            qint32 delivered = 0;
            // A frame carrying another job's number, such as a late frame of an earlier scan, is
            // ignored in every case below.
            if (protocol::Unpack(frame, of, format, delivered) && of == job && !failure) {
                // The outcome reports the resolution given at the last frame that began.
                dpi = delivered;
                check(page.beginFrame(format));
            }
            break;
        }
        case Message::Data: {
            const char* bytes = nullptr;
            std::size_t size = 0;
            if (protocol::ReadData(frame, &of, &bytes, &size) && of == job && !failure) {
                check(page.feed(reinterpret_cast<const std::uint8_t*>(bytes), size));
                // Progress is emitted only when the percentage changes, not for every Data frame.
                if (const int percent = page.percent(); percent != lastPercent) {
                    lastPercent = percent;
                    emit scanProgress(job, percent);
                }
            }
            break;
        }
        case Message::FrameEnd:
            if (protocol::Unpack(frame, of) && of == job && !failure)
                check(page.endFrame());
            break;
        case Message::SheetEnd: {
            // A whole sheet of a feeder scan leaves at once; the next is built afresh.
            qint32 sheet = 0;
            if (!protocol::Unpack(frame, of, sheet) || of != job || failure)
                break;
            // A sheet that ends incomplete fails the whole scan; the sheets handed over before it
            // stay handed over.
            if (!page.complete()) {
                fail(Outcome(ScanResult::Failed, QString::fromStdString(page.reason())));
                break;
            }
            auto delivered = std::make_shared<ScanOutcome>(Outcome(ScanResult::Scanned));
            delivered->page = page.takePage();
            delivered->dpi = dpi;
            delivered->sheets = ++sheets;
            // A fresh assembler for the next sheet, since this sheet's page has been taken.
            page = ScanPageAssembler();
            lastPercent = -2;
            // A sheet that ends after the cancel was asked for is not delivered: the user
            // asked for no more.
            if (!cancelRequested(job))
                emit sheetScanned(job, std::move(delivered));
            break;
        }
        // Ended is the only frame that ends the loop; one that cannot be unpacked, or that names
        // another job, is skipped.
        case Message::Ended: {
            ScanResult result = ScanResult::Failed;
            QString detail, reason;
            if (!protocol::Unpack(frame, of, result, detail, reason) || of != job)
                break;
            // A failure found here wins over the device's own result, which may answer only the
            // Cancel that fail() sent.
            if (failure)
                return *failure;
            // Device errors, cancels and an empty feeder pass on with the device's own detail and
            // reason, and with the count of sheets already handed over.
            if (result != ScanResult::Scanned) {
                ScanOutcome o = Outcome(result, detail);
                o.reason = reason;
                o.sheets = sheets;
                return o;
            }
            if (sheets > 0) { // the feeder's stack is through; every sheet has left
                ScanOutcome o = Outcome(ScanResult::Scanned);
                o.dpi = dpi;
                o.sheets = sheets;
                return o;
            }
            // With no sheet handed over, the single page built from the frames must be complete.
            if (!page.complete())
                return Outcome(ScanResult::Failed, QString::fromStdString(page.reason()));
            ScanOutcome o = Outcome(ScanResult::Scanned);
            o.page = page.takePage();
            o.dpi = dpi;
            return o;
        }
        default: // Idle comes only after Ended
            break;
        }
    }
}

// Any frame other than Idle, such as a late frame of the scan, is read and dropped. The limit is
// cancelMs, or quitMs once stop() has been called; with the standard watchdog that is 2 s instead
// of 10 s. After a NoResponse the process has already been taken, so nothing is awaited.
void ScannerClient::waitUntilIdle() {
    const auto p = process();
    if (idle_ || !p)
        return;
    const Clock::time_point since = Clock::now();
    for (;;) {
        FrameView frame;
        const ScannerProcess::Wait wait = p->next(&frame, kTickMs);
        if (wait == ScannerProcess::Wait::Frame) {
            if (frame.type == Message::Idle) {
                idle_ = true;
                return;
            }
            continue;
        }
        if (wait == ScannerProcess::Wait::Gone) {
            endProcess();
            return;
        }
        const int limit = stopping_.load() ? launch_.watchdog.quitMs : launch_.watchdog.cancelMs;
        if (MsSince(since) > limit) {
            endProcess();
            emit notice(QStringLiteral("The scanner was not closed within %1 s after the scan; "
                                       "the scanning process was stopped.")
                            .arg(limit / 1000.0));
            return;
        }
    }
}

// Unlike the destructor, this lets the process release the scanner library before it is killed.
void ScannerClient::shutdown() {
    retireProcess();
}

} // namespace tilvane::scan
