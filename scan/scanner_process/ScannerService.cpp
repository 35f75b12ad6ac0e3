#include "ScannerService.h"

#include "scan/protocol/FeederSource.h"
#include "scan/scanner_process/SaneDeviceOptions.h"
#include "scan/scanner_process/StatusWords.h"

#include <poll.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tilvane::scan {

using protocol::FrameView;
using protocol::Message;

namespace {

constexpr SANE_Int kReadBytes = 256 * 1024;
/// Device bytes are sent at least this often while they come, so that the window's progress
/// moves and its watchdog hears from a slow device.
constexpr auto kFlushInterval = std::chrono::milliseconds(50);
/// How often a device without a select descriptor is asked again when it had no data.
constexpr int kNoDataPollMs = 5;

QString StatusText(SANE_Status status) {
    return QString::fromLocal8Bit(sane_strstatus(status));
}

bool ToFrameKind(SANE_Frame frame, FrameKind* kind) {
    switch (frame) {
    case SANE_FRAME_GRAY:
        *kind = FrameKind::Gray;
        return true;
    case SANE_FRAME_RGB:
        *kind = FrameKind::RGB;
        return true;
    case SANE_FRAME_RED:
        *kind = FrameKind::Red;
        return true;
    case SANE_FRAME_GREEN:
        *kind = FrameKind::Green;
        return true;
    case SANE_FRAME_BLUE:
        *kind = FrameKind::Blue;
        return true;
    }
    return false;
}

/// The refusal of a page beyond the pixel limit, or an empty text when the page fits.
/// `lines` of -1 (height unknown until the end) is checked by the width alone here.
QString TooLargeText(const SANE_Parameters& p, int dpi) {
    const int lines = p.lines < 0 ? 1 : p.lines;
    if (detect::Bitmap24::sizeAllowed(p.pixels_per_line, lines))
        return QString();
    const QString size = p.lines < 0
                             ? QString::number(p.pixels_per_line) + QStringLiteral(" pixels wide")
                             : QString::number(p.pixels_per_line) + QStringLiteral(" x ") +
                                   QString::number(p.lines) + QStringLiteral(" pixels");
    return QStringLiteral("A page scanned at %1 DPI would be %2, more than the %3 million pixels "
                          "and %4 pixels a side this program can hold. Please choose a lower "
                          "resolution.")
        .arg(dpi)
        .arg(size)
        .arg(detect::Bitmap24::kMaxPixels / 1'000'000)
        .arg(detect::Bitmap24::kMaxSide);
}

} // namespace

int ScannerService::run() {
    FrameView frame;
    while (waitForRequest(&frame)) {
        switch (frame.type) {
        case Message::ListDevices:
            listDevices(frame);
            break;
        case Message::ListSources:
            listSources(frame);
            break;
        case Message::Scan:
            scan(frame);
            break;
        default:
            break; // a cancel of a job that has ended, or nothing this side knows
        }
    }
    if (initialized_)
        sane_exit();
    return 0;
}

bool ScannerService::waitForRequest(FrameView* frame) {
    for (;;) {
        if (reader_.take(frame))
            return true;
        if (reader_.malformed() || windowGone_)
            return false;
        pollfd p{socket_, POLLIN, 0};
        if (poll(&p, 1, -1) < 0 && errno != EINTR)
            return false;
        if (reader_.fill(socket_) == protocol::FrameReader::Fill::Closed)
            windowGone_ = true;
    }
}

bool ScannerService::ensureInit() {
    if (!initialized_) {
        SANE_Int version = 0;
        initialized_ = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }
    return initialized_;
}

void ScannerService::listDevices(const FrameView& frame) {
    quint64 request = 0;
    if (!protocol::Unpack(frame, request))
        return;
    QList<SaneDeviceInfo> devices;
    const SANE_Device** list = nullptr;
    if (ensureInit() && sane_get_devices(&list, SANE_FALSE) == SANE_STATUS_GOOD && list) {
        for (const SANE_Device** d = list; *d; ++d) {
            SaneDeviceInfo info;
            info.name = QByteArray((*d)->name ? (*d)->name : "");
            info.vendor = QString::fromUtf8((*d)->vendor ? (*d)->vendor : "");
            info.model = QString::fromUtf8((*d)->model ? (*d)->model : "");
            info.type = QString::fromUtf8((*d)->type ? (*d)->type : "");
            devices << info;
        }
    }
    protocol::WriteFrame(socket_, Message::Devices, protocol::Pack(request, devices));
}

void ScannerService::listSources(const FrameView& frame) {
    quint64 request = 0;
    QByteArray device;
    if (!protocol::Unpack(frame, request, device))
        return;
    QStringList sources;
    SANE_Handle handle = nullptr;
    if (ensureInit() && sane_open(device.constData(), &handle) == SANE_STATUS_GOOD && handle) {
        sources = SaneDeviceOptions(handle).words("source");
        sane_close(handle);
    }
    protocol::WriteFrame(socket_, Message::Sources, protocol::Pack(request, sources));
}

