#include "JpegDecoder.h"

#include "core/JpegScans.h"

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t first
#include <cstring>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

namespace tilvane::core {

namespace {

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    int code; ///< libjpeg's message code of the error, or kTooManyScans
};

constexpr int kTooManyScans = -1;

void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    err->code = cinfo->err->msg_code;
    std::longjmp(err->jump, 1);
}

// A stream that ends early is only a warning to libjpeg, which then pads the image with
// grey; a truncated page must fail instead. Other warnings (stray bytes between markers)
// are common in real files and do not spoil the image.
void jpegEmitMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        jpegErrorExit(cinfo);
}

// Progressive files keep every coefficient in memory; bounding libjpeg's big arrays turns a
// request beyond this into an error instead of an allocation.
constexpr long kMaxJpegMemory = 1L << 30;

constexpr std::size_t kInputBufferBytes = 16384;

/// Everything the decode touches across a longjmp; plain data only. `cinfo` comes first so
/// that callbacks can find the job from it.
struct JpegReadJob {
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    jpeg_progress_mgr progress;
    jpeg_source_mgr source;
    ByteSource* in;
    std::int64_t pos;
    int maxScans; ///< counted before decoding as well; this catches what the count missed
    JOCTET buffer[kInputBufferBytes];
};

JpegReadJob* jobOf(j_decompress_ptr cinfo) {
    return reinterpret_cast<JpegReadJob*>(cinfo);
}

void sourceInit(j_decompress_ptr) {}
void sourceTerm(j_decompress_ptr) {}

// Reads the next piece of the file. At the end, as libjpeg's own sources do, a warning and a
// fake end marker; the warning ends the decode (jpegEmitMessage).
boolean sourceFill(j_decompress_ptr cinfo) {
    JpegReadJob* job = jobOf(cinfo);
    std::int64_t n = job->in->readAt(job->pos, job->buffer, kInputBufferBytes);
    if (n <= 0) {
        WARNMS(cinfo, JWRN_JPEG_EOF);
        job->buffer[0] = 0xFF;
        job->buffer[1] = JPEG_EOI;
        n = 2;
    } else {
        job->pos += n;
    }
    job->source.next_input_byte = job->buffer;
    job->source.bytes_in_buffer = static_cast<std::size_t>(n);
    return TRUE;
}

void sourceSkip(j_decompress_ptr cinfo, long count) {
    JpegReadJob* job = jobOf(cinfo);
    if (count <= 0)
        return;
    const auto skip = static_cast<std::size_t>(count);
    if (skip <= job->source.bytes_in_buffer) {
        job->source.next_input_byte += skip;
        job->source.bytes_in_buffer -= skip;
        return;
    }
    // Beyond the buffer: move the file position; a position past the end reads as the end.
    job->pos += static_cast<std::int64_t>(skip - job->source.bytes_in_buffer);
    job->source.bytes_in_buffer = 0;
}

void jpegProgress(j_common_ptr cinfo) {
    auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number > jobOf(dinfo)->maxScans) {
        auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "JPEG file has more than %d scans",
                      jobOf(dinfo)->maxScans);
        err->code = kTooManyScans;
        std::longjmp(err->jump, 1);
    }
}

/// The kind of a libjpeg error.
DecodeFailure failureOf(int code) {
    switch (code) {
    case kTooManyScans:
        return DecodeFailure::TooManyScans;
    case JWRN_JPEG_EOF:
        return DecodeFailure::EndsEarly;
    case JERR_IMAGE_TOO_BIG:
        return DecodeFailure::TooLong; // a side beyond 65500
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE:
        return DecodeFailure::OutOfMemory;
    case JERR_BAD_PRECISION:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_ARITH_NOTIMPL:
        return DecodeFailure::Unsupported;
    default:
        return DecodeFailure::Damaged;
    }
}

/// The memory libjpeg keeps for the whole image's coefficients when the file has more than
/// one scan (progressive or not interleaved): two bytes a coefficient, 64 to a block.
std::int64_t coefficientBytes(const jpeg_decompress_struct& cinfo) {
    if (!jpeg_has_multiple_scans(const_cast<jpeg_decompress_struct*>(&cinfo)))
        return 0;
    std::int64_t bytes = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& comp = cinfo.comp_info[c];
        const std::int64_t rows = (std::int64_t{comp.height_in_blocks} + comp.v_samp_factor - 1) /
                                  comp.v_samp_factor * comp.v_samp_factor;
        bytes += std::int64_t{comp.width_in_blocks} * rows * DCTSIZE2 *
                 static_cast<std::int64_t>(sizeof(JCOEF));
    }
    return bytes;
}

// These two functions hold no objects with destructors, so libjpeg's error jump may
// leave them at any point.
bool readJpegHeader(JpegReadJob* job) {
    if (setjmp(job->err.jump))
        return false;
    jpeg_create_decompress(&job->cinfo);
    job->cinfo.mem->max_memory_to_use = kMaxJpegMemory;
    job->cinfo.progress = &job->progress;
    job->cinfo.src = &job->source;
    jpeg_read_header(&job->cinfo, TRUE);
    return true;
}

void cmykRowToBgr(const JSAMPLE* cmyk, detect::RGB32* out, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4) {
        // Adobe writes CMYK inverted (255 = no ink); others store ink amounts.
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x].R = static_cast<std::uint8_t>((c * k + 127) / 255);
        out[x].G = static_cast<std::uint8_t>((m * k + 127) / 255);
        out[x].B = static_cast<std::uint8_t>((y * k + 127) / 255);
    }
}

