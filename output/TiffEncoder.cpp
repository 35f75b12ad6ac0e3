/*
 * Encodes a Bitmap24 as a TIFF built wholly in memory. libtiff is opened through client callbacks
 * that read, write and seek inside a growable byte vector, so the file is complete before any byte
 * is handed out. libtiff's errors go through the first-error handler into the writer's message,
 * which `failure` prefers over its fallback text. Tags are set first; then each row is repacked
 * into packed 8-bit RGB and written as a scanline, top to bottom. The data is copied out only
 * after the handle has been flushed and released.
 */
#include "TiffEncoder.h"

#include "core/TiffSupport.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace tilvane::output {

namespace {

/// A growable in-memory file for libtiff, which seeks back to patch offsets while writing.
struct TiffMemoryWriter {
    std::vector<unsigned char> data;
    // Read and write position; a seek may leave it beyond the end of `data`, where reads give 0
    // bytes.
    toff_t pos = 0;
    core::tiffsupport::FirstError message;
};

tmsize_t tiffRead(thandle_t h, void* into, tmsize_t count) {
    auto* w = static_cast<TiffMemoryWriter*>(h);
    if (count <= 0 || w->pos >= w->data.size())
        return 0;
    // The count is capped at what remains: with 100 bytes, position 90 and a request for 32, 10
    // bytes are copied.
    const toff_t n = std::min<toff_t>(static_cast<toff_t>(count), w->data.size() - w->pos);
    std::memcpy(into, w->data.data() + w->pos, n);
    w->pos += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t tiffWrite(thandle_t h, void* from, tmsize_t count) {
    auto* w = static_cast<TiffMemoryWriter*>(h);
    if (count <= 0)
        return 0;
    const toff_t end = w->pos + static_cast<toff_t>(count);
    try {
        // A write past the end grows the vector, and resize zero-fills any gap that a seek beyond
        // the end left.
        if (end > w->data.size())
            w->data.resize(end);
    } catch (const std::bad_alloc&) {
        // libtiff takes -1 as a failed write, so a full memory ends the encode with an error
        // rather than an exception.
        return -1;
    }
    std::memcpy(w->data.data() + w->pos, from, static_cast<std::size_t>(count));
    w->pos = end;
    return count;
}

toff_t tiffSeek(thandle_t h, toff_t offset, int whence) {
    auto* w = static_cast<TiffMemoryWriter*>(h);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = w->pos;
    else if (whence == SEEK_END)
        base = w->data.size();
    // Any other whence is treated as SEEK_SET, measured from 0.
    w->pos = base + offset;
    return w->pos;
}

// Nothing to close: the buffer belongs to `writer`, which outlives the handle.
int tiffClose(thandle_t) {
    return 0;
}
toff_t tiffSize(thandle_t h) {
    return static_cast<TiffMemoryWriter*>(h)->data.size();
}
// Refusing the mapping makes libtiff use the read callback instead.
int tiffNoMap(thandle_t, void**, toff_t*) {
    return 0;
}
void tiffNoUnmap(thandle_t, void*, toff_t) {}

} // namespace

bool EncodeTiff(const detect::Bitmap24& bitmap, int dpi, QByteArray* out, QString* reason,
                const EmbeddedMetadata* meta) {
    out->clear();
    if (bitmap.isEmpty()) {
        *reason = QStringLiteral("cannot write an empty image");
        return false;
    }
    TiffMemoryWriter writer;
    auto failure = [&](const char* fallback) {
        *reason = QString::fromLocal8Bit(!writer.message.empty() ? writer.message.text : fallback);
        return false;
    };
    // The options carry the handlers, so they must exist before the handle is opened with them.
    core::tiffsupport::OptionsPtr options(TIFFOpenOptionsAlloc());
    if (!options)
        return failure("cannot create the TIFF writer");
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), core::tiffsupport::KeepFirstError,
                                       &writer.message);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), core::tiffsupport::IgnoreWarning, nullptr);
    core::tiffsupport::HandlePtr tif(TIFFClientOpenExt("stamp", "w", &writer, tiffRead, tiffWrite,
                                                       tiffSeek, tiffClose, tiffSize, tiffNoMap,
                                                       tiffNoUnmap, options.get()));
    if (!tif)
        return failure("cannot create the TIFF writer");
    const auto width = static_cast<std::uint32_t>(bitmap.width());
    const auto height = static_cast<std::uint32_t>(bitmap.height());
    TIFF* t = tif.get();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // Passing 0 lets libtiff choose its default rows per strip for this width.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    if (dpi > 0) {
        // Rationals: every whole number of dots per inch is stored exactly.
        TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<double>(dpi));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<double>(dpi));
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    if (meta && !meta->iccProfile.isEmpty())
        TIFFSetField(t, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(meta->iccProfile.size()),
                     meta->iccProfile.constData());
    if (meta && !meta->xmpPacket.isEmpty())
        TIFFSetField(t, TIFFTAG_XMLPACKET, static_cast<std::uint32_t>(meta->xmpPacket.size()),
                     meta->xmpPacket.constData());

    // One packed row, three bytes per pixel, reused for every scanline.
    std::vector<unsigned char> rgb(std::size_t{width} * 3);
    for (std::uint32_t y = 0; y < height; ++y) {
        const detect::RGB32* src = bitmap.row(static_cast<int>(y));
        for (std::uint32_t x = 0; x < width; ++x) {
            rgb[3 * x] = src[x].R;
            rgb[3 * x + 1] = src[x].G;
            rgb[3 * x + 2] = src[x].B;
        }
        // With compression, scanlines must be written in order; a failure stops the encode at
        // once.
        if (TIFFWriteScanline(t, rgb.data(), y, 0) < 0)
            return failure("cannot write the TIFF image data");
    }
    if (!TIFFFlush(t))
        return failure("cannot finish the TIFF file");
    // The handle is released before the copy, so nothing libtiff writes while closing is missed.
    tif.reset();
    *out = QByteArray(reinterpret_cast<const char*>(writer.data.data()),
                      static_cast<qsizetype>(writer.data.size()));
    return true;
}

} // namespace tilvane::output
