#include "output/StampSampling.h"

#include "output/SamplingKernels.h"
#include "output/UprightSampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace tilvane::output::sampling {

using core::StampBitmap;
using detect::Bitmap24;

Window ReachableWindow(i64 origin, i64 boxSize, i64 pageSize) {
    const i64 a = std::max<i64>(0, -origin);
    const i64 b = std::min<i64>(boxSize - 1, pageSize - 1 - origin);
    if (a <= b)
        return {std::max<i64>(0, a - 2), std::min<i64>(boxSize - 1, b + 2)};
    return {0, std::min<i64>(boxSize - 1, 1)};
}

Scratch& ThreadScratch() {
    thread_local Scratch scratch;
    return scratch;
}

void PrepareSource(const Bitmap24& page, i64 left, i64 top, Window wx, Window wy, Scratch& scratch,
                   Source& src) {
    src.lox = wx.lo;
    src.hix = wx.hi;
    src.loy = wy.lo;
    src.hiy = wy.hi;
    const i64 pw = page.width();
    const i64 ph = page.height();
    const i64 px0 = left + wx.lo, px1 = left + wx.hi;
    const i64 py0 = top + wy.lo, py1 = top + wy.hi;
    if (!page.isEmpty() && px0 >= 0 && px1 < pw && py0 >= 0 && py1 < ph) {
        src.stride = static_cast<std::ptrdiff_t>(page.rowBytes());
        src.base = reinterpret_cast<const std::uint8_t*>(page.row(static_cast<int>(py0))) + px0 * 3;
        return;
    }
    const i64 ew = wx.hi - wx.lo + 1;
    const i64 eh = wy.hi - wy.lo + 1;
    const std::size_t rowBytes = static_cast<std::size_t>(ew) * 3;
    Fit(scratch.source, rowBytes * static_cast<std::size_t>(eh));
    std::uint8_t* out = scratch.source.data();
    // Columns of the window that lie on the page.
    const i64 c0 = std::max<i64>(px0, 0), c1 = std::min<i64>(px1, pw - 1);
    for (i64 y = py0; y <= py1; ++y, out += rowBytes) {
        if (y < 0 || y >= ph || c0 > c1) {
            std::memset(out, kWhite, rowBytes);
            continue;
        }
        const std::size_t before = static_cast<std::size_t>(c0 - px0) * 3;
        const std::size_t inside = static_cast<std::size_t>(c1 - c0 + 1) * 3;
        std::memset(out, kWhite, before);
        std::memcpy(out + before,
                    reinterpret_cast<const std::uint8_t*>(page.row(static_cast<int>(y))) + c0 * 3,
                    inside);
        std::memset(out + before + inside, kWhite, rowBytes - before - inside);
    }
    src.base = scratch.source.data();
    src.stride = static_cast<std::ptrdiff_t>(rowBytes);
}

