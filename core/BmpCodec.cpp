/*
 * Decodes BMP data into a 24-bit bitmap, and encodes bitmaps back as plain 24-bit BMP files.
 * DecodeBmp first reads a fixed-size head and parses it into a BmpHeader. It then checks the size
 * and pixel format and asks the admit callback. Only then does it borrow or read the bytes that
 * the palette and pixel rows can occupy. ByteView bounds every offset within that buffer,
 * readPalette and decodeRle build the lookup data, and the row loop converts each file row into a
 * bitmap row, reversing the order for bottom-up files. Bit-field pixels go through Channel, and
 * alpha is flattened over white only when anyAlpha finds a nonzero alpha.
 */
#include "BmpCodec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

namespace tilvane::core {

namespace {

// Compression codes from the info header; any other code fails the supported check in DecodeBmp.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;
// Info headers larger than kMaxInfoSize are refused, so a whole accepted header always fits in the
// fixed head buffer.
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kMaxInfoSize = 1024;
// The file header, the largest info header and the bit fields that may follow it.
constexpr std::int64_t kHeadBytes = kFileHeaderSize + kMaxInfoSize + 16;

/// Little-endian reads that report bytes outside the data instead of reading them.
class ByteView {
  public:
    ByteView(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t size() const { return size_; }
    const unsigned char* at(std::size_t offset) const { return data_ + offset; }
    // Written so that offset + count is never formed and cannot wrap; u16, u32 and i32 read
    // without any check, so they depend on has having been consulted first.
    bool has(std::size_t offset, std::size_t count) const {
        return offset <= size_ && count <= size_ - offset;
    }
    std::uint16_t u16(std::size_t o) const {
        return static_cast<std::uint16_t>(data_[o] | (data_[o + 1] << 8));
    }
    std::uint32_t u32(std::size_t o) const {
        return std::uint32_t{data_[o]} | (std::uint32_t{data_[o + 1]} << 8) |
               (std::uint32_t{data_[o + 2]} << 16) | (std::uint32_t{data_[o + 3]} << 24);
    }
    std::int32_t i32(std::size_t o) const { return static_cast<std::int32_t>(u32(o)); }

  private:
    const unsigned char* data_;
    std::size_t size_;
};

/// One colour channel described by a bit mask, scaled to 0..255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    // Example: the 565 red mask 0xF800 gives shift 11 and max 31; a zero mask leaves max 0, so get
    // returns 0 for that channel.
    explicit Channel(std::uint32_t m = 0) : mask(m) {
        if (mask == 0)
            return;
        shift = std::countr_zero(mask);
        // Bits above a gap in a non-contiguous mask are kept; the scale uses all of them.
        max = mask >> shift;
    }
    std::uint8_t get(std::uint32_t pixel) const {
        if (max == 0)
            return 0;
        const std::uint64_t v = (pixel & mask) >> shift;
        // Rounds to the nearest step: with max 31, a value of 16 gives (4080 + 15) / 31 = 132 and
        // 31 gives 255. The 64-bit product keeps a full 32-bit mask from overflowing.
        return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
    }
};

struct BmpHeader {
    std::int64_t width = 0;
    std::int64_t height = 0; // positive; `topDown` carries the sign
    bool topDown = false;
    int bpp = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t colorsUsed = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    bool hasMasks = false;
    // Just past the info header and any bit fields that follow it.
    std::size_t paletteOffset = 0;
    // Four bytes (B, G, R, unused) per entry, three for the 12-byte OS/2 core header.
    std::size_t paletteEntrySize = 4;
    // Taken from the file header as it stands, so DecodeBmp and readPalette check it against the
    // data.
    std::size_t pixelOffset = 0;
};

// Records the failure and returns false, so that callers can write return fail(...); the default
// kind is damage.
bool fail(DecodeError* error, const char* text, DecodeFailure kind = DecodeFailure::Damaged) {
    error->kind = kind;
    error->detail = QString::fromLatin1(text);
    return false;
}

bool parseHeader(const ByteView& in, BmpHeader* h, DecodeError* error) {
    // A missing 'BM' signature is reported as not an image rather than as damage.
    if (!in.has(0, 2) || in.at(0)[0] != 'B' || in.at(0)[1] != 'M')
        return fail(error, "not a BMP file", DecodeFailure::NotAnImage);
    if (!in.has(0, kFileHeaderSize + 4))
        return fail(error, "BMP header truncated", DecodeFailure::EndsEarly);
    h->pixelOffset = in.u32(10);
    const std::uint32_t infoSize = in.u32(kFileHeaderSize);
    const std::size_t info = kFileHeaderSize;
    // 12 is the OS/2 core header; any size from 16 to kMaxInfoSize is otherwise taken, with only
    // the fields that size includes being read.
    if (infoSize != 12 && (infoSize < 16 || infoSize > kMaxInfoSize))
        return fail(error, "unknown BMP header");
    if (!in.has(info, infoSize))
        return fail(error, "BMP header truncated", DecodeFailure::EndsEarly);
    // The core header holds unsigned 16-bit width and height, so it is always bottom-up, and it
    // has no compression or colour count.
    if (infoSize == 12) {
        h->width = in.u16(info + 4);
        h->height = in.u16(info + 6);
        h->bpp = in.u16(info + 10);
        h->paletteEntrySize = 3;
        h->paletteOffset = info + infoSize;
        return true;
    }
    const std::int32_t height = in.i32(info + 8);
    if (height == std::numeric_limits<std::int32_t>::min())
        return fail(error, "BMP height out of range");
    // Read as signed; a zero or negative width is refused later in DecodeBmp.
    h->width = in.i32(info + 4);
    h->topDown = height < 0;
    h->height = height < 0 ? -std::int64_t{height} : height;
    h->bpp = in.u16(info + 14);
    // The short OS/2 2.x header stops after the bit count; missing fields are zero.
    if (infoSize >= 20)
        h->compression = in.u32(info + 16);
    if (infoSize >= 36)
        h->colorsUsed = in.u32(info + 32);
    std::size_t after = info + infoSize;
    // A 64-byte header with a code above RLE4 is refused rather than read as bit fields.
    if (infoSize == 64 && h->compression > kBiRle4)
        return fail(error, "unsupported OS/2 BMP compression", DecodeFailure::Unsupported);
    if (h->compression == kBiBitfields || h->compression == kBiAlphaBitfields) {
        h->hasMasks = true;
        if (infoSize >= 52) {
            // V2 and later headers hold the masks themselves (alpha from V3 on).
            for (std::size_t i = 0; i < 3; ++i)
                h->masks[i] = in.u32(info + 40 + 4 * i);
            if (infoSize >= 56)
                h->masks[3] = in.u32(info + 52);
        } else {
            // A plain info header is followed by the masks.
            const std::size_t count = h->compression == kBiAlphaBitfields ? 4 : 3;
            // These masks lie past the info header, so they need their own bounds check;
            // kHeadBytes leaves room for all four.
            if (!in.has(after, 4 * count))
                return fail(error, "BMP bit fields truncated", DecodeFailure::EndsEarly);
            for (std::size_t i = 0; i < count; ++i)
                h->masks[i] = in.u32(after + 4 * i);
            after += 4 * count;
        }
    }
    h->paletteOffset = after;
    return true;
}

/// The palette as B, G, R; entries the file does not hold are black.
std::array<detect::RGB32, 256> readPalette(const ByteView& in, const BmpHeader& h) {
    std::array<detect::RGB32, 256> palette{};
    if (h.bpp > 8)
        return palette;
    // A colorsUsed of zero means a full palette for the depth: 2 entries at 1 bit, 16 at 4, 256 at
    // 8.
    std::size_t count = h.colorsUsed != 0 ? h.colorsUsed : (std::size_t{1} << h.bpp);
    count = std::min<std::size_t>(count, 256);
    // The palette may not overlap the pixels nor run past the end of the file.
    std::size_t end = in.size();
    // Example: a palette at 54 with pixels at 454 leaves room for (454 - 54) / 4 = 100 entries,
    // whatever colorsUsed says; when the pixels come first, only the end of the data limits it.
    if (h.pixelOffset > h.paletteOffset)
        end = std::min(end, h.pixelOffset);
    if (end <= h.paletteOffset)
        return palette;
    count = std::min(count, (end - h.paletteOffset) / h.paletteEntrySize);
    // Indices past the filled entries still fall inside the 256-entry array and come out black.
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* e = in.at(h.paletteOffset + i * h.paletteEntrySize);
        palette[i] = {e[0], e[1], e[2]};
    }
    return palette;
}

/// RLE8/RLE4 into one palette index per pixel, rows bottom-up. Unvisited pixels keep 0.
bool decodeRle(const ByteView& in, const BmpHeader& h, std::uint8_t* indices, DecodeError* error) {
    const std::size_t w = static_cast<std::size_t>(h.width);
    const std::size_t rows = static_cast<std::size_t>(h.height);
    const bool four = h.compression == kBiRle4;
    std::size_t p = h.pixelOffset;
    std::size_t x = 0;
    std::size_t y = 0;
    // Pixels past the row end or above the last row are dropped while x still advances, so a long
    // run cannot write outside indices.
    auto put = [&](std::uint8_t v) {
        if (x < w && y < rows)
            indices[y * w + x] = v;
        ++x;
    };
    // Running out of data before the last row is a failure; reaching the last row without an
    // end-of-bitmap code is a success.
    while (y < rows) {
        if (!in.has(p, 2))
            return fail(error, "BMP RLE data truncated", DecodeFailure::EndsEarly);
        const unsigned count = in.at(p)[0];
        const unsigned value = in.at(p)[1];
        p += 2;
        if (count > 0) {
            // An encoded run repeats one byte; RLE4 alternates its high and low nibble, so count 5
            // with 0x12 gives 1, 2, 1, 2, 1.
            for (unsigned i = 0; i < count; ++i)
                put(static_cast<std::uint8_t>(four ? (i % 2 == 0 ? value >> 4 : value & 15)
                                                   : value));
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            return true;
        } else if (value == 2) { // move right and up
            if (!in.has(p, 2))
                return fail(error, "BMP RLE data truncated", DecodeFailure::EndsEarly);
            // The offsets are unsigned and add to the position; a jump past the last row ends the
            // loop with success.
            x += in.at(p)[0];
            y += in.at(p)[1];
            p += 2;
        } else { // `value` pixels stored as they are, padded to a 16-bit boundary
            // Example: 5 RLE4 pixels take 3 bytes, padded to 4; 3 RLE8 pixels take 3, also padded
            // to 4.
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            const std::size_t padded = (bytes + 1) & ~std::size_t{1};
            if (!in.has(p, padded))
                return fail(error, "BMP RLE data truncated", DecodeFailure::EndsEarly);
            const unsigned char* src = in.at(p);
            for (unsigned i = 0; i < value; ++i)
                put(static_cast<std::uint8_t>(
                    four ? (i % 2 == 0 ? src[i / 2] >> 4 : src[i / 2] & 15) : src[i]));
            p += padded;
        }
    }
    return true;
}

bool anyAlpha(const ByteView& in, const BmpHeader& h, std::size_t stride, const Channel& alpha) {
    // Only called for bit-field images, so pixels are 2 or 4 bytes; any set bit under the alpha
    // mask counts.
    const std::size_t bytesPerPixel = static_cast<std::size_t>(h.bpp) / 8;
    for (std::int64_t y = 0; y < h.height; ++y) {
        const unsigned char* row = in.at(h.pixelOffset + stride * static_cast<std::size_t>(y));
        for (std::int64_t x = 0; x < h.width; ++x) {
            const unsigned char* px = row + static_cast<std::size_t>(x) * bytesPerPixel;
            const std::uint32_t v =
                bytesPerPixel == 2 ? px[0] | (px[1] << 8) : ByteView(px, 4).u32(0);
            if (v & alpha.mask)
                return true;
        }
    }
    return false;
}

inline std::uint8_t overWhite(unsigned c, unsigned a) {
    // With rounding, a of 255 keeps c, a of 0 gives 255, and c of 0 at a of 128 gives (32385 +
    // 127) / 255 = 127.
    return static_cast<std::uint8_t>((c * a + 255 * (255 - a) + 127) / 255);
}

} // namespace

