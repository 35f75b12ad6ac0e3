#include "ReadImageDPI.h"

#include "core/InputFile.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace tilvane::core {

namespace {

// An EXIF block lives in one APP1 segment whose length field is 16 bits, so its TIFF
// structure never reaches beyond 64 KiB from its header.
constexpr qint64 kExifWindow = 65536;
constexpr int kMarkerScanSteps = 1001;
constexpr int kJfifSearchBytes = 50;
constexpr int kDefaultDpi = 96;
constexpr std::uint16_t kTagXResolution = 282;
constexpr std::uint16_t kTagYResolution = 283;

using Head9 = std::array<unsigned char, 9>;

bool readExact(QIODevice& dev, void* into, qint64 count) {
    return dev.read(static_cast<char*>(into), count) == count;
}

// QIODevice::seek past the end warns on some devices; a position there holds nothing anyway.
bool seekTo(QIODevice& dev, qint64 pos) {
    return pos >= 0 && pos <= dev.size() && dev.seek(pos);
}

bool isApp1(const Head9& h, bool complete) {
    return complete && h[0] == 0xFF && h[1] == 0xE1;
}

/// The TIFF structure of an EXIF block, held in memory with bounds-checked reads.
class TiffWindow {
  public:
    explicit TiffWindow(QByteArray bytes) : bytes_(std::move(bytes)) {
        bigEndian_ = bytes_.size() >= 2 && bytes_[0] == 'M' && bytes_[1] == 'M';
    }

    std::optional<std::uint16_t> u16(qint64 at) const {
        if (at < 0 || at + 2 > bytes_.size())
            return std::nullopt;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes_.constData() + at);
        return static_cast<std::uint16_t>(bigEndian_ ? (p[0] << 8) | p[1] : (p[1] << 8) | p[0]);
    }

    std::optional<std::uint32_t> u32(qint64 at) const {
        const auto hi = u16(bigEndian_ ? at : at + 2);
        const auto lo = u16(bigEndian_ ? at + 2 : at);
        if (!hi || !lo)
            return std::nullopt;
        return (std::uint32_t{*hi} << 16) | *lo;
    }

  private:
    QByteArray bytes_;
    bool bigEndian_ = false;
};

/// XResolution and YResolution from the first image directory; nullopt when a read the
/// directory asks for falls outside the block.
std::optional<int> resolutionFromTiff(const TiffWindow& tiff) {
    const auto ifdOffset = tiff.u32(4);
    if (!ifdOffset)
        return std::nullopt;
    const qint64 ifd = *ifdOffset;
    const auto count = tiff.u16(ifd);
    if (!count)
        return std::nullopt;
    std::uint32_t xres = 0;
    std::uint32_t yres = 0;
    // The entry count is 16 bits and every entry is read through the bounded window, so a
    // hostile count costs at most 65535 failed-or-cheap lookups.
    for (qint64 i = 0; i < *count; ++i) {
        const qint64 entry = ifd + 2 + i * 12;
        const auto tag = tiff.u16(entry);
        if (!tag)
            return std::nullopt;
        if (*tag != kTagXResolution && *tag != kTagYResolution)
            continue;
        const auto valueOffset = tiff.u32(entry + 8);
        if (!valueOffset)
            return std::nullopt;
        const auto num = tiff.u32(qint64{*valueOffset});
        const auto den = tiff.u32(qint64{*valueOffset} + 4);
        if (!num || !den)
            return std::nullopt;
        const std::uint32_t value = *den == 0 ? 0 : *num / *den;
        (*tag == kTagXResolution ? xres : yres) = value;
    }
    // Resolutions beyond int range come only from hostile files; keep them representable.
    const std::uint32_t best = std::max(xres, yres);
    return static_cast<int>(std::min<std::uint32_t>(best, 0x7FFFFFFF));
}

std::optional<int> resolutionFromJfif(QIODevice& dev) {
    if (!dev.seek(0))
        return std::nullopt;
    const QByteArray head = dev.read(kJfifSearchBytes);
    static const char kJfif[5] = {'J', 'F', 'I', 'F', '\0'};
    const qsizetype at = head.indexOf(QByteArrayView(kJfif, 5));
    if (at < 0)
        return kDefaultDpi;
    unsigned char fields[5];
    if (!seekTo(dev, at + 7) || !readExact(dev, fields, 5))
        return std::nullopt;
    const int h = (fields[1] << 8) | fields[2];
    const int v = (fields[3] << 8) | fields[4];
    return std::max({kDefaultDpi, h, v});
}

} // namespace

std::optional<int> ReadImageDPI(QIODevice& dev) {
    if (!seekTo(dev, 0))
        return std::nullopt;
    unsigned char soi[2];
    const bool jpegStart = readExact(dev, soi, 2) && soi[0] == 0xFF && soi[1] == 0xD8;
    if (jpegStart) {
        Head9 head{};
        qint64 headAt = 2;
        bool complete = readExact(dev, head.data(), 9);
        if (complete && head[0] == 0xFF && head[1] == 0xE0) {
            // A JFIF APP0 segment of the usual 16 bytes ends at byte 20.
            headAt = 20;
            complete = seekTo(dev, headAt) && readExact(dev, head.data(), 9);
        }
        if (!isApp1(head, complete)) {
            // Walk on in steps of two from where the last read stopped.
            qint64 pos = headAt + 9;
            unsigned char pair[2];
            for (int step = 0; step < kMarkerScanSteps; ++step) {
                if (!seekTo(dev, pos) || !readExact(dev, pair, 2))
                    break;
                if (pair[0] == 0xFF && pair[1] == 0xE1) {
                    headAt = pos;
                    complete = seekTo(dev, headAt) && readExact(dev, head.data(), 9);
                    break;
                }
                pos += 2;
            }
        }
        if (isApp1(head, complete)) {
            // Marker, length and "Exif\0" fill the 9 bytes; one more zero byte follows. The
            // length counts itself and the six identifier bytes: what remains is the TIFF
            // structure, and no offset in it may lead outside the segment into the rest of
            // the file.
            const qint64 segmentLength = (qint64{head[2]} << 8) | head[3];
            const qint64 tiffBytes = segmentLength - 8;
            if (tiffBytes <= 0 || !seekTo(dev, headAt + 10))
                return std::nullopt;
            return resolutionFromTiff(TiffWindow(dev.read(std::min(tiffBytes, kExifWindow))));
        }
    }
    return resolutionFromJfif(dev);
}

std::optional<int> ReadImageDPI(const QString& path) {
    InputFile input;
    QString reason;
    if (!input.open(path, &reason))
        return std::nullopt;
    return ReadImageDPI(input);
}

std::optional<int> ReadImageDPI(InputFile& input) {
    // The descriptor stays with `input`; QFile only reads through it.
    QFile file;
    if (!file.open(input.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return std::nullopt;
    return ReadImageDPI(file);
}

} // namespace tilvane::core
