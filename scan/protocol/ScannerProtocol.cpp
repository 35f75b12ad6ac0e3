/*
 * Frames messages on a stream socket as a 4-byte little-endian length, a type byte and the
 * payload. Writers hand the header and payload to sendmsg as separate pieces, so the payload is
 * never gathered into one buffer. FrameReader appends socket bytes to its buffer and take() hands
 * out views into it, which the next fill() may move or reallocate. The QDataStream operators fix
 * the field order of the shared records, and their readers mark the stream corrupt on an enum out
 * of range, which makes Unpack fail.
 */
#include "ScannerProtocol.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tilvane::scan::protocol {

namespace {

// Four length bytes, then one type byte.
constexpr std::size_t kHeaderBytes = 5; // length, type
// Each fill() reads up to this many bytes, and the buffer always keeps this much room after end_
// before reading.
constexpr std::size_t kReadBytes = 1u << 20;

// Least significant byte first: a length of 6 is written as 06 00 00 00.
void PutLength(char* out, std::uint32_t length) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
}

std::uint32_t GetLength(const char* in) {
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= std::uint32_t{static_cast<unsigned char>(in[i])} << (8 * i);
    return length;
}

/// Sends every byte of the pieces, retrying short writes and interruptions.
bool SendAll(int fd, iovec* pieces, int count) {
    while (count > 0) {
        msghdr message{};
        message.msg_iov = pieces;
        message.msg_iovlen = static_cast<std::size_t>(count);
        // MSG_NOSIGNAL makes a closed peer show up as an error return instead of a SIGPIPE.
        const ssize_t sent = sendmsg(fd, &message, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        auto left = static_cast<std::size_t>(sent);
        // Skips every piece sent in full and advances into the first partial one. With pieces of 5
        // and 100 bytes and 30 sent, the header is dropped and the payload piece moves 25 bytes
        // on, leaving 75. This changes the caller's iovec array.
        while (count > 0 && left >= pieces->iov_len) {
            left -= pieces->iov_len;
            ++pieces;
            --count;
        }
        if (count > 0) {
            pieces->iov_base = static_cast<char*>(pieces->iov_base) + left;
            pieces->iov_len -= left;
        }
    }
    return true;
}

} // namespace

