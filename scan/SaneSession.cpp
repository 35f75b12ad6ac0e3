/*
 * Runs each scanner-library call of a device listing or a scan on the worker thread, apart from
 * the device cancel sent by cancel(). scan() wraps runScan in exception handling and emits
 * scanEnded at its end. runScan starts the library on first use, opens the device and publishes
 * its handle under handleMutex_ so that cancel() can reach it, then closes it on every way out.
 * configureAndRead sets options and presets and checks the device's size estimate; readFrames
 * starts each frame and feeds the bytes to a ScanPageAssembler. cancelledJob_ is the shared cancel
 * flag, checked between steps, so a cancel that comes before the device starts is still honoured.
 */
#include "SaneSession.h"

#include "scan/SaneDeviceOptions.h"
#include "scan/ScanPageAssembler.h"

#include <chrono>
#include <cmath>
#include <new>
#include <optional>
#include <thread>
#include <vector>

namespace tilvane::scan {

namespace {

// Size of each sane_read chunk: one buffer of 262144 bytes is reused for every read of every
// frame.
constexpr SANE_Int kReadBytes = 256 * 1024;

QString StatusText(SANE_Status status) {
    return QString::fromLocal8Bit(sane_strstatus(status));
}

ScanOutcome Outcome(TScanResult result, const QString& detail = QString()) {
    ScanOutcome o;
    o.result = result;
    o.detail = detail;
    return o;
}

// Returns false and leaves *kind untouched for any other frame format; readFrames turns that into
// a Failed outcome.
bool FrameKind(SANE_Frame frame, TFrameKind* kind) {
    switch (frame) {
    case SANE_FRAME_GRAY:
        *kind = TFrameKind::Gray;
        return true;
    case SANE_FRAME_RGB:
        *kind = TFrameKind::RGB;
        return true;
    case SANE_FRAME_RED:
        *kind = TFrameKind::Red;
        return true;
    case SANE_FRAME_GREEN:
        *kind = TFrameKind::Green;
        return true;
    case SANE_FRAME_BLUE:
        *kind = TFrameKind::Blue;
        return true;
    }
    return false;
}

/// The refusal of a page beyond the pixel limit, or an empty text when the page fits.
/// `lines` of -1 (height unknown until the end) is checked by the width alone here.
QString TooLargeText(const SANE_Parameters& p, int dpi) {
    // For example, lines -1 with 5100 pixels per line is checked as 5100 x 1, so only the width
    // can fail here; a height that grows too large is caught while the frame is read, with
    // GrewTooLargeText.
    const int lines = p.lines < 0 ? 1 : p.lines;
    if (detect::Bitmap24::sizeAllowed(p.pixels_per_line, lines))
        return QString();
    const QString size = p.lines < 0
                             ? QString::number(p.pixels_per_line) + QStringLiteral(" pixels wide")
                             : QString::number(p.pixels_per_line) + QStringLiteral(" x ") +
                                   QString::number(p.lines) + QStringLiteral(" pixels");
    // The million count comes from integer division, so a limit below a whole million is shown
    // rounded down.
    return QStringLiteral("A page scanned at %1 DPI would be %2, more than the %3 million pixels "
                          "and %4 pixels a side this program can hold. Please choose a lower "
                          "resolution.")
        .arg(dpi)
        .arg(size)
        .arg(detect::Bitmap24::kMaxPixels / 1'000'000)
        .arg(detect::Bitmap24::kMaxSide);
}

/// The refusal of a page of unknown height that grows past the limit while it is read.
QString GrewTooLargeText(int dpi) {
    return QStringLiteral("The page scanned at %1 DPI grew beyond the %2 million pixels and %3 "
                          "pixels a side this program can hold. Please choose a lower "
                          "resolution.")
        .arg(dpi)
        .arg(detect::Bitmap24::kMaxPixels / 1'000'000)
        .arg(detect::Bitmap24::kMaxSide);
}

} // namespace

void SaneSession::cancel(quint64 job) {
    // Stored before the lock is taken, so a scan that has not yet published its handle or started
    // the device still sees the request at its next check. Only the latest job number is kept: a
    // later cancel replaces an earlier one.
    cancelledJob_.store(job);
    std::lock_guard<std::mutex> lock(handleMutex_);
    // The device itself is cancelled only once sane_start has been called on this job's handle;
    // before that, the flag alone stops the job.
    if (handle_ && handleJob_ == job && started_)
        sane_cancel(handle_);
}

bool SaneSession::ensureInit() {
    if (!inited_) {
        SANE_Int version = 0;
        // A failed start leaves inited_ false, so the next request tries again.
        inited_ = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }
    return inited_;
}

void SaneSession::shutdown() {
    if (inited_)
        sane_exit();
    // Reset so that a later request would start the library again.
    inited_ = false;
}

void SaneSession::listDevices(quint64 request) {
    QList<SaneDeviceInfo> devices;
    const SANE_Device** list = nullptr;
    // With local_only false, network devices are listed too. On any failure the empty list is
    // still emitted, so the requester always gets an answer.
    if (ensureInit() && sane_get_devices(&list, SANE_FALSE) == SANE_STATUS_GOOD && list) {
        for (const SANE_Device** d = list; *d; ++d) {
            SaneDeviceInfo info;
            // Null strings from the backend become empty values instead of being read.
            info.name = QByteArray((*d)->name ? (*d)->name : "");
            info.vendor = QString::fromUtf8((*d)->vendor ? (*d)->vendor : "");
            info.model = QString::fromUtf8((*d)->model ? (*d)->model : "");
            info.type = QString::fromUtf8((*d)->type ? (*d)->type : "");
            devices << info;
        }
    }
    emit devicesListed(request, devices);
}

void SaneSession::scan(quint64 job, const ScanRequest& request) {
    auto outcome = std::make_shared<ScanOutcome>();
    try {
        *outcome = runScan(job, request);
    } catch (const std::bad_alloc&) {
        *outcome = Outcome(TScanResult::Failed, QStringLiteral("out of memory for the page"));
    } catch (const std::exception& e) {
        *outcome = Outcome(TScanResult::Failed, QString::fromLocal8Bit(e.what()));
    }
    // A cancel asked for is a cancel, whatever the device made of it.
    if (cancelRequested(job)) {
        // The page is cleared so that a cancelled outcome never carries a partly read image.
        outcome->result = TScanResult::Cancelled;
        outcome->page = detect::Bitmap24();
    }
    emit scanEnded(job, outcome);
}

ScanOutcome SaneSession::runScan(quint64 job, const ScanRequest& request) {
    if (!ensureInit())
        return Outcome(TScanResult::OpenFailed,
                       QStringLiteral("the scanner library did not start"));
    // Checked after starting the library, which can take a while, and before the device is opened.
    if (cancelRequested(job))
        return Outcome(TScanResult::Cancelled);
    SANE_Handle handle = nullptr;
    const SANE_Status status = sane_open(request.device.constData(), &handle);
    if (status != SANE_STATUS_GOOD || !handle)
        return Outcome(TScanResult::OpenFailed, QStringLiteral("cannot open device ") +
                                                    QString::fromLocal8Bit(request.device) +
                                                    QStringLiteral(": ") + StatusText(status));
    {
        std::lock_guard<std::mutex> lock(handleMutex_);
        // started_ stays false until sane_start, so a cancel in between only sets the flag.
        handle_ = handle;
        handleJob_ = job;
        started_ = false;
    }
    // Closed on every way out, exceptions included.
    struct Closer {
        SaneSession& s;
        SANE_Handle h;
        ~Closer() {
            {
                std::lock_guard<std::mutex> lock(s.handleMutex_);
                // Cleared under the lock before the close, so cancel() cannot reach a handle that
                // is being closed.
                s.handle_ = nullptr;
                s.started_ = false;
            }
            sane_cancel(h); // ends a scan still under way; nothing after a finished one
            sane_close(h);
        }
    } closer{*this, handle};
    return configureAndRead(handle, job, request);
}

ScanOutcome SaneSession::configureAndRead(SANE_Handle handle, quint64 job,
                                          const ScanRequest& request) {
    SaneDeviceOptions options(handle);
    options.setString("source", "Flatbed");
    options.setString("mode", "Color");
    options.setNumber("resolution", request.dpi);
    options.setNumber("x-resolution", request.dpi);
    options.setNumber("y-resolution", request.dpi);
    // The whole bed, top left corner first: some devices bound the far corner by the near one.
    options.setToRangeEnd("tl-x", false);
    options.setToRangeEnd("tl-y", false);
    options.setToRangeEnd("br-x", true);
    options.setToRangeEnd("br-y", true);
    for (const TOptionPreset& preset : request.presets) {
        // A preset with an empty device applies to every device; otherwise it applies only to the
        // named one.
        if (!preset.device.isEmpty() && preset.device != request.device)
            continue;
        // The first preset the device refuses ends the scan before it starts, naming the option
        // and value.
        if (!options.setFromText(preset.option, preset.value))
            return Outcome(TScanResult::Failed, QStringLiteral("the device does not take ") +
                                                    QString::fromLocal8Bit(preset.option) +
                                                    QStringLiteral(" = ") +
                                                    QString::fromLocal8Bit(preset.value));
    }

    // The resolution the device settled on after the options and presets is used for the size
    // checks and is stored with the page. For example, 599.6 becomes 600; when neither option can
    // be read, or the value is not positive, the requested DPI stands.
    std::optional<double> delivered = options.number("resolution");
    if (!delivered)
        delivered = options.number("x-resolution");
    const int dpi =
        delivered && *delivered > 0 ? static_cast<int>(std::lround(*delivered)) : request.dpi;

    // Refused before the device starts when its own estimate is already too large.
    SANE_Parameters estimate{};
    // If the estimate cannot be had, this check is skipped; readFrames checks the exact size after
    // sane_start.
    if (sane_get_parameters(handle, &estimate) == SANE_STATUS_GOOD) {
        if (const QString text = TooLargeText(estimate, dpi); !text.isEmpty())
            return Outcome(TScanResult::TooLarge, text);
    }
    if (cancelRequested(job))
        return Outcome(TScanResult::Cancelled);

    ScanPageAssembler page;
    ScanOutcome outcome = readFrames(handle, job, dpi, page);
    if (outcome.result != TScanResult::Scanned)
        return outcome;
    outcome.page = page.takePage();
    outcome.dpi = dpi;
    return outcome;
}

ScanOutcome SaneSession::readFrames(SANE_Handle handle, quint64 job, int dpi,
                                    ScanPageAssembler& page) {
    std::vector<SANE_Byte> buffer(kReadBytes);
    // Progress is emitted only when the percentage changes, so many small reads do not flood the
    // user-interface thread with queued signals.
    int lastPercent = -2;
    // One pass for each frame: a device sends one Gray or RGB frame, or separate Red, Green and
    // Blue frames, until last_frame.
    for (;;) {
        const SANE_Status started = sane_start(handle);
        {
            std::lock_guard<std::mutex> lock(handleMutex_);
            // This is set even when sane_start failed, so from now on a cancel also goes to the
            // device.
            started_ = true;
        }
        // A cancel takes precedence over whatever sane_start reported.
        if (cancelRequested(job) || started == SANE_STATUS_CANCELLED)
            return Outcome(TScanResult::Cancelled);
        if (started != SANE_STATUS_GOOD)
            return Outcome(TScanResult::Failed, StatusText(started));

        SANE_Parameters p{};
        if (const SANE_Status s = sane_get_parameters(handle, &p); s != SANE_STATUS_GOOD)
            return Outcome(TScanResult::Failed, StatusText(s));
        TFrameFormat format;
        if (!FrameKind(p.format, &format.kind))
            return Outcome(TScanResult::Failed,
                           QStringLiteral("frames of kind %1 are not supported").arg(p.format));
        format.depth = p.depth;
        format.bytesPerLine = p.bytes_per_line;
        format.pixelsPerLine = p.pixels_per_line;
        format.lines = p.lines;
        format.lastFrame = p.last_frame == SANE_TRUE;
        // The exact size is known now, before the first byte is read.
        if (const QString text = TooLargeText(p, dpi); !text.isEmpty())
            return Outcome(TScanResult::TooLarge, text);

        // The status of beginFrame is checked at the top of the inner loop, in the same way as the
        // status of each feed.
        TAssembleStatus s = page.beginFrame(format);
        for (;;) {
            if (s == TAssembleStatus::TooLarge)
                return Outcome(TScanResult::TooLarge, GrewTooLargeText(dpi));
            if (s != TAssembleStatus::Ok)
                return Outcome(TScanResult::Failed, QString::fromStdString(page.reason()));
            SANE_Int length = 0;
            const SANE_Status read = sane_read(handle, buffer.data(), kReadBytes, &length);
            // After a cancel the device may answer anything: end of file, an invalid
            // argument, cancelled. None of them is a page.
            if (cancelRequested(job))
                return Outcome(TScanResult::Cancelled);
            if (read == SANE_STATUS_GOOD) {
                // GOOD with no bytes means that no data is ready yet: wait 2 ms and ask again,
                // rather than spin.
                if (length <= 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    continue;
                }
                s = page.feed(buffer.data(), static_cast<std::size_t>(length));
                if (const int percent = page.percent(); percent != lastPercent) {
                    lastPercent = percent;
                    emit scanProgress(job, percent);
                }
                continue;
            }
            // EOF ends only the current frame; unless it was the last one, the outer loop calls
            // sane_start for the next frame.
            if (read == SANE_STATUS_EOF) {
                // An end before the announced bytes is an error, never a page.
                if (const TAssembleStatus e = page.endFrame(); e != TAssembleStatus::Ok)
                    return Outcome(TScanResult::Failed, QString::fromStdString(page.reason()));
                break;
            }
            if (read == SANE_STATUS_CANCELLED)
                return Outcome(TScanResult::Cancelled);
            return Outcome(TScanResult::Failed, StatusText(read));
        }
        if (format.lastFrame)
            break;
    }
    // The assembler judges whether the frames read make a whole page; if not, its reason becomes
    // the failure detail.
    if (!page.complete())
        return Outcome(TScanResult::Failed, QString::fromStdString(page.reason()));
    return Outcome(TScanResult::Scanned);
}

} // namespace tilvane::scan
