/*
 * Encodes a 24-bit bitmap as a single-frame GIF in memory with giflib. The pixels are split into
 * colour planes and reduced to a 256-entry palette by GifQuantizeBuffer. The palette is then
 * refined from the original colours. Finally the index rows are written through a callback that
 * appends to a QByteArray. Deleters close the handle and free the palette on early returns, and
 * out receives the bytes only after a successful close.
 */
#include "GifEncoder.h"

#include <gif_lib.h>

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace tilvane::output {

namespace {

// This is giflib's output callback; UserData is the QByteArray given to EGifOpen. Returning 0 when
// the append runs out of memory tells giflib the write failed. The catch keeps the exception out
// of the C library.
int gifWrite(GifFileType* gif, const GifByteType* data, int count) {
    auto* bytes = static_cast<QByteArray*>(gif->UserData);
    if (count <= 0)
        return 0;
    try {
        bytes->append(reinterpret_cast<const char*>(data), count);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return count;
}

struct GifCloser {
    void operator()(GifFileType* g) const {
        int err = 0;
        EGifCloseFile(g, &err);
    }
};
struct ColorMapDeleter {
    void operator()(ColorMapObject* m) const { GifFreeMapObject(m); }
};

/// The quantiser works on 5 bits per channel and returns box centres of that precision;
/// the mean of the original colours that went to each entry is closer (exact for images of
/// few colours) and costs one pass.
void refinePalette(const std::vector<GifByteType>& red, const std::vector<GifByteType>& green,
                   const std::vector<GifByteType>& blue, const std::vector<GifByteType>& indices,
                   GifColorType* colors) {
    // Indexed by palette entry; indices are bytes, so 256 rows cover every value.
    std::uint64_t sums[256][3] = {};
    std::uint64_t counts[256] = {};
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const GifByteType k = indices[i];
        sums[k][0] += red[i];
        sums[k][1] += green[i];
        sums[k][2] += blue[i];
        ++counts[k];
    }
    for (int k = 0; k < 256; ++k) {
        const std::uint64_t n = counts[k];
        if (n == 0)
            continue;
        // Each channel takes the rounded mean: reds 10 and 11 give (21 + 1) / 2 = 11. Entries that
        // no pixel used keep the quantiser's colour.
        colors[k].Red = static_cast<GifByteType>((sums[k][0] + n / 2) / n);
        colors[k].Green = static_cast<GifByteType>((sums[k][1] + n / 2) / n);
        colors[k].Blue = static_cast<GifByteType>((sums[k][2] + n / 2) / n);
    }
}

QString gifReason(int code) {
    const char* text = GifErrorString(code);
    return text ? QString::fromLatin1(text) : QStringLiteral("GIF error %1").arg(code);
}

} // namespace

bool EncodeGif(const detect::Bitmap24& bitmap, QByteArray* out, QString* reason) {
    out->clear();
    if (bitmap.isEmpty()) {
        *reason = QStringLiteral("cannot write an empty image");
        return false;
    }
    const auto width = static_cast<unsigned>(bitmap.width());
    const auto height = static_cast<unsigned>(bitmap.height());
    const std::size_t pixels = std::size_t{width} * height;
    // The quantiser wants separate colour planes.
    std::vector<GifByteType> red(pixels), green(pixels), blue(pixels), indices(pixels);
    std::size_t i = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        const detect::RGB32* row = bitmap.row(y);
        for (unsigned x = 0; x < width; ++x, ++i) {
            red[i] = row[x].R;
            green[i] = row[x].G;
            blue[i] = row[x].B;
        }
    }
    GifColorType colors[256] = {};
    int mapSize = 256;
    if (GifQuantizeBuffer(width, height, &mapSize, red.data(), green.data(), blue.data(),
                          indices.data(), colors) == GIF_ERROR) {
        *reason = QStringLiteral("cannot reduce the image to a GIF palette");
        return false;
    }
    refinePalette(red, green, blue, indices, colors);
    // The map always has 256 entries. The colors array starts zeroed, so any entry nothing writes
    // stays black.
    std::unique_ptr<ColorMapObject, ColorMapDeleter> map(GifMakeMapObject(256, colors));
    if (!map) {
        *reason = QStringLiteral("cannot create the GIF palette");
        return false;
    }

    QByteArray bytes;
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&bytes, gifWrite, &error));
    if (!gif) {
        *reason = gifReason(error);
        return false;
    }
    // The screen has colour resolution 8, background index 0 and the palette as its global map.
    // The single image covers the whole screen, is not interlaced and has no local map.
    if (EGifPutScreenDesc(gif.get(), static_cast<int>(width), static_cast<int>(height), 8, 0,
                          map.get()) == GIF_ERROR ||
        EGifPutImageDesc(gif.get(), 0, 0, static_cast<int>(width), static_cast<int>(height), false,
                         nullptr) == GIF_ERROR) {
        *reason = gifReason(gif->Error);
        return false;
    }
    for (unsigned y = 0; y < height; ++y) {
        if (EGifPutLine(gif.get(), indices.data() + std::size_t{y} * width,
                        static_cast<int>(width)) == GIF_ERROR) {
            *reason = gifReason(gif->Error);
            return false;
        }
    }
    // release hands the handle to EGifCloseFile, which flushes the last codes and frees it, so
    // GifCloser does not close it a second time.
    if (EGifCloseFile(gif.release(), &error) == GIF_ERROR) {
        *reason = gifReason(error);
        return false;
    }
    *out = std::move(bytes);
    return true;
}

} // namespace tilvane::output
