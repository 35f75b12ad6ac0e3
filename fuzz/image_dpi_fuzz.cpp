// The resolution reader. Once it has found an EXIF segment, nothing after the end of that
// segment (as its length field declares) may change the answer: an offset in the segment
// must never lead into the rest of the file.
#include "core/ReadImageDPI.h"
#include "fuzz/FuzzCheck.h"

#include <QBuffer>
#include <QByteArray>

#include <optional>

namespace {

std::optional<int> dpiOf(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return tilvane::core::ReadImageDPI(buffer);
}

bool isApp1(const QByteArray& b, qsizetype at) {
    return at + 9 <= b.size() && static_cast<unsigned char>(b[at]) == 0xFF &&
           static_cast<unsigned char>(b[at + 1]) == 0xE1;
}

/// Where the reader finds the EXIF segment, located as its documentation says: right after
/// the start marker, after a JFIF APP0 at byte 20, or by the walk in steps of two.
std::optional<qsizetype> exifSegment(const QByteArray& b) {
    if (b.size() < 2 || static_cast<unsigned char>(b[0]) != 0xFF ||
        static_cast<unsigned char>(b[1]) != 0xD8)
        return std::nullopt;
    qsizetype at = 2;
    if (b.size() >= 11 && static_cast<unsigned char>(b[2]) == 0xFF &&
        static_cast<unsigned char>(b[3]) == 0xE0)
        at = 20;
    if (isApp1(b, at))
        return at;
    if (at + 9 > b.size() && at != 2)
        return std::nullopt;
    for (qsizetype pos = at + 9, step = 0; step < 1001 && pos + 2 <= b.size(); ++step, pos += 2) {
        if (static_cast<unsigned char>(b[pos]) == 0xFF &&
            static_cast<unsigned char>(b[pos + 1]) == 0xE1)
            return isApp1(b, pos) ? std::optional<qsizetype>(pos) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<int> dpi = dpiOf(bytes);
    if (dpi)
        FUZZ_CHECK(*dpi >= 0, "a resolution is never negative");
    const std::optional<qsizetype> at = exifSegment(bytes);
    if (!at)
        return 0;
    const qsizetype length = (static_cast<unsigned char>(bytes[*at + 2]) << 8) |
                             static_cast<unsigned char>(bytes[*at + 3]);
    const qsizetype end = std::max(*at + 2 + length, *at + 9);
    if (end >= bytes.size())
        return 0;
    QByteArray changed = bytes;
    for (qsizetype i = end; i < changed.size(); ++i)
        changed[i] = static_cast<char>(~changed[i]);
    FUZZ_CHECK(dpiOf(changed) == dpi, "bytes after the EXIF segment change nothing");
    return 0;
}
