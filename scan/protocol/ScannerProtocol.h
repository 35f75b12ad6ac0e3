#pragma once

#include "scan/ScanTypes.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tilvane::scan {

// Found by argument lookup, also inside Qt's container streaming.
QDataStream& operator<<(QDataStream& s, const SaneDeviceInfo& d);
QDataStream& operator>>(QDataStream& s, SaneDeviceInfo& d);
QDataStream& operator<<(QDataStream& s, const OptionPreset& p);
QDataStream& operator>>(QDataStream& s, OptionPreset& p);
QDataStream& operator<<(QDataStream& s, const ScanRequest& r);
QDataStream& operator>>(QDataStream& s, ScanRequest& r);
QDataStream& operator<<(QDataStream& s, const FrameFormat& f);
QDataStream& operator>>(QDataStream& s, FrameFormat& f);

} // namespace tilvane::scan

/// The messages between the window and its scanning process (tilvane-scanner), over a
/// stream socket. A frame is a 4-byte length (little endian, counting the type byte and the
/// payload), a type byte and the payload. Payloads are QDataStream records, except Data, whose
/// payload is the job number (8 bytes) followed by the device's bytes as read.
namespace tilvane::scan::protocol {

enum class Message : std::uint8_t {
    // The window asks:
    ListDevices = 1, ///< request number
    Scan = 2,        ///< job number, ScanRequest
    Cancel = 3,      ///< job number; answered at once with Ended (Cancelled) when it runs
    ListSources = 4, ///< request number, device name: the words of the device's "source"
    // The scanning process answers:
    Devices = 16,    ///< request number, the devices
    FrameBegin = 17, ///< job number, FrameFormat, the resolution the device delivers
    Data = 18,       ///< job number, bytes of the current frame
    FrameEnd = 19,   ///< job number
    Ended = 20,      ///< job number, ScanResult, detail for the log, reason for the user
    Idle = 21,       ///< the device of the last job is closed; the next request may come
    Sources = 22,    ///< request number, the device's source words (none: no such option)
    /// job number, sheet number from 1: the frames since the scan's start or the last
    /// SheetEnd make one whole sheet of a feeder scan, to be delivered now
    SheetEnd = 23,
};

/// Frames larger than this are refused: nothing the process sends comes near it.
constexpr std::size_t kMaxFrameBytes = 4u << 20;
/// Bytes of device data the scanning process collects into one Data frame at most.
constexpr std::size_t kDataChunkBytes = 256u << 10;

/// One whole frame, pointing into the reader's buffer: valid until the reader reads again.
struct FrameView {
    Message type{};
    const char* data = nullptr;
    std::size_t size = 0;
    QByteArray payload() const { return QByteArray::fromRawData(data, static_cast<qsizetype>(size)); }
};

/// Collects the bytes of a socket into frames.
class FrameReader {
  public:
    enum class Fill { Read, WouldBlock, Closed };
    /// Reads what the socket has now (one read call); Closed at its end or on an error.
    Fill fill(int fd);
    /// The next whole frame, if the buffer holds one. False also for a malformed frame: see
    /// malformed().
    bool take(FrameView* frame);
    bool malformed() const { return malformed_; }

  private:
    std::vector<char> buffer_;
    std::size_t begin_ = 0; ///< first byte not yet taken
    std::size_t end_ = 0;   ///< one past the last byte read
    bool malformed_ = false;
};

/// Writes one frame whole; false when the other end is gone. Never raises SIGPIPE.
bool WriteFrame(int fd, Message type, const char* payload, std::size_t size);
inline bool WriteFrame(int fd, Message type, const QByteArray& payload) {
    return WriteFrame(fd, type, payload.constData(), static_cast<std::size_t>(payload.size()));
}
/// A Data frame, from the job number and the bytes, without copying them first.
bool WriteData(int fd, quint64 job, const char* bytes, std::size_t size);
/// The job number and the bytes of a Data frame.
bool ReadData(const FrameView& frame, quint64* job, const char** bytes, std::size_t* size);

/// A payload of the given values.
template <class... T> QByteArray Pack(const T&... values) {
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_0);
    (s << ... << values);
    return bytes;
}

/// Reads a payload written by Pack with the same types; false unless it holds exactly them.
template <class... T> bool Unpack(const FrameView& frame, T&... values) {
    QByteArray bytes = frame.payload();
    QDataStream s(&bytes, QIODevice::ReadOnly);
    s.setVersion(QDataStream::Qt_6_0);
    (s >> ... >> values);
    return s.status() == QDataStream::Ok && s.atEnd();
}

} // namespace tilvane::scan::protocol
