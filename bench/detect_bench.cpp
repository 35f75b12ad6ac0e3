// Stamp detection measured against decoding the same page from JPEG with libjpeg-turbo
// (BGR output, default DCT method, into a bitmap allocated once), best of N for both.
// Pages: a synthetic A4 album page at 300 and 600 DPI (encoded at quality 90) and the two
// real 300 DPI sample scans. Decoding is the floor of the work of a page; detection should
// stay a small fraction of it. For each page the bench also prints a fingerprint of the
// detection result (maps, masks and shapes), so that a rework of the engine can be checked
// for identical results on real scans as well. The enhanced detector is timed on the same
// pages against the same decode, by the wall clock and by the processor time of the process
// (user and system, all threads), best of N each: the machines these run on are shared, and
// processor time shows the work itself when other jobs stretch the wall clock.

#include "bench/BenchJpeg.h"
#include "detect/DetectSplits.h"
#include "detect/enhanced/EnhancedDetection.h"
#include "tests/support/pagegen/AlbumPageGenerator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <time.h>
#include <vector>

using namespace tilvane::detect;
using tilvane::bench::decodeJpeg;
using tilvane::bench::encodeJpeg;
using tilvane::pagegen::AlbumPageOptions;
using tilvane::pagegen::GenerateAlbumPage;

namespace {

std::filesystem::path samplesDir() {
    if (const char* env = std::getenv("TILVANE_SAMPLES_DIR"))
        return env;
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "samples";
}

std::vector<unsigned char> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

struct Fixture {
    std::string name;
    std::vector<unsigned char> jpeg;
    Bitmap24 page; ///< the decoded page, as detection sees it after loading
};

/// 0, 1: synthetic A4 page with 24 stamps on cream at 300 and 600 DPI; 2, 3: the samples.
const Fixture& fixture(int which) {
    static std::map<int, Fixture> cache;
    auto it = cache.find(which);
    if (it == cache.end()) {
        Fixture f;
        if (which < 2) {
            const int dpi = which == 0 ? 300 : 600;
            AlbumPageOptions opt;
            opt.width = static_cast<int>(210 / 25.4 * dpi + 0.5);
            opt.height = static_cast<int>(297 / 25.4 * dpi + 0.5);
            opt.dpi = dpi;
            opt.stampCount = 24;
            opt.seed = 2024;
            opt.background = RGB32{200, 232, 245};
            f.name = "synthetic A4 " + std::to_string(dpi) + " DPI";
            f.jpeg = encodeJpeg(GenerateAlbumPage(opt).bitmap, 90);
        } else {
            const char* file = which == 2 ? "stamps1.jpg" : "stamps2.jpg";
            f.name = std::string("sample ") + file;
            f.jpeg = readFile(samplesDir() / file);
        }
        decodeJpeg(f.jpeg, f.page);
        it = cache.emplace(which, std::move(f)).first;
    }
    return it->second;
}

/// FNV-1a over the maps, masks, lists and shapes of a run.
std::uint64_t fingerprint(const DetectionState& st, const std::vector<SplitShape>& shapes) {
    std::uint64_t h = 14695981039346656037ull;
    auto bytes = [&h](const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    };
    const VisualMaps& v = st.Visual;
    for (const WordMap* m : {&v.map_entropy, &v.map_entropy_ext, &v.map_entropy_denoise})
        bytes(m->data(), m->cellCount() * sizeof(std::uint16_t));
    for (const MapArray* m : {&v.map_density_o, &v.map_density})
        bytes(m->data(), m->cellCount() * sizeof(std::uint32_t));
    for (const ByteMap* m :
         {&v.map_brightness, &v.map_color, &v.map_saturation, &v.mask_background,
          &v.mask_background2, &v.mask_background3, &v.mask_background4, &v.mask_background5,
          &v.mask_saturation, &v.mask_color, &v.mask_super, &st.TakenMap})
        bytes(m->data(), m->cellCount());
    for (const auto* l : {&v.chosen_hue, &v.chosen_hue2, &v.chosen_hue2_freq, &v.chosen_sat,
                          &v.chosen_bri, &v.chosen_bri2, &v.chosen_bri3})
        bytes(l->data(), l->size() * sizeof(std::uint32_t));
    for (const SplitShape& s : shapes)
        for (const PointF& p : s.rotpts)
            for (long double c : {p.X, p.Y}) {
                unsigned char raw[sizeof(long double)] = {};
                std::memcpy(raw, &c, sizeof c);
                bytes(raw, 10); // the padding of a long double holds anything
            }
    return h;
}

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

/// Processor time of the whole process (all threads) in milliseconds.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

/// Each iteration decodes the page and detects on it; the iteration time is the detection.
/// Counters: best decode and detection times, their ratio in percent, and the bytes held by
/// the detection state afterwards.
void BM_DetectAgainstDecode(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<int>(state.range(0)));
    state.SetLabel(f.name);
    DetectionState detection;
    Bitmap24 decoded;
    decodeJpeg(f.jpeg, decoded); // allocates and touches the buffer once
    double bestDecode = 1e30, bestDetect = 1e30;
    std::vector<SplitShape> found;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        decodeJpeg(f.jpeg, decoded);
        const double decodeMs = msSince(t0);
        benchmark::DoNotOptimize(decoded.bits());

