#pragma once

#include "core/StampFrame.h"
#include "output/StampExtraction.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// The sampling behind ExtractStamp: the part of a split's box that lies near the page, read
/// access to its pixels, the buffers each thread keeps, and the two ways of filling a stamp
/// (whole-pixel steps for a split straight from detection, and the general walk).
namespace tilvane::output::sampling {

using i64 = std::int64_t;

/// The part of the split's box that sampling can reach, in box coordinates (inclusive).
/// Box columns more than two pixels off the page are white like their neighbours next to
/// the window, so clamping an index into the window reads the same colour as clamping it
/// into the whole box; this keeps the copied area bounded by the page size.
struct Window {
    i64 lo = 0;
    i64 hi = 0;
};

/// The reachable window of a box at `origin` with `boxSize` pixels on a page side of
/// `pageSize` pixels.
Window ReachableWindow(i64 origin, i64 boxSize, i64 pageSize);

/// Read access to the sampled pixels: pixel (c, r) of the box, c in [lox, hix], r in
/// [loy, hiy], lives at base + (r - loy) * stride + (c - lox) * 3.
struct Source {
    const std::uint8_t* base = nullptr;
    std::ptrdiff_t stride = 0;
    i64 lox = 0, hix = 0, loy = 0, hiy = 0;
};

/// Where one output column (or row) of an upright walk samples along its source axis: the
/// byte offset of its pixel in the window, and the weights of the interpolating modes.
struct AxisSample {
    std::ptrdiff_t offset = 0;
    double u = 0, v = 0;  ///< the double weight and 1 - it, when `fast`
    long double uExt = 0; ///< the extended-precision weight
    bool fast = false;    ///< the position lies in [1, 2^20), where the double blend holds
};

/// Buffers kept between calls: the copied source window and the per-column position terms.
struct Scratch {
    std::vector<std::uint8_t> source;
    std::vector<long double> tx;
    std::vector<long double> ty;
    std::vector<std::ptrdiff_t> rowOffsets;
    std::vector<AxisSample> columns;
};

/// The calling thread's buffers.
Scratch& ThreadScratch();

/// Grows `v` to `n` elements; drops a large buffer that is far bigger than needed so that
/// one full-size extraction does not pin its memory for the rest of the session.
template <typename T> void Fit(std::vector<T>& v, std::size_t n) {
    constexpr std::size_t kKeepBytes = 64u << 20;
    if (v.capacity() * sizeof(T) > kKeepBytes && v.capacity() > 4 * n)
        std::vector<T>().swap(v);
    v.resize(n);
}

inline constexpr std::uint8_t kWhite = 255;

/// Sets up `src` for the window: straight onto the page when the window lies on it, else a
/// copy into the scratch buffer with white wherever the page is missing.
void PrepareSource(const detect::Bitmap24& page, i64 left, i64 top, Window wx, Window wy,
                   Scratch& scratch, Source& src);

/// Extraction with unit steps (A = D = 1, B = C = 0), the usual split straight from
/// detection. Every source position is then a whole number: output pixel (q, s) samples
/// box column q + x0 and row s + y0, with the axes exchanged column s + x0 and row q + y0.
/// Both interpolating modes reduce to the plain 2x2 mean, since the weights of aaResample
/// are all 1/2 * 1/2 and the weighted sum of four bytes by 0.25 is exact in any binary
/// precision; the clamping of the indices is that of the general walk. The result is the
/// same byte for byte as FillRows, only without per-pixel floating point.
void FillUnitSteps(core::StampBitmap& out, const Source& src, i64 x0, i64 y0, bool exchange,
                   bool flipH, bool flipV, AntiAlias mode, std::vector<std::ptrdiff_t>& rowOffsets);

/// The walk of an upright split of any size (B = C = 0, steps A and D anything): every output
/// column samples one source column (one source row with the axes exchanged) and every output
/// row one source row, so positions, indices and weights are worked out once per column and
/// once per row instead of once per pixel. Byte for byte the result of FillWalk, whose
/// position terms it evaluates (the products with the zero steps are zeros of one sign, so
/// each position depends on its column or its row alone). Detected splits of a fractional
/// size, whose rounded corners lie a pixel more or less apart than their rounded size, take it.
void FillUprightSteps(core::StampBitmap& out, const Source& src, Scratch& scratch, double A,
                      double D, i64 x0, i64 y0, bool exchange, bool flipH, bool flipV,
                      AntiAlias mode);

/// The general walk: any steps, column terms once per extraction and row terms once per
/// row; `scratch.tx` and `scratch.ty` hold at least one element per output column.
void FillWalk(core::StampBitmap& out, const Source& src, Scratch& scratch, double A, double B,
              double C, double D, i64 x0, i64 y0, bool exchange, bool flipH, bool flipV,
              AntiAlias mode);

} // namespace tilvane::output::sampling
