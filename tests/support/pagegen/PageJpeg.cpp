/*
 * Moves a page through libjpeg in memory. Encoding hands each row as B, G, R bytes to the shared
 * test encoder. Decoding reads those bytes straight back into the bitmap, so a round trip leaves
 * the same-sized page carrying JPEG artefacts.
 */
#include "tests/support/pagegen/PageJpeg.h"

#include "tests/support/JpegEncode.h"

#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>

namespace tilvane::pagegen {

using detect::Bitmap24;

std::vector<unsigned char> EncodePageJpeg(const Bitmap24& page, int quality) {
    tilvane::testing::JpegOptions options;
    options.quality = quality;
    // JCS_EXT_BGR with 3 components makes the encoder read each row as packed blue, green, red
    // bytes.
    return tilvane::testing::EncodeJpeg(
        page.width(), page.height(), JCS_EXT_BGR, 3,
        [&](int y) { return reinterpret_cast<const unsigned char*>(page.row(y)); }, options);
}

void DecodePageJpeg(const std::vector<unsigned char>& jpeg, Bitmap24& page) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    // With libjpeg's standard error manager, a fatal error in a malformed stream ends the process
    // instead of returning.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    const int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
    if (page.width() != w || page.height() != h)
        page = Bitmap24(w, h);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[16];
        const int first = static_cast<int>(cinfo.output_scanline);
        // Up to 16 row pointers are passed per call; the last batch is shortened to the rows that
        // remain.
        const int n = std::min(16, h - first);
        for (int k = 0; k < n; ++k)
            rows[k] = reinterpret_cast<JSAMPROW>(page.row(first + k));
        jpeg_read_scanlines(&cinfo, rows, static_cast<JDIMENSION>(n));
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

void JpegRoundTrip(Bitmap24& page, int quality) {
    if (page.isEmpty())
        return;
    DecodePageJpeg(EncodePageJpeg(page, quality), page);
}

} // namespace tilvane::pagegen
