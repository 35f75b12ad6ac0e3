#include "JpegDecoder.h"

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
};

void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// A stream that ends early is only a warning to libjpeg, which then pads the image with
// grey; a truncated page must fail instead. Other warnings (stray bytes between markers)
// are common in real files and do not spoil the image.
void jpegEmitMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        jpegErrorExit(cinfo);
}

// A progressive file may hold any number of scans, each a full pass over the image; a
// hostile one makes a tiny file cost minutes. Real encoders write about ten.
constexpr int kMaxScans = 500;
// Progressive files keep every coefficient in memory; bounding libjpeg's big arrays turns a
// request beyond this into an error instead of an allocation.
constexpr long kMaxJpegMemory = 1L << 30;

/// Everything the decode touches across a longjmp; plain data only. `cinfo` comes first so
/// that callbacks can find the job from it.
struct JpegReadJob {
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    jpeg_progress_mgr progress;
    const unsigned char* data;
    unsigned long size;
};

void jpegProgress(j_common_ptr cinfo) {
    auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number > kMaxScans) {
        auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "JPEG file has too many scans");
        std::longjmp(err->jump, 1);
    }
}

// These two functions hold no objects with destructors, so libjpeg's error jump may
// leave them at any point.
bool readJpegHeader(JpegReadJob* job) {
    if (setjmp(job->err.jump))
        return false;
    jpeg_create_decompress(&job->cinfo);
    job->cinfo.mem->max_memory_to_use = kMaxJpegMemory;
    job->cinfo.progress = &job->progress;
    jpeg_mem_src(&job->cinfo, job->data, job->size);
    jpeg_read_header(&job->cinfo, TRUE);
    return true;
}

void cmykRowToBgr(const JSAMPLE* cmyk, detect::TRGB32* out, JDIMENSION width, bool inverted) {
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

bool readJpegPixels(JpegReadJob* job, detect::Bitmap24* out, JSAMPLE* cmykRow) {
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
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

/// Owns the decompressor; jpeg_destroy is safe on a zeroed or half-created struct.
struct JpegReadJobOwner {
    JpegReadJob job{};
    JpegReadJobOwner(const QByteArray& bytes) {
        job.cinfo.err = jpeg_std_error(&job.err.pub);
        job.err.pub.error_exit = jpegErrorExit;
        job.err.pub.emit_message = jpegEmitMessage;
        job.progress.progress_monitor = jpegProgress;
        job.data = reinterpret_cast<const unsigned char*>(bytes.constData());
        job.size = static_cast<unsigned long>(bytes.size());
    }
    ~JpegReadJobOwner() { jpeg_destroy_decompress(&job.cinfo); }
    JpegReadJobOwner(const JpegReadJobOwner&) = delete;
    JpegReadJobOwner& operator=(const JpegReadJobOwner&) = delete;
};

} // namespace

bool DecodeJpeg(const QByteArray& bytes, detect::Bitmap24* out, QString* reason) {
    *out = detect::Bitmap24();
    if (bytes.isEmpty()) {
        *reason = QStringLiteral("empty JPEG file");
        return false;
    }
    JpegReadJobOwner owner(bytes);
    JpegReadJob* job = &owner.job;
    if (!readJpegHeader(job)) {
        *reason = QString::fromLocal8Bit(job->err.message);
        return false;
    }
    jpeg_decompress_struct& cinfo = job->cinfo;
    if (cinfo.image_width == 0 || cinfo.image_height == 0 ||
        !detect::Bitmap24::sizeAllowed(cinfo.image_width, cinfo.image_height)) {
        *reason = QStringLiteral("JPEG image size %1 x %2 not supported")
                      .arg(cinfo.image_width)
                      .arg(cinfo.image_height);
        return false;
    }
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
    if (!readJpegPixels(job, &bitmap, cmykRow.get())) {
        *reason = job->err.message[0] != 0 ? QString::fromLocal8Bit(job->err.message)
                                           : QStringLiteral("JPEG data ended early");
        return false;
    }
    *out = std::move(bitmap);
    return true;
}

} // namespace tilvane::core
