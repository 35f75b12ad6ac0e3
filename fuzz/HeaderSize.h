/*
 * HeaderBytes wraps the raw buffer with a bounds test and unchecked big- and little-endian
 * readers. Each format reader calls has before it reads an offset, then returns a (width, height)
 * pair or nothing. HeaderSize picks the reader that matches the page loader. The readers keep no
 * state and never touch the buffer beyond size.
 */
#pragma once

// The page size that a file's header states, read here on its own, apart from the decoders,
// so that the harnesses can check that a decoded page has exactly that size. Each reader
// answers only for headers it reads without doubt and gives nothing otherwise.
#include "core/PageFormat.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace tilvane::fuzz {

using Size = std::pair<std::int64_t, std::int64_t>;

class HeaderBytes {
  public:
    HeaderBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // The second test is written as a subtraction after at <= size_ has held, so it cannot wrap:
    // with size 10, at 8 and n 4, 4 <= 2 fails.
    bool has(std::size_t at, std::size_t n) const { return at <= size_ && n <= size_ - at; }
    // No bounds test here; callers must have passed has for these bytes.
    std::uint32_t be16(std::size_t at) const { return (data_[at] << 8) | data_[at + 1]; }
    std::uint32_t le16(std::size_t at) const { return data_[at] | (data_[at + 1] << 8); }
    std::uint32_t be32(std::size_t at) const { return (be16(at) << 16) | be16(at + 2); }
    std::uint32_t le32(std::size_t at) const { return le16(at) | (le16(at + 2) << 16); }
    std::uint8_t at(std::size_t i) const { return data_[i]; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
};

inline std::optional<Size> PngSize(const HeaderBytes& b) {
    // Only the first chunk's type at byte 12 is checked; width and height follow as big-endian
    // 32-bit words at 16 and 20.
    if (!b.has(0, 24) || b.be32(12) != 0x49484452) // "IHDR"
        return std::nullopt;
    return Size{b.be32(16), b.be32(20)};
}

inline std::optional<Size> BmpSize(const HeaderBytes& b) {
    if (!b.has(0, 26))
        return std::nullopt;
    // An info header of 12 bytes is the core header with 16-bit sizes; any other size is read as
    // 32-bit signed fields.
    const std::uint32_t info = b.le32(14);
    if (info == 12)
        return Size{b.le16(18), b.le16(20)};
    const auto height = static_cast<std::int32_t>(b.le32(22));
    return Size{static_cast<std::int32_t>(b.le32(18)),
                height < 0 ? -std::int64_t{height} : std::int64_t{height}};
}

/// The logical screen, grown to hold the first frame.
inline std::optional<Size> GifSize(const HeaderBytes& b) {
    if (!b.has(0, 13))
        return std::nullopt;
    std::int64_t w = b.le16(6), h = b.le16(8);
    std::size_t p = 13;
    // Bit 0x80 of the packed byte means a global colour table of 3·2^(n+1) bytes follows; for n =
    // 7 that is 768.
    if (b.at(10) & 0x80)
        p += 3u << ((b.at(10) & 7) + 1);
    while (b.has(p, 1)) {
        const std::uint8_t kind = b.at(p);
        if (kind == 0x2C) {
            if (!b.has(p, 10))
                return std::nullopt;
            // The frame's left and top plus its width and height can exceed the screen: a 10×10
            // screen with a frame at left 5, width 20 gives width 25.
            return Size{std::max<std::int64_t>(w, std::int64_t{b.le16(p + 1)} + b.le16(p + 5)),
                        std::max<std::int64_t>(h, std::int64_t{b.le16(p + 3)} + b.le16(p + 7))};
        }
        // Anything but an extension, such as the trailer, ends the walk with nothing.
        if (kind != 0x21 || !b.has(p, 2))
            return std::nullopt;
        p += 2; // introducer and label, then sub-blocks up to an empty one
        // Each sub-block is a length byte and that many bytes; a zero length ends the extension,
        // and the next line steps past it.
        while (b.has(p, 1) && b.at(p) != 0)
            p += 1 + b.at(p);
        p += 1;
    }
    return std::nullopt;
}

/// The first frame header, reached through markers that follow each other without gaps.
inline std::optional<Size> JpegSize(const HeaderBytes& b) {
    if (!b.has(0, 2) || b.at(0) != 0xFF || b.at(1) != 0xD8)
        return std::nullopt;
    std::size_t p = 2;
    while (b.has(p, 2)) {
        if (b.at(p) != 0xFF)
            return std::nullopt;
        // p stops on the last 0xFF, so p + 1 is the marker.
        while (b.has(p + 1, 1) && b.at(p + 1) == 0xFF)
            ++p; // fill bytes
        if (!b.has(p, 2))
            return std::nullopt;
        const std::uint8_t marker = b.at(p + 1);
        // Stuffed zero, a second SOI, EOI or SOS before any frame header leave the size unknown.
        if (marker == 0x00 || marker == 0xD8 || marker == 0xD9 || marker == 0xDA)
            return std::nullopt;
        // TEM and RST0–RST7 carry no length field.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            p += 2;
            continue;
        }
        if (!b.has(p + 2, 2))
            return std::nullopt;
        // C4, C8 and CC share the SOF range but are not frame headers.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
            return b.has(p, 9) ? std::optional<Size>(Size{b.be16(p + 7), b.be16(p + 5)})
                               : std::nullopt;
        // A segment length counts its own two bytes, so a value below 2 is malformed.
        if (b.be16(p + 2) < 2)
            return std::nullopt;
        // An APP0 at p = 2 with length 16 moves p to 20.
        p += 2 + b.be16(p + 2);
    }
    return std::nullopt;
}