namespace {

template <AntiAlias Mode>
void FillRows(StampBitmap& out, const Source& src, const Walk& walk, bool flipH, bool flipV) {
    const int w = out.width();
    const int h = out.height();
    // A window one pixel wide or high falls back to its single column or row.
    const i64 hiC = src.hix > src.lox ? src.hix - 1 : src.hix;
    const i64 hiR = src.hiy > src.loy ? src.hiy - 1 : src.hiy;
    const std::ptrdiff_t dc = src.hix > src.lox ? 3 : 0;
    const std::ptrdiff_t dr = src.hiy > src.loy ? src.stride : 0;
    const std::uint8_t* base = src.base;

    for (int s = 0; s < h; ++s) {
        const long double rx = static_cast<long double>(s) * walk.rx;
        const long double ry = static_cast<long double>(s) * walk.ry;
        std::uint8_t* row = reinterpret_cast<std::uint8_t*>(out.row(flipH ? h - 1 - s : s));
        std::uint8_t* d = flipV ? row + static_cast<std::ptrdiff_t>(w - 1) * 3 : row;
        const std::ptrdiff_t step = flipV ? -3 : 3;
        for (int q = 0; q < w; ++q, d += step) {
            const long double fx = (walk.tx[q] + rx) + walk.x0;
            const long double fy = (walk.ty[q] + ry) + walk.y0;
            if constexpr (Mode == AntiAlias::aaNone) {
                const i64 c = Clamp(RoundL(fx), src.lox, src.hix);
                const i64 r = Clamp(RoundL(fy), src.loy, src.hiy);
                const std::uint8_t* p = base + (r - src.loy) * src.stride + (c - src.lox) * 3;
                d[0] = p[0];
                d[1] = p[1];
                d[2] = p[2];
            } else {
                // The interpolating modes work on the position stored as a double.
                const double FX = static_cast<double>(fx);
                const double FY = static_cast<double>(fy);
                const i64 c = Clamp(RoundD(FX), src.lox, hiC);
                const i64 r = Clamp(RoundD(FY), src.loy, hiR);
                const std::uint8_t* p00 = base + (r - src.loy) * src.stride + (c - src.lox) * 3;
                const std::uint8_t* p01 = p00 + dc;
                const std::uint8_t* p10 = p00 + dr;
                const std::uint8_t* p11 = p10 + dc;
                if constexpr (Mode == AntiAlias::aaBilinear) {
                    MeanPixel(p00, p01, p10, p11, d);
                } else if (FX >= kFastLow && FX < kFastHigh && FY >= kFastLow && FY < kFastHigh) {
#if defined(__x86_64__)
                    BlendPixelSse(FX, FY, p00, p01, p10, p11, d);
#else
                    const Weights wt = MakeWeights(WeightDouble(FX), WeightDouble(FY));
                    for (int k = 0; k < 3; ++k)
                        d[k] = BlendFast(wt, p00[k], p01[k], p10[k], p11[k]);
#endif
                } else {
                    const long double ux = WeightExtended(FX);
                    const long double uy = WeightExtended(FY);
                    for (int k = 0; k < 3; ++k)
                        d[k] = BlendExtended(ux, uy, p00[k], p01[k], p10[k], p11[k]);
                }
            }
        }
    }
}

/// Round(sum / 4) with ties to even for a sum of four bytes (0 to 1020); the result is at
/// most 255. Adding 1 rounds remainders 2 and 3 up by one quarter step, and adding the low
/// bit of the quotient turns the remainder-2 tie up exactly when the quotient is odd.
inline std::uint8_t QuarterRound(unsigned sum) {
    return static_cast<std::uint8_t>((sum + 1 + ((sum >> 2) & 1)) >> 2);
}

/// One output pixel of the unit-step paths from the source pixel at `p` (the top-left of the
/// 2x2 block for the interpolating modes; dc and dr the offsets of its right and lower
/// neighbours, 0 in a window one pixel wide or high).
template <AntiAlias Mode>
inline void UnitPixel(std::uint8_t* d, const std::uint8_t* p, std::ptrdiff_t dc,
                      std::ptrdiff_t dr) {
    if constexpr (Mode == AntiAlias::aaNone) {
        d[0] = p[0];
        d[1] = p[1];
        d[2] = p[2];
    } else {
        for (int k = 0; k < 3; ++k)
            d[k] = QuarterRound(unsigned(p[k]) + p[k + dc] + p[k + dr] + p[k + dr + dc]);
    }
}

/// The 2x2 means of a run of pixels: out[j] from bytes j and j + 3 of two source rows.
/// Kept free of anything but byte arithmetic so that the compiler turns it into SIMD.
void QuarterRoundRun(std::uint8_t* __restrict out, const std::uint8_t* __restrict a,
                     const std::uint8_t* __restrict b, std::size_t bytes) {
    for (std::size_t j = 0; j < bytes; ++j) {
        const unsigned sum = unsigned(a[j]) + a[j + 3] + b[j] + b[j + 3];
        out[j] = static_cast<std::uint8_t>((sum + 1 + ((sum >> 2) & 1)) >> 2);
    }
}

/// Reverses the order of the pixels of one row.
void MirrorRow(std::uint8_t* row, int w) {
    std::uint8_t* l = row;
    std::uint8_t* r = row + static_cast<std::ptrdiff_t>(w - 1) * 3;
    for (; l < r; l += 3, r -= 3)
        for (int k = 0; k < 3; ++k)
            std::swap(l[k], r[k]);
}

template <AntiAlias Mode>
void FillUnitStepsFor(StampBitmap& out, const Source& src, i64 x0, i64 y0, bool exchange,
                      bool flipH, bool flipV, std::vector<std::ptrdiff_t>& rowOffsets) {
    constexpr bool kMean = Mode != AntiAlias::aaNone;
    const int w = out.width();
    const int h = out.height();
    const i64 hiC = kMean && src.hix > src.lox ? src.hix - 1 : src.hix;
    const i64 hiR = kMean && src.hiy > src.loy ? src.hiy - 1 : src.hiy;
    const std::ptrdiff_t dc = src.hix > src.lox ? 3 : 0;
    const std::ptrdiff_t dr = src.hiy > src.loy ? src.stride : 0;
    auto at = [&](i64 c, i64 r) {
        return src.base + (r - src.loy) * src.stride + (c - src.lox) * 3;
    };

    if (!exchange) {
        // Columns before qa clamp to the window's first column, from qb on to its last one;
        // in between the columns run on one by one.
        const i64 qa = Clamp(src.lox - x0, 0, w);
        const i64 qb = Clamp(hiC - x0 + 1, qa, w);
        for (int s = 0; s < h; ++s) {
            const i64 r = Clamp(s + y0, src.loy, hiR);
            std::uint8_t* d = reinterpret_cast<std::uint8_t*>(out.row(flipH ? h - 1 - s : s));
            if (qa > 0) {
                UnitPixel<Mode>(d, at(src.lox, r), dc, dr);
                for (i64 q = 1; q < qa; ++q)
                    std::memcpy(d + q * 3, d, 3);
            }
            if (qb > qa) {
                const std::uint8_t* p = at(qa + x0, r);
                const auto bytes = static_cast<std::size_t>(qb - qa) * 3;
                if constexpr (kMean) {
                    if (dc == 3)
                        QuarterRoundRun(d + qa * 3, p, p + dr, bytes);
                    else
                        UnitPixel<Mode>(d + qa * 3, p, dc, dr); // a single column
                } else {
                    std::memcpy(d + qa * 3, p, bytes);
                }
            }
            if (qb < w) {
                UnitPixel<Mode>(d + qb * 3, at(hiC, r), dc, dr);
                for (i64 q = qb + 1; q < w; ++q)
                    std::memcpy(d + q * 3, d + qb * 3, 3);
            }
            if (flipV)
                MirrorRow(d, w);
        }
        return;
    }

    // Exchanged axes: output row s walks down box column s + x0. Square tiles keep the
    // source block of a tile in the first-level cache while its columns are read across.
    for (int q = 0; q < w; ++q)
        rowOffsets[static_cast<std::size_t>(q)] =
            (Clamp(q + y0, src.loy, hiR) - src.loy) * src.stride;
    constexpr int kTile = 64;
    const std::ptrdiff_t step = flipV ? -3 : 3;
    for (int s0 = 0; s0 < h; s0 += kTile) {
        const int s1 = std::min(h, s0 + kTile);
        for (int q0 = 0; q0 < w; q0 += kTile) {
            const int q1 = std::min(w, q0 + kTile);
            if (kMean && dc == 3) {
                // The 2x2 means of the tile's source block, row by row in SIMD, then copied
                // across into the output.
                const i64 cA = Clamp(s0 + x0, src.lox, hiC);
                const i64 cB = Clamp(s1 - 1 + x0, src.lox, hiC);
                const auto bytes = static_cast<std::size_t>(cB - cA + 1) * 3;
                std::uint8_t means[kTile * kTile * 3];
                for (int q = q0; q < q1; ++q) {
                    const std::uint8_t* p =
                        src.base + rowOffsets[static_cast<std::size_t>(q)] + (cA - src.lox) * 3;
                    QuarterRoundRun(means + (q - q0) * kTile * 3, p, p + dr, bytes);
                }
                for (int s = s0; s < s1; ++s) {
                    const std::uint8_t* m = means + (Clamp(s + x0, src.lox, hiC) - cA) * 3;
                    std::uint8_t* d =
                        reinterpret_cast<std::uint8_t*>(out.row(flipH ? h - 1 - s : s)) +
                        static_cast<std::ptrdiff_t>(flipV ? w - 1 - q0 : q0) * 3;
                    for (int q = q0; q < q1; ++q, d += step, m += kTile * 3) {
                        d[0] = m[0];
                        d[1] = m[1];
                        d[2] = m[2];
                    }
                }
                continue;
            }
            for (int s = s0; s < s1; ++s) {
                const std::uint8_t* col = src.base + (Clamp(s + x0, src.lox, hiC) - src.lox) * 3;
                std::uint8_t* d = reinterpret_cast<std::uint8_t*>(out.row(flipH ? h - 1 - s : s)) +
                                  static_cast<std::ptrdiff_t>(flipV ? w - 1 - q0 : q0) * 3;
                for (int q = q0; q < q1; ++q, d += step)
                    UnitPixel<Mode>(d, col + rowOffsets[static_cast<std::size_t>(q)], dc, dr);
            }
        }
    }
}

} // namespace