bool DecodeBmp(ByteSource& source, detect::Bitmap24* out, DecodeError* error,
               const AdmitPageFn& admit) {
    *out = detect::Bitmap24();
    // A file shorter than the head buffer is read whole; parseHeader reports anything it needs
    // that is missing.
    const std::int64_t headBytes = std::min(source.size(), kHeadBytes);
    std::array<unsigned char, kHeadBytes> head{};
    if (source.readAt(0, head.data(), headBytes) != headBytes)
        return fail(error, "BMP file cannot be read", DecodeFailure::EndsEarly);
    BmpHeader h;
    if (!parseHeader(ByteView(head.data(), static_cast<std::size_t>(headBytes)), &h, error))
        return false;
    // Zero or negative dimensions count as damage, too large ones as the kind OversizeFailure
    // picks, both before any pixel memory exists.
    if (h.width <= 0 || h.height <= 0 || !detect::Bitmap24::sizeAllowed(h.width, h.height))
        return error->fail(
            h.width <= 0 || h.height <= 0 ? DecodeFailure::Damaged
                                          : OversizeFailure(h.width, h.height),
            QStringLiteral("BMP image size %1 x %2 not supported").arg(h.width).arg(h.height));
    const bool rle = h.compression == kBiRle8 || h.compression == kBiRle4;
    const bool fields = h.compression == kBiBitfields || h.compression == kBiAlphaBitfields;
    const bool supported =
        (h.compression == kBiRgb &&
         (h.bpp == 1 || h.bpp == 4 || h.bpp == 8 || h.bpp == 16 || h.bpp == 24 || h.bpp == 32)) ||
        (h.compression == kBiRle8 && h.bpp == 8) || (h.compression == kBiRle4 && h.bpp == 4) ||
        (fields && (h.bpp == 16 || h.bpp == 32));
    if (!supported)
        return fail(error, "unsupported BMP pixel format", DecodeFailure::Unsupported);
    // decodeRle lays rows out bottom-up, so a negative height with RLE is refused.
    if (rle && h.topDown)
        return fail(error, "top-down BMP cannot be RLE compressed");

    const std::size_t w = static_cast<std::size_t>(h.width);
    const std::size_t rows = static_cast<std::size_t>(h.height);
    // Rows are padded to 4 bytes: 3 pixels at 24 bits give a stride of (72 + 31) / 32 * 4 = 12,
    // while the pixels need (72 + 7) / 8 = 9.
    const std::size_t stride = (w * static_cast<std::size_t>(h.bpp) + 31) / 32 * 4;
    const std::size_t lastRowBytes = (w * static_cast<std::size_t>(h.bpp) + 7) / 8;

    // Asked before the index buffer or bitmap is allocated; this decoder reports no working
    // memory.
    if (admit && !admit(static_cast<int>(w), static_cast<int>(rows), 0))
        return fail(error, "the page was not admitted", DecodeFailure::NotAdmitted);
    // Only the part of the file the image can use is read: the palette and the rows, or for
    // RLE what an encoder writes at worst (two bytes a pixel and the row ends), so that a
    // huge file with a small header costs no more than its image.
    const std::size_t pixelBytes = rle ? 2 * (w + 2) * rows + 16 : stride * rows;
    // Example: 100 x 50 at 24 bits with pixels at 54 uses max(54 + 1024, 54 + 300 * 50) = 15054
    // bytes.
    const std::size_t used = std::max(h.paletteOffset + 256 * 4, h.pixelOffset + pixelBytes);
    const std::int64_t available = static_cast<std::int64_t>(
        std::min<std::uint64_t>(used, static_cast<std::uint64_t>(source.size())));
    // A memory source is viewed in place; otherwise only the used bytes are copied. Either way,
    // the view below ends at available.
    const unsigned char* data = source.memory();
    std::unique_ptr<unsigned char[]> copy;
    if (!data) {
        copy = std::make_unique_for_overwrite<unsigned char[]>(static_cast<std::size_t>(available));
        if (source.readAt(0, copy.get(), available) != available)
            return fail(error, "BMP file cannot be read", DecodeFailure::EndsEarly);
        data = copy.get();
    }
    const ByteView in(data, static_cast<std::size_t>(available));
    // Writers sometimes drop the padding of the last row; the pixels themselves must be there.
    if (!rle && (!in.has(h.pixelOffset, 0) || (in.size() - h.pixelOffset) / stride < rows - 1 ||
                 !in.has(h.pixelOffset + stride * (rows - 1), lastRowBytes)))
        return fail(error, "BMP pixel data truncated", DecodeFailure::EndsEarly);

    const auto palette = readPalette(in, h);
    std::unique_ptr<std::uint8_t[]> indices;
    if (rle) {
        // make_unique value-initialises, so pixels that the RLE data skips stay at index 0 and
        // show palette entry 0.
        indices = std::make_unique<std::uint8_t[]>(w * rows);
        if (!decodeRle(in, h, indices.get(), error))
            return false;
    }

    Channel red, green, blue, alpha;
    if (fields) {
        red = Channel(h.masks[0]);
        green = Channel(h.masks[1]);
        blue = Channel(h.masks[2]);
        alpha = Channel(h.masks[3]);
    } else if (h.bpp == 16) {
        red = Channel(0x7C00);
        green = Channel(0x03E0);
        blue = Channel(0x001F);
    }
    // If every alpha value is zero, the image is taken as opaque and alpha is ignored.
    const bool flatten = fields && alpha.mask != 0 && anyAlpha(in, h, stride, alpha);

    detect::Bitmap24 bitmap(static_cast<int>(w), static_cast<int>(rows));
    for (std::size_t fileRow = 0; fileRow < rows; ++fileRow) {
        // Example: with 4 bottom-up rows, file row 0 becomes bitmap row 3.
        const std::size_t y = h.topDown ? fileRow : rows - 1 - fileRow;
        detect::RGB32* dst = bitmap.row(static_cast<int>(y));
        if (rle) {
            const std::uint8_t* src = indices.get() + fileRow * w;
            for (std::size_t x = 0; x < w; ++x)
                dst[x] = palette[src[x]];
            continue;
        }
        const unsigned char* src = in.at(h.pixelOffset + stride * fileRow);
        switch (h.bpp) {
        case 1:
        case 4:
        case 8: {
            const unsigned bits = static_cast<unsigned>(h.bpp);
            // Pixels are packed from the high bits: at 4 bits, x = 3 gives shift 8 - 4 * 2 = 0,
            // the low nibble of byte 1; at 1 bit, x = 0 gives shift 7.
            const unsigned perByte = 8 / bits;
            const unsigned mask = (1u << bits) - 1;
            for (std::size_t x = 0; x < w; ++x) {
                const unsigned shift = 8 - bits * (1 + static_cast<unsigned>(x % perByte));
                dst[x] = palette[(src[x / perByte] >> shift) & mask];
            }
            break;
        }
        case 24:
            // Copies the file's B, G, R triples as they stand, relying on a bitmap row holding w
            // packed three-byte pixels in that order.
            std::memcpy(dst, src, w * 3);
            break;
        case 32:
            if (!fields) {
                for (std::size_t x = 0; x < w; ++x)
                    dst[x] = {src[4 * x], src[4 * x + 1], src[4 * x + 2]};
                break;
            }
            [[fallthrough]];
        default: // 16 bits, or 32 bits with bit fields
            for (std::size_t x = 0; x < w; ++x) {
                const std::uint32_t v =
                    h.bpp == 16 ? std::uint32_t{src[2 * x]} | (std::uint32_t{src[2 * x + 1]} << 8)
                                : ByteView(src + 4 * x, 4).u32(0);
                detect::RGB32 p{blue.get(v), green.get(v), red.get(v)};
                if (flatten) {
                    const unsigned a = alpha.get(v);
                    p = {overWhite(p.B, a), overWhite(p.G, a), overWhite(p.R, a)};
                }
                dst[x] = p;
            }
            break;
        }
    }
    *out = std::move(bitmap);
    return true;
}

