#include "tests/support/pagegen/PageJpeg.h"

#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tilvane::pagegen {

void JpegRoundTrip(detect::Bitmap24& page, int quality) {
    if (page.isEmpty())
        return;
    jpeg_compress_struct out{};
    jpeg_error_mgr outErr{};
    out.err = jpeg_std_error(&outErr);
    jpeg_create_compress(&out);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&out, &buffer, &size);
    out.image_width = static_cast<JDIMENSION>(page.width());
    out.image_height = static_cast<JDIMENSION>(page.height());
    out.input_components = 3;
    out.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&out);
    jpeg_set_quality(&out, quality, TRUE);
    jpeg_start_compress(&out, TRUE);
    while (out.next_scanline < out.image_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(page.row(static_cast<int>(out.next_scanline)));
        jpeg_write_scanlines(&out, &row, 1);
    }
    jpeg_finish_compress(&out);
    jpeg_destroy_compress(&out);

    jpeg_decompress_struct in{};
    jpeg_error_mgr inErr{};
    in.err = jpeg_std_error(&inErr);
    jpeg_create_decompress(&in);
    jpeg_mem_src(&in, buffer, size);
    jpeg_read_header(&in, TRUE);
    in.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&in);
    while (in.output_scanline < in.output_height) {
        JSAMPROW rows[16];
        const int first = static_cast<int>(in.output_scanline);
        const int n = std::min(16, page.height() - first);
        for (int k = 0; k < n; ++k)
            rows[k] = reinterpret_cast<JSAMPROW>(page.row(first + k));
        jpeg_read_scanlines(&in, rows, static_cast<JDIMENSION>(n));
    }
    jpeg_finish_decompress(&in);
    jpeg_destroy_decompress(&in);
    std::free(buffer);
}

} // namespace tilvane::pagegen
