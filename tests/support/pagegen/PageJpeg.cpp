#include "tests/support/pagegen/PageJpeg.h"

#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>

namespace tilvane::pagegen {

using detect::Bitmap24;

std::vector<unsigned char> EncodePageJpeg(const Bitmap24& page, int quality) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(page.width());
    cinfo.image_height = static_cast<JDIMENSION>(page.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(
            reinterpret_cast<const JSAMPLE*>(page.row(static_cast<int>(cinfo.next_scanline))));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<unsigned char> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

void DecodePageJpeg(const std::vector<unsigned char>& jpeg, Bitmap24& page) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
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