// Reads the bytes in place with no admit check; reason is written only on failure.
bool DecodeBmp(const QByteArray& bytes, detect::Bitmap24* out, QString* reason) {
    MemorySource in(bytes);
    DecodeError error;
    const bool ok = DecodeBmp(in, out, &error, {});
    if (!ok)
        *reason = error.detail;
    return ok;
}

QByteArray EncodeBmp(const detect::Bitmap24& bitmap) {
    if (bitmap.isEmpty())
        return {};
    const std::size_t w = static_cast<std::size_t>(bitmap.width());
    const std::size_t rows = static_cast<std::size_t>(bitmap.height());
    // Example: 5 pixels need 15 bytes and take a stride of 16.
    const std::size_t stride = (w * 3 + 3) / 4 * 4;
    const std::size_t pixelOffset = kFileHeaderSize + 40;
    const std::size_t total = pixelOffset + stride * rows;
    // The file size field is 32 bits, so a larger file gives an empty array, as an empty bitmap
    // does.
    if (total > static_cast<std::size_t>(std::numeric_limits<std::uint32_t>::max()))
        return {};
    // Zero-filled, so row padding and the header fields not written below, such as compression,
    // stay 0.
    QByteArray file(static_cast<qsizetype>(total), '\0');
    auto* p = reinterpret_cast<unsigned char*>(file.data());
    auto put16 = [&](std::size_t o, std::uint32_t v) {
        p[o] = static_cast<unsigned char>(v);
        p[o + 1] = static_cast<unsigned char>(v >> 8);
    };
    auto put32 = [&](std::size_t o, std::uint32_t v) {
        put16(o, v & 0xFFFF);
        put16(o + 2, v >> 16);
    };
    p[0] = 'B';
    p[1] = 'M';
    put32(2, static_cast<std::uint32_t>(total));
    put32(10, static_cast<std::uint32_t>(pixelOffset));
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    // A positive height marks the rows as bottom-up, which is why the loop writes bitmap row y at
    // file row rows - 1 - y.
    put32(22, static_cast<std::uint32_t>(rows));
    put16(26, 1);
    put16(28, 24);
    put32(34, static_cast<std::uint32_t>(stride * rows));
    put32(38, 3780); // 96 DPI in pixels per metre
    put32(42, 3780);
    for (std::size_t y = 0; y < rows; ++y)
        std::memcpy(p + pixelOffset + stride * (rows - 1 - y), bitmap.row(static_cast<int>(y)),
                    w * 3);
    return file;
}

} // namespace tilvane::core
