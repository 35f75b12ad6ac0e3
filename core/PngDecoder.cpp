/*
 * Decodes a PNG read from a ByteSource into a 24-bit bitmap using libpng with custom read and
 * error callbacks. DecodePng checks the signature and then builds a PngReadJobOwner, which creates
 * the libpng structs and frees them again. readPngHeader reads the header, DecodePng checks the
 * size and asks `admit`, and readPngPixels then sets the transforms and reads the rows, flattening
 * any alpha over white through a BGRA scratch buffer. The shared PngReadJob carries the read
 * position, a short-read flag and the last error text, so a failure after libpng's jump can be
 * reported as a truncated file or as a damaged one.
 */
#include "PngDecoder.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace tilvane::core {

namespace {

// Given to libpng as both its error pointer and its I/O pointer; `pos` is the next byte offset
// read from `in`, `endedEarly` is set only by pngRead, and `message` is filled only by pngError.
struct PngReadJob {
    png_structp png;
    png_infop info;
    ByteSource* in;
    std::int64_t pos;
    bool endedEarly;
    char message[256];
};

// Copies the text into the job before png_longjmp sends control back to the setjmp in
// readPngHeader or readPngPixels, which then return false; it never returns to libpng.
void pngError(png_structp png, png_const_charp text) {
    auto* job = static_cast<PngReadJob*>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "%s", text ? text : "PNG error");
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors end a decode.
void pngWarning(png_structp, png_const_charp) {}

// Reads sequentially from `pos`, which starts at 0, so libpng reads the 8 signature bytes again. A
// short read sets `endedEarly` before png_error, so the failure is reported as EndsEarly rather
// than Damaged.
void pngRead(png_structp png, png_bytep into, png_size_t count) {
    auto* job = static_cast<PngReadJob*>(png_get_io_ptr(png));
    const auto wanted = static_cast<std::int64_t>(count);
    if (job->in->readAt(job->pos, into, wanted) != wanted) {
        job->endedEarly = true;
        png_error(png, "PNG data ended early");
    }
    job->pos += wanted;
}

inline std::uint8_t overWhite(unsigned c, unsigned a) {
    // Computes c·a/255 + 255·(255−a)/255 in one division, and the +127 rounds it: c=0, a=128 gives
    // (0 + 32385 + 127)/255 = 127; a=255 keeps c and a=0 gives 255.
    return static_cast<std::uint8_t>((c * a + 255 * (255 - a) + 127) / 255);
}

// Expects 4 bytes per pixel in B, G, R, A order, as png_set_bgr produces.
void flattenBgraRow(const png_byte* bgra, detect::RGB32* out, png_uint_32 width) {
    for (png_uint_32 x = 0; x < width; ++x, bgra += 4) {
        const unsigned a = bgra[3];
        out[x].B = overWhite(bgra[0], a);
        out[x].G = overWhite(bgra[1], a);
        out[x].R = overWhite(bgra[2], a);
    }
}

// These two functions hold no objects with destructors, so libpng's error jump may
// leave them at any point.
bool readPngHeader(PngReadJob* job) {
    // setjmp returns nonzero only when pngError jumps back here.
    if (setjmp(png_jmpbuf(job->png)))
        return false;
    png_set_read_fn(job->png, job, pngRead);
    // The header may claim any size PNG allows; the page limits are checked once it is read,
    // so a size beyond them is told apart from a damaged header.
    png_set_user_limits(job->png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_read_info(job->png, job->info);
    return true;
}

/// Reads the pixels as 8-bit B, G, R (and A when `alphaRows` is given: one row, or the
/// whole image when interlaced) and flattens alpha into `out`.
bool readPngPixels(PngReadJob* job, detect::Bitmap24* out, png_byte* alphaRows, bool interlaced,
                   detect::PageRowReport* report) {
    if (setjmp(png_jmpbuf(job->png)))
        return false;
    png_structp png = job->png;
    // Expansion turns palette, low-depth grey and a tRNS colour into 8-bit samples with an alpha
    // channel. With the 16-bit scaling, grey-to-RGB and BGR order, every image ends up as 8-bit B,
    // G, R with or without A, which the direct read into out->row(y) below depends on.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    // Returns the number of passes: 1 for a plain image and 7 for an Adam7 image; every pass reads
    // every row.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, job->info);
    // Guards the buffer sizes: without a scratch buffer rows go straight into 3-byte pixels, and
    // with one they go into 4-byte pixels. If the layout differs from what hasAlpha predicted, the
    // decode fails through png_error as Damaged.
    if (png_get_channels(png, job->info) != (alphaRows ? 4 : 3) ||
        png_get_bit_depth(png, job->info) != 8)
        png_error(png, "unexpected PNG pixel layout");
    const png_uint_32 width = static_cast<png_uint_32>(out->width());
    // Four bytes per pixel, so for width 1000 the scratch row y starts at y·4000.
    const std::size_t alphaStride = std::size_t{width} * 4;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < out->height(); ++y) {
            if (!alphaRows) {
                png_read_row(png, reinterpret_cast<png_bytep>(out->row(y)), nullptr);
            } else if (interlaced) {
                png_read_row(png, alphaRows + alphaStride * static_cast<std::size_t>(y), nullptr);
            } else {
                // Without interlacing each row is final when read, so one scratch row is reused.
                png_read_row(png, alphaRows, nullptr);
                flattenBgraRow(alphaRows, out->row(y), width);
            }
            // Without interlacing there is a single pass, so rows 0..y are complete here.
            if (!interlaced)
                report->rowsDone(y + 1);
        }
    }
    if (alphaRows && interlaced) {
        for (int y = 0; y < out->height(); ++y)
            flattenBgraRow(alphaRows + alphaStride * static_cast<std::size_t>(y), out->row(y),
                           width);
    }
    return true;
}

