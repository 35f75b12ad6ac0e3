#pragma once

// Writing test JPEGs in memory with libjpeg, for the tests, the page generator and the
// benchmarks alike (no Qt).

#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace tilvane::testing {

/// How a test JPEG is written.
struct JpegOptions {
    int quality = 90;
    bool progressive = false;
    bool fullChroma = false; ///< no chroma subsampling: flat colours keep their edges
    /// Called last before compressing starts, for settings beyond these (a scan script).
    std::function<void(jpeg_compress_struct&)> tune;
};

/// A JPEG of `w` x `h` pixels of `components` samples in `space`, row y read from `row(y)`.
inline std::vector<unsigned char> EncodeJpeg(int w, int h, J_COLOR_SPACE space, int components,
                                             const std::function<const unsigned char*(int y)>& row,
                                             const JpegOptions& options = {}) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.progressive)
        jpeg_simple_progression(&cinfo);
    if (options.fullChroma)
        for (int c = 0; c < cinfo.num_components; ++c)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    if (options.tune)
        options.tune(cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW line = const_cast<JSAMPROW>(row(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &line, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<unsigned char> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

} // namespace tilvane::testing
