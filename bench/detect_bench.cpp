// Stamp detection on synthetic A4 album pages, measured against decoding the same page from
// an in-memory JPEG (quality 90) in the same iteration. Decoding is the floor of the work
// of a page; detection should stay a small fraction of it.

#include "detect/DetectSplits.h"
#include "tests/support/pagegen/AlbumPageGenerator.h"

#include <benchmark/benchmark.h>

#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

using namespace tilvane::detect;
using tilvane::pagegen::AlbumPageOptions;
using tilvane::pagegen::GenerateAlbumPage;

namespace {

std::vector<unsigned char> encodeJpeg(const Bitmap24& page, int quality) {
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

Bitmap24 decodeJpeg(const std::vector<unsigned char>& jpeg) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    Bitmap24 page(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(page.row(static_cast<int>(cinfo.output_scanline)));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return page;
}

struct Fixture {
    Bitmap24 page;
    std::vector<unsigned char> jpeg;
};

/// An A4 page at `dpi` with 24 stamps on cream, built once per resolution.
const Fixture& fixture(int dpi) {
    static std::map<int, Fixture> cache;
    auto it = cache.find(dpi);
    if (it == cache.end()) {
        AlbumPageOptions opt;
        opt.width = static_cast<int>(210 / 25.4 * dpi + 0.5);
        opt.height = static_cast<int>(297 / 25.4 * dpi + 0.5);
        opt.dpi = dpi;
        opt.stampCount = 24;
        opt.seed = 2024;
        opt.background = TRGB32{200, 232, 245};
        Fixture f;
        // Detection runs on the decoded page, as it would after loading the file.
        f.jpeg = encodeJpeg(GenerateAlbumPage(opt).bitmap, 90);
        f.page = decodeJpeg(f.jpeg);
        it = cache.emplace(dpi, std::move(f)).first;
    }
    return it->second;
}

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

/// Each iteration decodes the page and detects on it; the iteration time is the detection.
/// Counters: best decode and detection times, their ratio in percent, and the bytes held by
/// the detection state afterwards.
void BM_DetectAgainstDecode(benchmark::State& state) {
    const int dpi = static_cast<int>(state.range(0));
    const Fixture& f = fixture(dpi);
    TDetectionState detection;
    double bestDecode = 1e30, bestDetect = 1e30;
    std::size_t shapes = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        Bitmap24 decoded = decodeJpeg(f.jpeg);
        const double decodeMs = msSince(t0);
        benchmark::DoNotOptimize(decoded.bits());

        t0 = std::chrono::steady_clock::now();
        const std::vector<TSplitShape> found = DetectSplitShapes(f.page, detection, {}, nullptr);
        const double detectMs = msSince(t0);
        shapes = found.size();
        state.SetIterationTime(detectMs / 1000);
        bestDecode = std::min(bestDecode, decodeMs);
        bestDetect = std::min(bestDetect, detectMs);
    }
    state.counters["decode_ms"] = bestDecode;
    state.counters["detect_ms"] = bestDetect;
    state.counters["detect_pct_of_decode"] = 100 * bestDetect / bestDecode;
    state.counters["state_MB"] = static_cast<double>(detection.byteCount()) / (1024.0 * 1024.0);
    state.counters["stamps"] = static_cast<double>(shapes);
    std::printf("A4 %d DPI (%dx%d): decode %.1f ms, detection %.1f ms = %.1f %% of decode, "
                "detection state %.1f MB, %zu stamps\n",
                dpi, f.page.width(), f.page.height(), bestDecode, bestDetect,
                100 * bestDetect / bestDecode,
                static_cast<double>(detection.byteCount()) / (1024.0 * 1024.0), shapes);
}

BENCHMARK(BM_DetectAgainstDecode)
    ->Arg(300)
    ->Arg(600)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