        t0 = std::chrono::steady_clock::now();
        found = DetectSplitShapes(f.page, detection, {}, nullptr);
        const double detectMs = msSince(t0);
        state.SetIterationTime(detectMs / 1000);
        bestDecode = std::min(bestDecode, decodeMs);
        bestDetect = std::min(bestDetect, detectMs);
    }
    const double stateMB = static_cast<double>(detection.byteCount()) / (1024.0 * 1024.0);
    state.counters["decode_ms"] = bestDecode;
    state.counters["detect_ms"] = bestDetect;
    state.counters["detect_pct_of_decode"] = 100 * bestDetect / bestDecode;
    state.counters["state_MB"] = stateMB;
    state.counters["stamps"] = static_cast<double>(found.size());
    std::printf("%s (%dx%d, JPEG %.2f MB): decode %.1f ms, detection %.1f ms = %.1f %% of "
                "decode, detection state %.1f MB, %zu stamps, fingerprint %016llx\n",
                f.name.c_str(), f.page.width(), f.page.height(),
                static_cast<double>(f.jpeg.size()) / (1024.0 * 1024.0), bestDecode, bestDetect,
                100 * bestDetect / bestDecode, stateMB, found.size(),
                static_cast<unsigned long long>(fingerprint(detection, found)));
}

BENCHMARK(BM_DetectAgainstDecode)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

/// The enhanced detector on the same pages, against the same decode. Targets: at most the
/// decode time at 300 DPI and at most half of it at 600 DPI. Wall and processor times are
/// each the best of the iterations. The detector's working maps are kept from iteration to
/// iteration as the window keeps them from page to page. They are allocated by one detection
/// before the timed ones, whose time is printed apart ("first page"): its page faults made it
/// two to three times slower than the pages after it, and as the only iteration of the
/// bench's first short run of each page it made whole runs look that much slower.
void BM_EnhancedAgainstDecode(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<int>(state.range(0)));
    state.SetLabel(f.name);
    Bitmap24 decoded;
    decodeJpeg(f.jpeg, decoded);
    double bestDecode = 1e30, bestDetect = 1e30, bestDecodeCpu = 1e30, bestDetectCpu = 1e30;
    std::vector<SplitShape> found;
    // Kept from page to page, as the window's detection state keeps it.
    const auto memory = tilvane::detect::enhanced::NewWorkingMemory();
    double c0 = cpuMs();
    auto t0 = std::chrono::steady_clock::now();
    tilvane::detect::enhanced::DetectEnhancedSplitShapes(f.page, {}, memory.get());
    const double firstMs = msSince(t0), firstCpuMs = cpuMs() - c0;
    for (auto _ : state) {
        c0 = cpuMs();
        t0 = std::chrono::steady_clock::now();
        decodeJpeg(f.jpeg, decoded);
        const double decodeMs = msSince(t0);
        bestDecodeCpu = std::min(bestDecodeCpu, cpuMs() - c0);
        benchmark::DoNotOptimize(decoded.bits());

        c0 = cpuMs();
        t0 = std::chrono::steady_clock::now();
        found = tilvane::detect::enhanced::DetectEnhancedSplitShapes(f.page, {}, memory.get());
        const double detectMs = msSince(t0);
        bestDetectCpu = std::min(bestDetectCpu, cpuMs() - c0);
        state.SetIterationTime(detectMs / 1000);
        bestDecode = std::min(bestDecode, decodeMs);
        bestDetect = std::min(bestDetect, detectMs);
    }
    state.counters["decode_ms"] = bestDecode;
    state.counters["detect_ms"] = bestDetect;
    state.counters["decode_cpu_ms"] = bestDecodeCpu;
    state.counters["detect_cpu_ms"] = bestDetectCpu;
    state.counters["stamps"] = static_cast<double>(found.size());
    std::printf("enhanced, %s (%dx%d): wall: decode %.1f ms, enhanced detection %.1f ms = %.2f x "
                "decode; processor: decode %.1f ms, enhanced detection %.1f ms = %.2f x decode; "
                "%zu items; first page %.1f ms (processor %.1f ms)\n",
                f.name.c_str(), f.page.width(), f.page.height(), bestDecode, bestDetect,
                bestDetect / bestDecode, bestDecodeCpu, bestDetectCpu,
                bestDetectCpu / bestDecodeCpu, found.size(), firstMs, firstCpuMs);
}

BENCHMARK(BM_EnhancedAgainstDecode)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