struct PngReadJobOwner {
    // Value-initialised: `pos` 0, `endedEarly` false, an empty message and null pointers.
    PngReadJob job{};
    explicit PngReadJobOwner(ByteSource& in) {
        job.in = &in;
        // The job's address goes to libpng, so copying is deleted to keep that address fixed; the
        // info struct is created only when the read struct exists.
        job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, pngError, pngWarning);
        if (job.png)
            job.info = png_create_info_struct(job.png);
    }
    ~PngReadJobOwner() {
        if (job.png)
            png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr);
    }
    PngReadJobOwner(const PngReadJobOwner&) = delete;
    PngReadJobOwner& operator=(const PngReadJobOwner&) = delete;
};

} // namespace

bool DecodePng(ByteSource& in, detect::Bitmap24* out, DecodeError* error, const AdmitPageFn& admit,
               detect::PageRowSink* rows) {
    *out = detect::Bitmap24();
    png_byte signature[8];
    // Checked before any libpng state is created; a file shorter than 8 bytes is NotAnImage.
    if (in.readAt(0, signature, 8) != 8 || png_sig_cmp(signature, 0, 8) != 0)
        return error->fail(DecodeFailure::NotAnImage, QStringLiteral("not a PNG file"));
    PngReadJobOwner owner(in);
    PngReadJob* job = &owner.job;
    if (!job->png || !job->info)
        return error->fail(DecodeFailure::OutOfMemory,
                           QStringLiteral("cannot create the PNG reader"));
    // Used after a jump from libpng, when only the job's flag and message tell what went wrong.
    auto libraryFailure = [&] {
        return error->fail(job->endedEarly ? DecodeFailure::EndsEarly : DecodeFailure::Damaged,
                           QString::fromLocal8Bit(job->message));
    };
    if (!readPngHeader(job))
        return libraryFailure();
    const png_uint_32 width = png_get_image_width(job->png, job->info);
    const png_uint_32 height = png_get_image_height(job->png, job->info);
    // A zero size is Damaged and a size beyond Bitmap24's limits is oversize; both are refused
    // before any pixel memory is allocated.
    if (width == 0 || height == 0 || !detect::Bitmap24::sizeAllowed(width, height))
        return error->fail(
            width == 0 || height == 0 ? DecodeFailure::Damaged : OversizeFailure(width, height),
            QStringLiteral("PNG image size %1 x %2 not supported").arg(width).arg(height));
    if (admit && !admit(static_cast<int>(width), static_cast<int>(height), 0))
        return error->fail(DecodeFailure::NotAdmitted, QStringLiteral("the page was not admitted"));
    const png_byte colorType = png_get_color_type(job->png, job->info);
    // A tRNS chunk also becomes an alpha channel through png_set_expand, so it too needs the
    // 4-channel scratch buffer.
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 ||
                          png_get_valid(job->png, job->info, PNG_INFO_tRNS) != 0;
    const bool interlaced = png_get_interlace_type(job->png, job->info) != PNG_INTERLACE_NONE;
    std::unique_ptr<png_byte[]> alphaRows;
    // One row of width·4 bytes, or the whole image when interlaced: a 1000 × 800 interlaced image
    // takes 3,200,000 bytes.
    if (hasAlpha)
        alphaRows = std::make_unique_for_overwrite<png_byte[]>(
            std::size_t{width} * 4 * (interlaced ? std::size_t{height} : 1));
    detect::Bitmap24 bitmap(static_cast<int>(width), static_cast<int>(height));
    // An interlaced image fills every row in each of its passes.
    detect::PageRowReport report(interlaced ? nullptr : rows, bitmap);
    if (!readPngPixels(job, &bitmap, alphaRows.get(), interlaced, &report))
        return libraryFailure();
    report.succeeded();
    *out = std::move(bitmap);
    return true;
}

// Passes an empty `admit`, so the page is not asked about, and no row sink; `reason` is written
// only on failure.
bool DecodePng(const QByteArray& bytes, detect::Bitmap24* out, QString* reason) {
    MemorySource in(bytes);
    DecodeError error;
    const bool ok = DecodePng(in, out, &error, {});
    if (!ok)
        *reason = error.detail;
    return ok;
}

} // namespace tilvane::core