FrameReader::Fill FrameReader::fill(int fd) {
    // Once everything has been taken, start again at offset 0 so the buffer does not grow.
    if (begin_ == end_) {
        begin_ = end_ = 0;
    } else if (buffer_.size() - end_ < kReadBytes && begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (buffer_.size() - end_ < kReadBytes)
        buffer_.resize(end_ + kReadBytes);
    for (;;) {
        const ssize_t got = read(fd, buffer_.data() + end_, kReadBytes);
        if (got > 0) {
            end_ += static_cast<std::size_t>(got);
            return Fill::Read;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Fill::WouldBlock;
        // A zero-byte read (end of stream) and any other error are both reported as Closed.
        return Fill::Closed;
    }
}

bool FrameReader::take(FrameView* frame) {
    if (malformed_ || end_ - begin_ < kHeaderBytes)
        return false;
    const char* head = buffer_.data() + begin_;
    const std::uint32_t length = GetLength(head);
    // The length counts the type byte, so 0 cannot be valid. Once malformed_ is set it stays set,
    // and every later take() returns false, because the stream cannot be resynchronised.
    if (length < 1 || length > kMaxFrameBytes) {
        malformed_ = true;
        return false;
    }
    // The whole frame spans 4 length bytes plus `length`; if only part has arrived, wait for more.
    if (end_ - begin_ < 4 + std::size_t{length})
        return false;
    frame->type = static_cast<Message>(static_cast<unsigned char>(head[4]));
    frame->data = head + kHeaderBytes;
    frame->size = length - 1;
    // The bytes stay where they are until the next fill(), which keeps the returned view valid
    // until then.
    begin_ += 4 + std::size_t{length};
    return true;
}

bool WriteFrame(int fd, Message type, const char* payload, std::size_t size) {
    // The extra byte is the type byte that the length also counts.
    if (size + 1 > kMaxFrameBytes)
        return false;
    char head[kHeaderBytes];
    PutLength(head, static_cast<std::uint32_t>(size + 1));
    head[4] = static_cast<char>(type);
    iovec pieces[2] = {{head, kHeaderBytes}, {const_cast<char*>(payload), size}};
    // An empty payload sends only the header piece.
    return SendAll(fd, pieces, size > 0 ? 2 : 1);
}

bool WriteData(int fd, quint64 job, const char* bytes, std::size_t size) {
    // Nine is the type byte plus the 8 job bytes, so a 256 KiB chunk gives a length of 262153.
    if (size + 9 > kMaxFrameBytes)
        return false;
    char head[kHeaderBytes + 8];
    PutLength(head, static_cast<std::uint32_t>(size + 9));
    head[4] = static_cast<char>(Message::Data);
    for (int i = 0; i < 8; ++i)
        head[kHeaderBytes + i] = static_cast<char>((job >> (8 * i)) & 0xFF);
    iovec pieces[2] = {{head, sizeof head}, {const_cast<char*>(bytes), size}};
    return SendAll(fd, pieces, size > 0 ? 2 : 1);
}

bool ReadData(const FrameView& frame, quint64* job, const char** bytes, std::size_t* size) {
    // A payload shorter than 8 bytes cannot hold the job number.
    if (frame.type != Message::Data || frame.size < 8)
        return false;
    quint64 j = 0;
    for (int i = 0; i < 8; ++i)
        j |= quint64{static_cast<unsigned char>(frame.data[i])} << (8 * i);
    *job = j;
    *bytes = frame.data + 8;
    *size = frame.size - 8;
    return true;
}

} // namespace tilvane::scan::protocol

namespace tilvane::scan {

// Each reader must take the fields in exactly the order its writer puts them.
QDataStream& operator<<(QDataStream& s, const SaneDeviceInfo& d) {
    return s << d.name << d.vendor << d.model << d.type;
}
QDataStream& operator>>(QDataStream& s, SaneDeviceInfo& d) {
    return s >> d.name >> d.vendor >> d.model >> d.type;
}
QDataStream& operator<<(QDataStream& s, const OptionPreset& p) {
    return s << p.device << p.option << p.value;
}
QDataStream& operator>>(QDataStream& s, OptionPreset& p) {
    return s >> p.device >> p.option >> p.value;
}
QDataStream& operator<<(QDataStream& s, const ScanRequest& r) {
    // Integers and enums travel as qint32, so their width does not depend on the platform.
    return s << r.device << qint32(r.dpi) << r.presets << qint32(r.source);
}
QDataStream& operator>>(QDataStream& s, ScanRequest& r) {
    qint32 dpi = 0, source = 0;
    s >> r.device >> dpi >> r.presets >> source;
    // A source outside Flatbed..Feeder marks the stream corrupt, so Unpack fails even though the
    // value is still stored.
    if (source < qint32(ScanSource::Flatbed) || source > qint32(ScanSource::Feeder))
        s.setStatus(QDataStream::ReadCorruptData);
    r.dpi = dpi;
    r.source = static_cast<ScanSource>(source);
    return s;
}
QDataStream& operator<<(QDataStream& s, const FrameFormat& f) {
    return s << qint32(f.kind) << qint32(f.depth) << qint32(f.bytesPerLine)
             << qint32(f.pixelsPerLine) << qint32(f.lines) << f.lastFrame;
}
QDataStream& operator>>(QDataStream& s, FrameFormat& f) {
    qint32 kind = 0, depth = 0, bytesPerLine = 0, pixels = 0, lines = 0;
    s >> kind >> depth >> bytesPerLine >> pixels >> lines >> f.lastFrame;
    // Same rule for the frame kind: anything outside Gray..Blue makes the record unreadable.
    if (kind < qint32(FrameKind::Gray) || kind > qint32(FrameKind::Blue))
        s.setStatus(QDataStream::ReadCorruptData);
    f.kind = static_cast<FrameKind>(kind);
    f.depth = depth;
    f.bytesPerLine = bytesPerLine;
    f.pixelsPerLine = pixels;
    f.lines = lines;
    return s;
}

} // namespace tilvane::scan