void ScannerService::scan(const FrameView& frame) {
    quint64 job = 0;
    ScanRequest request;
    if (!protocol::Unpack(frame, job, request))
        return;
    stop_ = false;
    // Room for a whole chunk and one more read, made once per scan.
    out_.resize(protocol::kDataChunkBytes + kReadBytes);
    outFill_ = 0;
    SANE_Handle handle = nullptr;
    Ending ending;
    try {
        ending = openAndScan(job, request, &handle);
    } catch (const std::exception& e) {
        ending = Ending{ScanResult::Failed, QString::fromLocal8Bit(e.what()), QString()};
    }
    if (stop_)
        ending.result = ScanResult::Cancelled;
    // The window hears the end first: a backend that hangs in its cancel or close must not
    // keep the user waiting for the result of a scan that is over.
    protocol::WriteFrame(socket_, Message::Ended,
                         protocol::Pack(job, ending.result, ending.detail, ending.reason));
    if (handle) {
        sane_cancel(handle); // ends a scan still under way; nothing after a finished one
        sane_close(handle);
    }
    protocol::WriteFrame(socket_, Message::Idle, QByteArray());
}

ScannerService::Ending ScannerService::openAndScan(quint64 job, const ScanRequest& request,
                                                   SANE_Handle* handle) {
    if (!ensureInit())
        return {ScanResult::OpenFailed, QStringLiteral("the scanner library did not start"),
                QString()};
    if (stopAsked(job))
        return {ScanResult::Cancelled, QString(), QString()};
    const SANE_Status status = sane_open(request.device.constData(), handle);
    if (status != SANE_STATUS_GOOD || !*handle) {
        *handle = nullptr;
        return {ScanResult::OpenFailed,
                QStringLiteral("cannot open device ") + QString::fromLocal8Bit(request.device) +
                    QStringLiteral(": ") + StatusText(status),
                DeviceOpenReason(status)};
    }
    return configureAndRead(*handle, job, request);
}

ScannerService::Ending ScannerService::configureAndRead(SANE_Handle handle, quint64 job,
                                                        const ScanRequest& request) {
    SaneDeviceOptions options(handle);
    // The device's own word for its feeder; a device without one scans its glass.
    const QString feederWord = request.source == ScanSource::Feeder
                                   ? FeederSourceOf(options.words("source"))
                                   : QString();
    const bool feeder = !feederWord.isEmpty() && options.setString("source", feederWord.toUtf8());
    if (!feeder)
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
    for (const OptionPreset& preset : request.presets) {
        if (!preset.device.isEmpty() && preset.device != request.device)
            continue;
        if (!options.setFromText(preset.option, preset.value))
            return {ScanResult::Failed,
                    QStringLiteral("the device does not take ") +
                        QString::fromLocal8Bit(preset.option) + QStringLiteral(" = ") +
                        QString::fromLocal8Bit(preset.value),
                    QString()};
    }

    std::optional<double> delivered = options.number("resolution");
    if (!delivered)
        delivered = options.number("x-resolution");
    const int dpi =
        delivered && *delivered > 0 ? static_cast<int>(std::lround(*delivered)) : request.dpi;

    // Refused before the device starts when its own estimate is already too large.
    SANE_Parameters estimate{};
    if (sane_get_parameters(handle, &estimate) == SANE_STATUS_GOOD) {
        if (const QString text = TooLargeText(estimate, dpi); !text.isEmpty())
            return {ScanResult::TooLarge, text, QString()};
    }

    if (!feeder)
        return readSheet(handle, job, dpi, nullptr);
    // One sheet after another until the feeder has no more; each is whole when its SheetEnd
    // leaves, so the window can take it while the next is read.
    for (int sheets = 0;;) {
        Ending e = readSheet(handle, job, dpi, &sheets);
        if (e.result != ScanResult::Scanned || e.endOfStack)
            return e;
        ++sheets;
        protocol::WriteFrame(socket_, Message::SheetEnd, protocol::Pack(job, qint32(sheets)));
    }
}

