/*
 * Fills an output bitmap from a 24-bit source when the source position splits into a term that
 * depends only on the column and a term that depends only on the row. Each column's AxisSample is
 * computed once into `columns`; each row then computes its own sample and combines it with every
 * column's. The mode is a template argument, so each inner loop carries only its own blend, and
 * FillUpright picks the instance. `exchange` swaps the source axis the columns follow; `flipH`
 * reverses the order of output rows and `flipV` the order of pixels within a row.
 */
#include "output/UprightSampling.h"

namespace tilvane::output::sampling {

namespace {

/// Output pixel (q, s)'s source position, as FillRows forms it.
inline void Position(const Walk& walk, int q, int s, long double& fx, long double& fy) {
    // The additions are grouped as in the form this mirrors; a different grouping could round the
    // long double differently.
    const long double rx = static_cast<long double>(s) * walk.rx;
    const long double ry = static_cast<long double>(s) * walk.ry;
    fx = (walk.tx[q] + rx) + walk.x0;
    fy = (walk.ty[q] + ry) + walk.y0;
}

/// One axis of the source: its first and last index, the last one an interpolating mode may
/// start a 2x2 block at, and the bytes from one index to the next.
struct Axis {
    // `hiMean` keeps a 2x2 block's second sample inside the window: a block starting at `hiMean`
    // ends at `hi`.
    i64 lo = 0, hi = 0, hiMean = 0;
    std::ptrdiff_t stride = 0;
};

template <AntiAlias Mode> AxisSample Sample(long double position, const Axis& axis) {
    AxisSample a;
    if constexpr (Mode == AntiAlias::aaNone) {
        // Nearest index, clamped to the window, as a byte offset from `lo`. For example, with lo
        // 10 and stride 3, position 9.6 rounds to 10 and gives offset 0, and 25.4 gives (25 - 10)
        // * 3 = 45.
        a.offset = (Clamp(RoundL(position), axis.lo, axis.hi) - axis.lo) * axis.stride;
    } else {
        // The interpolating modes work on the position stored as a double.
        const double f = static_cast<double>(position);
        a.offset = (Clamp(RoundD(f), axis.lo, axis.hiMean) - axis.lo) * axis.stride;
        if constexpr (Mode == AntiAlias::aaResample) {
            // `u` and `v` are set only inside the fast range; `uExt` is always set for the other
            // blend.
            a.fast = f >= kFastLow && f < kFastHigh;
            if (a.fast) {
                a.u = WeightDouble(f);
                a.v = 1.0 - a.u;
            }
            a.uExt = WeightExtended(f);
        }
    }
    return a;
}

template <AntiAlias Mode>
void FillUprightFor(core::StampBitmap& out, const Source& src, const Walk& walk,
                    std::vector<AxisSample>& columns, bool exchange, bool flipH, bool flipV) {
    const int w = out.width();
    const int h = out.height();
    // A window one pixel wide or high falls back to its single column or row.
    const Axis xAxis{src.lox, src.hix, src.hix > src.lox ? src.hix - 1 : src.hix, 3};
    const Axis yAxis{src.loy, src.hiy, src.hiy > src.loy ? src.hiy - 1 : src.hiy, src.stride};
    // On a window one pixel wide or high, the neighbour steps are 0, so all four block pointers
    // stay on existing pixels.
    const std::ptrdiff_t dc = src.hix > src.lox ? 3 : 0;
    const std::ptrdiff_t dr = src.hiy > src.loy ? src.stride : 0;
    // Output columns run along the source x axis, rows along y; exchanged, the other way.
    const Axis& columnAxis = exchange ? yAxis : xAxis;
    const Axis& rowAxis = exchange ? xAxis : yAxis;

    // The caller's buffer is resized to the width and can be reused between calls.
    columns.resize(static_cast<std::size_t>(w));
    for (int q = 0; q < w; ++q) {
        long double fx, fy;
        Position(walk, q, 0, fx, fy);
        // With the row fixed at 0, the position is the column's own term, which holds for every
        // row of an upright walk.
        columns[static_cast<std::size_t>(q)] = Sample<Mode>(exchange ? fy : fx, columnAxis);
    }

    for (int s = 0; s < h; ++s) {
        long double fx, fy;
        Position(walk, 0, s, fx, fy);
        const AxisSample row = Sample<Mode>(exchange ? fx : fy, rowAxis);
        const std::uint8_t* base = src.base + row.offset;
        // Under flipH, source row s lands in output row h - 1 - s.
        std::uint8_t* line = reinterpret_cast<std::uint8_t*>(out.row(flipH ? h - 1 - s : s));
        // Under flipV, writing starts at the last pixel and steps back 3 bytes per column.
        std::uint8_t* d = flipV ? line + static_cast<std::ptrdiff_t>(w - 1) * 3 : line;
        const std::ptrdiff_t step = flipV ? -3 : 3;
        for (int q = 0; q < w; ++q, d += step) {
            const AxisSample& column = columns[static_cast<std::size_t>(q)];
            const std::uint8_t* p00 = base + column.offset;
            if constexpr (Mode == AntiAlias::aaNone) {
                d[0] = p00[0];
                d[1] = p00[1];
                d[2] = p00[2];
            } else {
                const std::uint8_t* p01 = p00 + dc;
                const std::uint8_t* p10 = p00 + dr;
                const std::uint8_t* p11 = p10 + dc;
                if constexpr (Mode == AntiAlias::aaBilinear) {
                    MeanPixel(p00, p01, p10, p11, d);
                } else {
                    // When exchanged, columns follow source y, so the row sample carries the x
                    // weights.
                    const AxisSample& x = exchange ? row : column;
                    const AxisSample& y = exchange ? column : row;
                    // The fast blend is used only when both axes lie in the fast range; otherwise
                    // both axes use extended weights.
                    if (x.fast && y.fast) {
#if defined(__x86_64__)
                        BlendWeightsSse(_mm_set_pd(y.u, x.u), _mm_set_pd(y.v, x.v), p00, p01, p10,
                                        p11, d);
#else
                        const Weights wt = MakeWeights(x.u, y.u);
                        for (int k = 0; k < 3; ++k)
                            d[k] = BlendFast(wt, p00[k], p01[k], p10[k], p11[k]);
#endif
                    } else {
                        for (int k = 0; k < 3; ++k)
                            d[k] = BlendExtended(x.uExt, y.uExt, p00[k], p01[k], p10[k], p11[k]);
                    }
                }
            }
        }
    }
}

} // namespace

void FillUpright(core::StampBitmap& out, const Source& src, const Walk& walk,
                 std::vector<AxisSample>& columns, bool exchange, bool flipH, bool flipV,
                 AntiAlias mode) {
    switch (mode) {
    case AntiAlias::aaBilinear:
        FillUprightFor<AntiAlias::aaBilinear>(out, src, walk, columns, exchange, flipH, flipV);
        break;
    case AntiAlias::aaResample:
        FillUprightFor<AntiAlias::aaResample>(out, src, walk, columns, exchange, flipH, flipV);
        break;
    // Any mode other than the two interpolating ones takes the nearest-pixel fill.
    default:
        FillUprightFor<AntiAlias::aaNone>(out, src, walk, columns, exchange, flipH, flipV);
        break;
    }
}

} // namespace tilvane::output::sampling