/// ImageWidth and ImageLength of the first directory of a classic TIFF, each given once.
inline std::optional<Size> TiffSize(const HeaderBytes& b) {
    if (!b.has(0, 8))
        return std::nullopt;
    const bool big = b.at(0) == 'M';
    if (!((b.at(0) == 'I' && b.at(1) == 'I') || (b.at(0) == 'M' && b.at(1) == 'M')))
        return std::nullopt;
    auto u16 = [&](std::size_t at) { return big ? b.be16(at) : b.le16(at); };
    auto u32 = [&](std::size_t at) { return big ? b.be32(at) : b.le32(at); };
    if (u16(2) != 42)
        return std::nullopt;
    const std::size_t ifd = u32(4);
    if (!b.has(ifd, 2))
        return std::nullopt;
    // Entries are 12 bytes each; with at most 65535 entries, count * 12 cannot overflow.
    const std::size_t count = u16(ifd);
    if (!b.has(ifd + 2, count * 12))
        return std::nullopt;
    std::optional<std::int64_t> width, height;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t e = ifd + 2 + i * 12;
        const std::uint32_t tag = u16(e);
        if (tag != 256 && tag != 257)
            continue;
        const std::uint32_t type = u16(e + 2);
        if (u32(e + 4) != 1 || (type != 3 && type != 4))
            return std::nullopt;
        // A SHORT value sits in the first two bytes of the value field at e + 8.
        const std::int64_t value = type == 3 ? u16(e + 8) : u32(e + 8);
        std::optional<std::int64_t>& slot = tag == 256 ? width : height;
        if (slot)
            return std::nullopt;
        slot = value;
    }
    if (!width || !height)
        return std::nullopt;
    return Size{*width, *height};
}

inline std::optional<Size> HeaderSize(core::PageLoader loader, const std::uint8_t* data,
                                      std::size_t size) {
    const HeaderBytes b(data, size);
    switch (loader) {
    case core::PageLoader::LoadJPG:
        return JpegSize(b);
    case core::PageLoader::LoadPNG:
        return PngSize(b);
    case core::PageLoader::LoadTIF:
        return TiffSize(b);
    case core::PageLoader::LoadGIF:
        return GifSize(b);
    case core::PageLoader::LoadBMPFile:
        return BmpSize(b);
    }
    // A loader outside the five cases gives nothing.
    return std::nullopt;
}

} // namespace tilvane::fuzz