bool readJpegPixels(JpegReadJob* job, detect::Bitmap24* out, JSAMPLE* cmykRow,
                    detect::PageRowReport* report) {
    if (setjmp(job->err.jump))
        return false;
    jpeg_decompress_struct* cinfo = &job->cinfo;
    jpeg_start_decompress(cinfo);
    const bool cmyk = cinfo->out_color_space == JCS_CMYK;
    while (cinfo->output_scanline < cinfo->output_height) {
        const int y = static_cast<int>(cinfo->output_scanline);
        JSAMPROW row = cmyk ? cmykRow : reinterpret_cast<JSAMPROW>(out->row(y));
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1)
            return false;
        if (cmyk)
            cmykRowToBgr(cmykRow, out->row(y), cinfo->output_width, cinfo->saw_Adobe_marker);
        report->rowsDone(y + 1);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

/// Owns the decompressor; jpeg_destroy is safe on a zeroed or half-created struct. The job
/// holds the input buffer, so it lives on the heap.
struct JpegReadJobOwner {
    std::unique_ptr<JpegReadJob> owned = std::make_unique<JpegReadJob>();
    JpegReadJob& job = *owned;
    explicit JpegReadJobOwner(ByteSource& in) {
        job.cinfo.err = jpeg_std_error(&job.err.pub);
        job.err.pub.error_exit = jpegErrorExit;
        job.err.pub.emit_message = jpegEmitMessage;
        job.progress.progress_monitor = jpegProgress;
        job.source.init_source = sourceInit;
        job.source.fill_input_buffer = sourceFill;
        job.source.skip_input_data = sourceSkip;
        job.source.resync_to_restart = jpeg_resync_to_restart;
        job.source.term_source = sourceTerm;
        job.in = &in;
        job.pos = 0;
        job.maxScans = MaxJpegScans(0);
    }
    ~JpegReadJobOwner() { jpeg_destroy_decompress(&job.cinfo); }
    JpegReadJobOwner(const JpegReadJobOwner&) = delete;
    JpegReadJobOwner& operator=(const JpegReadJobOwner&) = delete;
};

} // namespace

bool DecodeJpeg(ByteSource& in, detect::Bitmap24* out, DecodeError* error, const AdmitPageFn& admit,
                detect::PageRowSink* rows) {
    *out = detect::Bitmap24();
    if (in.size() == 0)
        return error->fail(DecodeFailure::Empty, QStringLiteral("empty JPEG file"));
    JpegReadJobOwner owner(in);
    JpegReadJob* job = &owner.job;
    auto libraryFailure = [&] {
        return error->fail(failureOf(job->err.code), QString::fromLocal8Bit(job->err.message));
    };
    if (!readJpegHeader(job))
        return libraryFailure();
    jpeg_decompress_struct& cinfo = job->cinfo;
    if (cinfo.image_width == 0 || cinfo.image_height == 0)
        return error->fail(DecodeFailure::Damaged, QStringLiteral("JPEG image size %1 x %2")
                                                       .arg(cinfo.image_width)
                                                       .arg(cinfo.image_height));
    if (!detect::Bitmap24::sizeAllowed(cinfo.image_width, cinfo.image_height))
        return error->fail(OversizeFailure(cinfo.image_width, cinfo.image_height),
                           QStringLiteral("JPEG image size %1 x %2 not supported")
                               .arg(cinfo.image_width)
                               .arg(cinfo.image_height));
    // Decoding a file of many scans reads the whole input before the first row comes out;
    // counting the scans first costs one read of the file and no decoding.
    const std::int64_t pixels = std::int64_t{cinfo.image_width} * cinfo.image_height;
    job->maxScans = MaxJpegScans(pixels);
    if (jpeg_has_multiple_scans(&cinfo)) {
        const int scans = CountJpegScans(in, job->maxScans);
        if (scans > job->maxScans)
            return error->fail(DecodeFailure::TooManyScans,
                               QStringLiteral("JPEG file of %1 x %2 has more than %3 scans")
                                   .arg(cinfo.image_width)
                                   .arg(cinfo.image_height)
                                   .arg(job->maxScans));
    }
    if (admit && !admit(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height),
                        coefficientBytes(cinfo)))
        return error->fail(DecodeFailure::NotAdmitted, QStringLiteral("the page was not admitted"));
    std::unique_ptr<JSAMPLE[]> cmykRow;
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        cinfo.out_color_space = JCS_CMYK;
        cmykRow = std::make_unique<JSAMPLE[]>(std::size_t{cinfo.image_width} * 4);
    } else {
        // libjpeg-turbo converts YCbCr, RGB and grey straight into our B, G, R rows.
        cinfo.out_color_space = JCS_EXT_BGR;
    }
    detect::Bitmap24 bitmap(static_cast<int>(cinfo.image_width),
                            static_cast<int>(cinfo.image_height));
    // A file of several scans gives its first row only once the whole file is read.
    detect::PageRowReport report(jpeg_has_multiple_scans(&cinfo) ? nullptr : rows, bitmap);
    if (!readJpegPixels(job, &bitmap, cmykRow.get(), &report)) {
        if (job->err.message[0] != 0)
            return libraryFailure();
        return error->fail(DecodeFailure::EndsEarly, QStringLiteral("JPEG data ended early"));
    }
    report.succeeded();
    *out = std::move(bitmap);
    return true;
}

bool DecodeJpeg(const QByteArray& bytes, detect::Bitmap24* out, QString* reason) {
    MemorySource in(bytes);
    DecodeError error;
    const bool ok = DecodeJpeg(in, out, &error, {});
    if (!ok)
        *reason = error.detail;
    return ok;
}

} // namespace tilvane::core