ScannerService::Ending ScannerService::readSheet(SANE_Handle handle, quint64 job, int dpi,
                                                 const int* sheetsRead) {
    bool begun = false;
    for (bool last = false; !last;) {
        if (stopAsked(job))
            return {ScanResult::Cancelled, QString(), QString()};
        const SANE_Status started = sane_start(handle);
        if (stopAsked(job) || started == SANE_STATUS_CANCELLED)
            return {ScanResult::Cancelled, QString(), QString()};
        // A sheet's first frame tells whether the feeder held one more sheet.
        if (sheetsRead && !begun) {
            switch (ClassifySheetStart(started == SANE_STATUS_GOOD,
                                       started == SANE_STATUS_NO_DOCS, false, *sheetsRead)) {
            case SheetStart::EndOfStack:
                return {ScanResult::Scanned, QString(), QString(), true};
            case SheetStart::Empty:
                return {ScanResult::FeederEmpty, QStringLiteral("the document feeder is empty"),
                        QString()};
            default:
                break;
            }
        }
        begun = true;
        if (started != SANE_STATUS_GOOD)
            return {ScanResult::Failed, StatusText(started), QString()};

        SANE_Parameters p{};
        if (const SANE_Status s = sane_get_parameters(handle, &p); s != SANE_STATUS_GOOD)
            return {ScanResult::Failed, StatusText(s), QString()};
        FrameFormat format;
        if (!ToFrameKind(p.format, &format.kind))
            return {ScanResult::Failed,
                    QStringLiteral("frames of kind %1 are not supported").arg(p.format), QString()};
        format.depth = p.depth;
        format.bytesPerLine = p.bytes_per_line;
        format.pixelsPerLine = p.pixels_per_line;
        format.lines = p.lines;
        format.lastFrame = p.last_frame == SANE_TRUE;
        last = format.lastFrame;
        // The exact size is known now, before the first byte is read.
        if (const QString text = TooLargeText(p, dpi); !text.isEmpty())
            return {ScanResult::TooLarge, text, QString()};
        protocol::WriteFrame(socket_, Message::FrameBegin, protocol::Pack(job, format, qint32(dpi)));
        if (Ending e = readFrame(handle, job); e.result != ScanResult::Scanned)
            return e;
        protocol::WriteFrame(socket_, Message::FrameEnd, protocol::Pack(job));
    }
    return {ScanResult::Scanned, QString(), QString()};
}

ScannerService::Ending ScannerService::readFrame(SANE_Handle handle, quint64 job) {
    // Where the device can say when it has data, wait for it beside the socket, so that a
    // cancel is read at once instead of after the device's next block.
    int selectFd = -1;
    const bool nonBlocking = sane_set_io_mode(handle, SANE_TRUE) == SANE_STATUS_GOOD;
    if (nonBlocking && sane_get_select_fd(handle, &selectFd) != SANE_STATUS_GOOD)
        selectFd = -1;
    lastSent_ = std::chrono::steady_clock::now();
    for (;;) {
        // Read straight onto the end of the bytes not yet sent: flush() leaves room for a read.
        SANE_Int length = 0;
        const SANE_Status read = sane_read(
            handle, reinterpret_cast<SANE_Byte*>(out_.data() + outFill_), kReadBytes, &length);
        if (read == SANE_STATUS_GOOD && length > 0)
            outFill_ += static_cast<std::size_t>(std::min(length, kReadBytes));
        // After a cancel the device may answer anything; none of it is a page.
        if (stopAsked(job))
            return {ScanResult::Cancelled, QString(), QString()};
        if (read == SANE_STATUS_GOOD) {
            if (length > 0) {
                if ((outFill_ >= protocol::kDataChunkBytes ||
                     std::chrono::steady_clock::now() - lastSent_ >= kFlushInterval) &&
                    !flush(job))
                    return {ScanResult::Cancelled, QString(), QString()};
                continue;
            }
            if (!flush(job))
                return {ScanResult::Cancelled, QString(), QString()};
            if (nonBlocking)
                waitForData(selectFd);
            continue;
        }
        if (read == SANE_STATUS_EOF) {
            if (!flush(job))
                return {ScanResult::Cancelled, QString(), QString()};
            return {ScanResult::Scanned, QString(), QString()};
        }
        if (read == SANE_STATUS_CANCELLED)
            return {ScanResult::Cancelled, QString(), QString()};
        return {ScanResult::Failed, StatusText(read), QString()};
    }
}

bool ScannerService::flush(quint64 job) {
    lastSent_ = std::chrono::steady_clock::now();
    if (outFill_ == 0)
        return true;
    const bool sent = protocol::WriteData(socket_, job, out_.data(), outFill_);
    outFill_ = 0;
    if (!sent)
        windowGone_ = stop_ = true;
    return sent;
}

void ScannerService::waitForData(int selectFd) {
    pollfd p[2] = {{socket_, POLLIN, 0}, {selectFd, POLLIN, 0}};
    (void)poll(p, selectFd >= 0 ? 2 : 1, selectFd >= 0 ? 1000 : kNoDataPollMs);
}

bool ScannerService::stopAsked(quint64 job) {
    if (stop_)
        return true;
    for (;;) {
        pollfd p{socket_, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0)
            break;
        if (reader_.fill(socket_) == protocol::FrameReader::Fill::Closed) {
            windowGone_ = stop_ = true;
            break;
        }
    }
    FrameView frame;
    while (!stop_ && reader_.take(&frame)) {
        quint64 cancelled = 0;
        if (frame.type == Message::Cancel && protocol::Unpack(frame, cancelled) && cancelled == job)
            stop_ = true;
    }
    if (reader_.malformed())
        windowGone_ = stop_ = true;
    return stop_;
}

} // namespace tilvane::scan
