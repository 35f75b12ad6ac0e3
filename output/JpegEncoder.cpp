#include "JpegEncoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE and size_t first
#include <new>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace tilvane::output {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

struct JpegWriteJob {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    jpeg_destination_mgr dest;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    std::vector<JOCTET>* bytes; // owned by the caller, outside the jump's reach
};

JpegWriteJob* jobOf(j_common_ptr cinfo) {
    // `cinfo` is the first member of the job.
    return reinterpret_cast<JpegWriteJob*>(cinfo);
}

void jpegErrorExit(j_common_ptr cinfo) {
    JpegWriteJob* job = jobOf(cinfo);
    (*cinfo->err->format_message)(cinfo, job->message);
    std::longjmp(job->jump, 1);
}

void jpegQuiet(j_common_ptr, int) {}

// Grows the output by one chunk; a failed allocation becomes libjpeg's own error so that
// no exception crosses the C library.
bool growOutput(JpegWriteJob* job) {
    bool grown = true;
    try {
        job->bytes->resize(job->bytes->size() + kChunk);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    if (!grown)
        return false;
    job->dest.next_output_byte = job->bytes->data() + job->bytes->size() - kChunk;
    job->dest.free_in_buffer = kChunk;
    return true;
}

void destInit(j_compress_ptr cinfo) {
    JpegWriteJob* job = jobOf(reinterpret_cast<j_common_ptr>(cinfo));
    job->bytes->clear();
    if (!growOutput(job))
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
}

boolean destEmpty(j_compress_ptr cinfo) {
    // libjpeg calls this only with the whole buffer full.
    if (!growOutput(jobOf(reinterpret_cast<j_common_ptr>(cinfo))))
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 2);
    return TRUE;
}

void destTerm(j_compress_ptr cinfo) {
    JpegWriteJob* job = jobOf(reinterpret_cast<j_common_ptr>(cinfo));
    job->bytes->resize(job->bytes->size() - job->dest.free_in_buffer);
}

/// A marker segment holds at most 65533 bytes after its length field.
constexpr std::size_t kMaxMarkerData = 65533;

/// An EXIF block holding only the resolution: "Exif\0\0", a big-endian TIFF header and one
/// directory with XResolution and YResolution (`dpi`/1) and ResolutionUnit inch.
void writeResolutionExif(jpeg_compress_struct* cinfo, std::uint32_t dpi) {
    static constexpr unsigned char kHead[] = {
        'E', 'x', 'i', 'f', 0, 0,                  // identifier
        'M', 'M', 0, 42, 0, 0, 0, 8,               // TIFF header, directory at 8
        0, 3,                                      // three entries
        0x01, 0x1A, 0, 5, 0, 0, 0, 1, 0, 0, 0, 50, // XResolution, rational at 50
        0x01, 0x1B, 0, 5, 0, 0, 0, 1, 0, 0, 0, 58, // YResolution, rational at 58
        0x01, 0x28, 0, 3, 0, 0, 0, 1, 0, 2, 0, 0,  // ResolutionUnit: inch
        0, 0, 0, 0,                                // no further directory
    };
    const unsigned char rational[8] = {static_cast<unsigned char>(dpi >> 24),
                                       static_cast<unsigned char>(dpi >> 16),
                                       static_cast<unsigned char>(dpi >> 8),
                                       static_cast<unsigned char>(dpi),
                                       0, 0, 0, 1};
    jpeg_write_m_header(cinfo, JPEG_APP0 + 1, sizeof kHead + 2 * sizeof rational);
    for (unsigned char b : kHead)
        jpeg_write_m_byte(cinfo, b);
    for (int r = 0; r < 2; ++r)
        for (unsigned char b : rational)
            jpeg_write_m_byte(cinfo, b);
}

void writeMetadataMarkers(jpeg_compress_struct* cinfo, const EmbeddedMetadata* meta, int dpi) {
    // Readers of the resolution look for EXIF in the first APP1 after the JFIF header, where
    // the XMP segment would otherwise stand; the EXIF block repeats the JFIF density there.
    if (dpi > 0 && (!meta->xmpPacket.isEmpty() || !meta->iccProfile.isEmpty()))
        writeResolutionExif(cinfo, static_cast<std::uint32_t>(dpi));
    const std::size_t idLength = sizeof kJpegXmpIdentifier; // with its zero
    const auto xmpLength = static_cast<std::size_t>(meta->xmpPacket.size());
    if (xmpLength > 0 && idLength + xmpLength <= kMaxMarkerData) {
        jpeg_write_m_header(cinfo, JPEG_APP0 + 1, static_cast<unsigned>(idLength + xmpLength));
        for (std::size_t i = 0; i < idLength; ++i)
            jpeg_write_m_byte(cinfo, kJpegXmpIdentifier[i]);
        for (std::size_t i = 0; i < xmpLength; ++i)
            jpeg_write_m_byte(cinfo, static_cast<unsigned char>(meta->xmpPacket[i]));
    }
    // Chunks of at most 65519 bytes after the 14-byte chunk header, numbered from 1.
    if (!meta->iccProfile.isEmpty())
        jpeg_write_icc_profile(cinfo,
                               reinterpret_cast<const JOCTET*>(meta->iccProfile.constData()),
                               static_cast<unsigned>(meta->iccProfile.size()));
}

// Holds no objects with destructors, so libjpeg's error jump may leave it at any point.
bool compressJpeg(JpegWriteJob* job, const detect::Bitmap24* bitmap, int quality, int dpi,
                  const EmbeddedMetadata* meta) {
    const auto density = static_cast<std::uint16_t>(dpi);
    if (setjmp(job->jump))
        return false;
    jpeg_compress_struct* cinfo = &job->cinfo;
    jpeg_create_compress(cinfo);
    cinfo->dest = &job->dest;
    cinfo->image_width = static_cast<JDIMENSION>(bitmap->width());
    cinfo->image_height = static_cast<JDIMENSION>(bitmap->height());
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    cinfo->write_JFIF_header = TRUE;
    cinfo->density_unit = 1;
    cinfo->X_density = density;
    cinfo->Y_density = density;
    jpeg_start_compress(cinfo, TRUE);
    if (meta)
        writeMetadataMarkers(cinfo, meta, dpi);
    while (cinfo->next_scanline < cinfo->image_height) {
        // libjpeg reads the rows only; its interface is not const-correct.
        JSAMPROW row = const_cast<JSAMPROW>(
            reinterpret_cast<const JSAMPLE*>(bitmap->row(static_cast<int>(cinfo->next_scanline))));
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

} // namespace

bool EncodeJpeg(const detect::Bitmap24& bitmap, int quality, int dpi, QByteArray* out,
                QString* reason, const EmbeddedMetadata* meta) {
    out->clear();
    if (bitmap.isEmpty()) {
        *reason = QStringLiteral("cannot write an empty image");
        return false;
    }
    std::vector<JOCTET> bytes;
    JpegWriteJob job{};
    job.bytes = &bytes;
    job.cinfo.err = jpeg_std_error(&job.err);
    job.err.error_exit = jpegErrorExit;
    job.err.emit_message = jpegQuiet;
    job.dest.init_destination = destInit;
    job.dest.empty_output_buffer = destEmpty;
    job.dest.term_destination = destTerm;
    const bool ok =
        compressJpeg(&job, &bitmap, std::clamp(quality, 1, 100), dpi, meta);
    jpeg_destroy_compress(&job.cinfo);
    if (!ok) {
        *reason = QString::fromLocal8Bit(job.message);
        return false;
    }
    *out = QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
    return true;
}

} // namespace tilvane::output
