// Stamp extraction speed: the preview-only crop that follows every edit, and the full-size
// interpolating crop that precedes writing a stamp. Inputs are fixed synthetic pages.
#include "output/AreaAverageScale.h"
#include "output/Splitter.h"
#include "output/StampSampling.h"
#include "tests/support/ExtractionPage.h"
#include "tests/support/pagegen/AlbumPageGenerator.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cmath>

namespace {

using namespace tilvane;

using tilvane::testing::QuietHost;

/// An A4 page at 600 DPI with one split of `w` x `h` page pixels turned by `angle` degrees.
core::Workspace& A4Workspace(long double w, long double h, long double angle) {
    static core::Workspace ws = [] {
        core::Workspace made;
        pagegen::AlbumPageOptions options;
        options.width = 4960;
        options.height = 7016;
        options.dpi = 600;
        options.stampCount = 12;
        tilvane::testing::PutExtractionPage(made, pagegen::GenerateAlbumPage(options).bitmap, 1);
        return made;
    }();
    core::StampFrame& f = ws.doc.Splits[0];
    f.centerpt = {2480, 3508};
    f.width = w;
    f.height = h;
    f.rotangle = angle;
    detect::UpdateCorners(f);
    return ws;
}

// A wide stamp whose preview fills the 700 x 250 box: 2800 x 1000 page pixels.
void BM_PreviewOnly700x250(benchmark::State& state) {
    core::Workspace& ws = A4Workspace(2800, 1000, static_cast<long double>(state.range(0)));
    QuietHost host;
    for (auto _ : state)
        benchmark::DoNotOptimize(output::Split(ws, host, 0, output::AntiAlias::aaNone, true));
    state.SetLabel(state.range(0) ? "turned 4 degrees" : "upright");
}
BENCHMARK(BM_PreviewOnly700x250)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

// The same, but the preview size changes on every call (as during a resize), so the stamp and
// preview memory is fresh each time.
void BM_PreviewOnlyChangingSize(benchmark::State& state) {
    QuietHost host;
    int flip = 0;
    for (auto _ : state) {
        core::Workspace& ws = A4Workspace(2800 - 24 * (flip ^= 1), 1000, 4);
        benchmark::DoNotOptimize(output::Split(ws, host, 0, output::AntiAlias::aaNone, true));
    }
}
BENCHMARK(BM_PreviewOnlyChangingSize)->Unit(benchmark::kMillisecond);

// A large stamp at full size with interpolation, as saving does: 2400 x 1800 page pixels.
void BM_FullSizeResample(benchmark::State& state) {
    core::Workspace& ws = A4Workspace(2400, 1800, static_cast<long double>(state.range(0)));
    QuietHost host;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            output::Split(ws, host, 0, output::AntiAlias::aaResample, false));
    state.SetItemsProcessed(state.iterations() * 2400 * 1800);
    state.SetBytesProcessed(state.iterations() * 2400 * 1800 * 3 * 2);
    state.SetLabel(state.range(0) ? "turned 4 degrees" : "upright");
}
BENCHMARK(BM_FullSizeResample)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

// An upright stamp of a fractional size, as the standard detector's margins leave most of
// them: 2400.6 page pixels wide, so its rounded corners lie 2400 apart for 2401 output
// columns and the whole-pixel walk cannot serve it. Arg 0 extracts it as saving does (the
// upright walk); arg 1 runs the general walk, which served it before, on the same window.
void BM_FullSizeResampleFractional(benchmark::State& state) {
    core::Workspace& ws = A4Workspace(2400.6L, 1800.4L, 0);
    QuietHost host;
    const core::StampFrame& f = ws.doc.Splits[0];
    const auto round = [](long double v) { return static_cast<int>(std::nearbyint(v)); };
    const int left = round(f.rotpts[0].X), top = round(f.rotpts[0].Y);
    const int w = round(f.width), h = round(f.height);
    const int bw = round(f.rotpts[1].X) - left, bh = round(f.rotpts[2].Y) - top;
    const double A = static_cast<double>(static_cast<long double>(bw) / w);
    const double D = static_cast<double>(static_cast<long double>(bh) / h);
    using namespace output::sampling;
    Scratch scratch;
    Source src;
    PrepareSource(ws.doc.PageBitmap, left, top, ReachableWindow(left, bw, ws.doc.PageWidth),
                  ReachableWindow(top, bh, ws.doc.PageHeight), scratch, src);
    Fit(scratch.tx, static_cast<std::size_t>(w));
    Fit(scratch.ty, static_cast<std::size_t>(w));
    core::StampBitmap out(w, h);
    for (auto _ : state) {
        if (state.range(0) == 0)
            benchmark::DoNotOptimize(
                output::Split(ws, host, 0, output::AntiAlias::aaResample, false));
        else
            FillWalk(out, src, scratch, A, 0.0, 0.0, D, 0, 0, false, false, false,
                     output::AntiAlias::aaResample);
    }
    state.SetItemsProcessed(state.iterations() * w * h);
    state.SetLabel(state.range(0) == 0 ? "upright walk (Split)" : "general walk");
}
BENCHMARK(BM_FullSizeResampleFractional)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same with a quarter turn: the whole-pixel walk reads the page across its rows.
void BM_FullSizeResampleQuarterTurn(benchmark::State& state) {
    core::Workspace& ws = A4Workspace(2400, 1800, 0);
    ws.doc.Splits[0].rotate = core::Rotations::rotRight;
    QuietHost host;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            output::Split(ws, host, 0, output::AntiAlias::aaResample, false));
    ws.doc.Splits[0].rotate = core::Rotations::rotNone;
    state.SetItemsProcessed(state.iterations() * 2400 * 1800);
}
BENCHMARK(BM_FullSizeResampleQuarterTurn)->Unit(benchmark::kMillisecond);

// The part of a full-size extraction that reduces the stamp to its 333 x 250 preview.
void BM_PreviewReductionOfFullSize(benchmark::State& state) {
    core::Workspace& ws = A4Workspace(2400, 1800, 0);
    QuietHost host;
    output::Split(ws, host, 0, output::AntiAlias::aaResample, false);
    const core::StampBitmap& stamp = *ws.doc.StampBitmaps[0];
    for (auto _ : state)
        benchmark::DoNotOptimize(output::AreaAverageScale(stamp, 333, 250));
    state.SetItemsProcessed(state.iterations() * 2400 * 1800);
}
BENCHMARK(BM_PreviewReductionOfFullSize)->Unit(benchmark::kMillisecond);

// The same stamp copied row by row: the memory-bandwidth floor the crop is measured against.
void BM_CopyFloor(benchmark::State& state) {
    core::Workspace& ws = A4Workspace(2400, 1800, 0);
    core::StampBitmap out(2400, 1800);
    for (auto _ : state) {
        for (int y = 0; y < 1800; ++y)
            std::memcpy(out.row(y), ws.doc.PageBitmap.row(2608 + y) + 1280, 2400 * 3);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 2400 * 1800 * 3 * 2);
}
BENCHMARK(BM_CopyFloor)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