void FillUnitSteps(StampBitmap& out, const Source& src, i64 x0, i64 y0, bool exchange, bool flipH,
                   bool flipV, AntiAlias mode, std::vector<std::ptrdiff_t>& rowOffsets) {
    switch (mode) {
    case AntiAlias::aaBilinear:
        FillUnitStepsFor<AntiAlias::aaBilinear>(out, src, x0, y0, exchange, flipH, flipV,
                                                rowOffsets);
        break;
    case AntiAlias::aaResample:
        FillUnitStepsFor<AntiAlias::aaResample>(out, src, x0, y0, exchange, flipH, flipV,
                                                rowOffsets);
        break;
    default:
        FillUnitStepsFor<AntiAlias::aaNone>(out, src, x0, y0, exchange, flipH, flipV, rowOffsets);
        break;
    }
}

namespace {

/// The walk of FillWalk: the per-column terms in `scratch`, the per-row steps in the walk.
Walk MakeWalk(Scratch& scratch, int w, double A, double B, double C, double D, i64 x0, i64 y0,
              bool exchange) {
    Walk walk;
    const double ax = exchange ? -C : A;
    const double ay = exchange ? A : C;
    walk.rx = exchange ? D : B;
    walk.ry = exchange ? -B : D;
    walk.x0 = static_cast<long double>(x0);
    walk.y0 = static_cast<long double>(y0);
    for (int q = 0; q < w; ++q) {
        scratch.tx[static_cast<std::size_t>(q)] = static_cast<long double>(q) * ax;
        scratch.ty[static_cast<std::size_t>(q)] = static_cast<long double>(q) * ay;
    }
    walk.tx = scratch.tx.data();
    walk.ty = scratch.ty.data();
    return walk;
}

} // namespace

/// The general walk: column terms once per extraction, row terms once per row.
void FillWalk(StampBitmap& out, const Source& src, Scratch& scratch, double A, double B, double C,
              double D, i64 x0, i64 y0, bool exchange, bool flipH, bool flipV, AntiAlias mode) {
    const Walk walk = MakeWalk(scratch, out.width(), A, B, C, D, x0, y0, exchange);
    switch (mode) {
    case AntiAlias::aaBilinear:
        FillRows<AntiAlias::aaBilinear>(out, src, walk, flipH, flipV);
        break;
    case AntiAlias::aaResample:
        FillRows<AntiAlias::aaResample>(out, src, walk, flipH, flipV);
        break;
    default:
        FillRows<AntiAlias::aaNone>(out, src, walk, flipH, flipV);
        break;
    }
}

void FillUprightSteps(StampBitmap& out, const Source& src, Scratch& scratch, double A, double D,
                      i64 x0, i64 y0, bool exchange, bool flipH, bool flipV, AntiAlias mode) {
    const Walk walk = MakeWalk(scratch, out.width(), A, 0.0, 0.0, D, x0, y0, exchange);
    FillUpright(out, src, walk, scratch.columns, exchange, flipH, flipV, mode);
}

} // namespace tilvane::output::sampling
