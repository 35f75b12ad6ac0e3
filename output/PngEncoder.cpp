/*
 * Encodes a bitmap as PNG through libpng into a growing byte vector. EncodePng first prepares the
 * job: it zlib-compresses any ICC profile into raw iCCP chunk data and points at any XMP packet.
 * It then creates the libpng structs, and writePng does all libpng calls under one setjmp. A
 * libpng error copies its text into the job and jumps back to that setjmp. The caller then
 * destroys the structs and copies the bytes out.
 */
#include "PngEncoder.h"

#include <png.h>
#include <zlib.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

namespace tilvane::output {

namespace {

// Holds everything the libpng callbacks and writePng need, reached through libpng's error and io
// pointers. `message` keeps the last error text for the caller.
struct PngWriteJob {
    png_structp png;
    png_infop info;
    std::vector<png_byte>* bytes; // owned by the caller, outside the jump's reach
    int dpi;
    const png_byte* iccp; // iCCP chunk data: name, zero, method, zlib stream; or null
    png_size_t iccpLength;
    const char* xmp; // XMP packet or null
    png_size_t xmpLength;
    char message[256];
};

void pngError(png_structp png, png_const_charp text) {
    auto* job = static_cast<PngWriteJob*>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "%s", text ? text : "PNG error");
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Appends each block that libpng emits. A failed allocation becomes a libpng error, so no
// exception crosses the C library.
void pngWrite(png_structp png, png_bytep data, png_size_t count) {
    auto* job = static_cast<PngWriteJob*>(png_get_io_ptr(png));
    bool ok = true;
    try {
        job->bytes->insert(job->bytes->end(), data, data + count);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok)
        png_error(png, "out of memory while writing PNG");
}

// The output is memory, so there is nothing to flush.
void pngFlush(png_structp) {}

// Holds no objects with destructors, so libpng's error jump may leave it at any point.
bool writePng(PngWriteJob* job, const detect::Bitmap24* bitmap) {
    // Every libpng error longjmps back here, and writePng then returns false.
    if (setjmp(png_jmpbuf(job->png)))
        return false;
    png_structp png = job->png;
    png_set_write_fn(png, job, pngWrite, pngFlush);
    png_set_IHDR(png, job->info, static_cast<png_uint_32>(bitmap->width()),
                 static_cast<png_uint_32>(bitmap->height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    if (job->dpi > 0) {
        const png_uint_32 ppm = PixelsPerMetre(job->dpi);
        png_set_pHYs(png, job->info, ppm, ppm, PNG_RESOLUTION_METER);
    }
    if (job->xmp) {
        png_text text{};
        text.compression = PNG_ITXT_COMPRESSION_NONE;
        text.key = const_cast<png_charp>(kPngXmpKeyword);
        text.text = const_cast<png_charp>(job->xmp);
        text.itxt_length = job->xmpLength;
        png_set_text(png, job->info, &text, 1);
    }
    // libpng's own iCCP support checks the profile against its idea of a valid one and would
    // refuse some real profiles; the chunk is written as it is instead, where it belongs:
    // before the image data.
    png_write_info_before_PLTE(png, job->info);
    // The iCCP chunk comes after the chunks written before PLTE and before IDAT, which is where
    // PNG requires it; this is why it falls between the two info calls.
    if (job->iccp)
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("iCCP"), job->iccp,
                        job->iccpLength);
    png_write_info(png, job->info);
    // The bitmap's rows are in blue, green, red order, and libpng swaps them to RGB as it writes.
    png_set_bgr(png);
    for (int y = 0; y < bitmap->height(); ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(bitmap->row(y)));
    png_write_end(png, job->info);
    return true;
}

} // namespace

std::uint32_t PixelsPerMetre(int dpi) {
    if (dpi <= 0)
        return 0;
    // An inch is 0.0254 m exactly; the chunk holds at most 2^31 - 1.
    const long double ppm = std::nearbyint(static_cast<long double>(dpi) * 10000 / 254);
    return ppm > 2147483647.0L ? 2147483647u : static_cast<std::uint32_t>(ppm);
}

bool EncodePng(const detect::Bitmap24& bitmap, int dpi, QByteArray* out, QString* reason,
               const EmbeddedMetadata* meta) {
    out->clear();
    if (bitmap.isEmpty()) {
        *reason = QStringLiteral("cannot write an empty image");
        return false;
    }
    std::vector<png_byte> bytes;
    PngWriteJob job{};
    job.bytes = &bytes;
    job.dpi = dpi;
    std::vector<png_byte> iccp;
    if (meta && !meta->iccProfile.isEmpty()) {
        static constexpr char kName[] = "ICC Profile"; // with its zero, then method 0
        const auto length = static_cast<uLong>(meta->iccProfile.size());
        uLongf packed = compressBound(length);
        // The layout is 12 bytes of name with its zero, one method byte of 0, then the zlib
        // stream. compressBound leaves room for the worst case, compress2 shrinks `packed` to the
        // real length, and the vector is trimmed to it below.
        iccp.resize(sizeof kName + 1 + packed);
        std::copy(kName, kName + sizeof kName, iccp.begin());
        iccp[sizeof kName] = 0;
        if (compress2(iccp.data() + sizeof kName + 1, &packed,
                      reinterpret_cast<const Bytef*>(meta->iccProfile.constData()), length,
                      Z_DEFAULT_COMPRESSION) != Z_OK) {
            *reason = QStringLiteral("cannot compress the colour profile");
            return false;
        }
        iccp.resize(sizeof kName + 1 + packed);
        job.iccp = iccp.data();
        job.iccpLength = iccp.size();
    }
    if (meta && !meta->xmpPacket.isEmpty()) {
        job.xmp = meta->xmpPacket.constData();
        job.xmpLength = static_cast<png_size_t>(meta->xmpPacket.size());
    }
    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, pngError, pngWarning);
    if (job.png)
        job.info = png_create_info_struct(job.png);
    // writePng runs only when both libpng structs exist.
    bool ok = job.png && job.info && writePng(&job, &bitmap);
    if (!job.png || !job.info)
        std::snprintf(job.message, sizeof job.message, "cannot create the PNG writer");
    if (job.png)
        png_destroy_write_struct(&job.png, job.info ? &job.info : nullptr);
    if (!ok) {
        *reason = QString::fromLocal8Bit(job.message);
        return false;
    }
    *out = QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
    return true;
}

} // namespace tilvane::output
