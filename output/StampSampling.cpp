#include "output/StampSampling.h"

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

/// The position terms of one extraction. The source position of output pixel (q, s) is
/// FX = (TX[q] + s * rx) + X0 and FY = (TY[q] + s * ry) + Y0 in extended precision, with
/// TX[q] = q * ax and TY[q] = q * ay; the coefficients carry the signs of the exchanged-axis
/// formulas (negating a product is exact, so the sums are those of the plain formulas).
struct Walk {
    const long double* tx = nullptr;
    const long double* ty = nullptr;
    double rx = 0, ry = 0;
    long double x0 = 0, y0 = 0;
};

inline i64 Clamp(i64 v, i64 lo, i64 hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

/// Round to an integer, ties to even (the default rounding mode). The library calls cost
/// more than the rest of a nearest-pixel sample, so x86-64 uses the conversion instructions,
/// which round in the current mode just like llrint.
#if defined(__x86_64__)
inline i64 RoundL(long double v) {
    i64 r;
    __asm__("fistpll %0" : "=m"(r) : "t"(v) : "st");
    return r;
}
inline i64 RoundD(double v) {
    return _mm_cvtsd_si64(_mm_set_sd(v));
}
#else
inline i64 RoundL(long double v) {
    return static_cast<i64>(std::llrint(v));
}
inline i64 RoundD(double v) {
    return static_cast<i64>(std::llrint(v));
}
#endif

/// Round (ties to even) and clamp to a byte. The blend values lie far inside the range of
/// RoundL, which rounds exactly like nearbyint without the library call's cost (flat areas
/// of a stamp hit the extended-precision blend at every exact tie).
inline std::uint8_t ChannelFromLD(long double v) {
    const i64 r = RoundL(v);
    return static_cast<std::uint8_t>(r > 255 ? 255 : (r < 0 ? 0 : r));
}

/// The weighted blend of four channel values exactly as written: extended precision, the
/// products and sums in their written order, Round, at most 255.
inline std::uint8_t BlendExtended(long double ux, long double uy, int p00, int p01, int p10,
                                  int p11) {
    const long double v =
        ux * uy * p00 + (1 - ux) * uy * p01 + ux * (1 - uy) * p10 + (1 - ux) * (1 - uy) * p11;
    return ChannelFromLD(v);
}

/// 1 - Frac(F + 0.5) with F + 0.5 formed in extended precision.
inline long double WeightExtended(double f) {
    const long double v = static_cast<long double>(f) + 0.5L;
    return 1 - (v - std::trunc(v));
}

/// floor of a value in [0, 2^52): truncation, done by the conversion instruction because
/// the library call would cost more than the rest of the blend.
inline double FloorNonNegative(double v) {
    return static_cast<double>(static_cast<i64>(v));
}

/// The same weight computed in doubles. For 1 <= f < 2^20 every step is exact (f - floor(f)
/// has at most 52 fractional bits and so do r +- 0.5 and 1 - frac), so the result equals
/// WeightExtended bit for bit. Callers use it only in that range.
inline double WeightDouble(double f) {
    const double r = f - FloorNonNegative(f);
    const double frac = r >= 0.5 ? r - 0.5 : r + 0.5;
    return 1.0 - frac;
}

constexpr double kFastLow = 1.0;
constexpr double kFastHigh = 1048576.0; // 2^20
constexpr double kGrid = 2097152.0;     // 2^21
constexpr double kTieMargin = 1e-7;

/// The four weights of one aaResample sample, products formed as written.
struct Weights {
    double w00, w01, w10, w11;
    double ux, uy;
    bool exact;
};

inline bool OnGrid(double u) {
    const double scaled = u * kGrid;
    return scaled == FloorNonNegative(scaled);
}

inline Weights MakeWeights(double ux, double uy) {
    return {ux * uy, (1 - ux) * uy,           ux * (1 - uy), (1 - ux) * (1 - uy), ux,
            uy,      OnGrid(ux) && OnGrid(uy)};
}

/// One channel of aaResample from double weights, identical to BlendExtended: when both
/// weights sit on the 2^-21 grid every operation is exact in double and extended alike; else
/// the double result lies within ~1e-12 of the exact value, so unless it is within 1e-7 of a
/// rounding tie both precisions round it the same way. Near a tie the extended formula runs.
inline std::uint8_t BlendFast(const Weights& w, int p00, int p01, int p10, int p11) {
    const double v = w.w00 * p00 + w.w01 * p01 + w.w10 * p10 + w.w11 * p11;
    if (!w.exact) {
        const double t = v - FloorNonNegative(v);
        if (std::fabs(t - 0.5) < kTieMargin)
            return BlendExtended(w.ux, w.uy, p00, p01, p10, p11);
    }
    const i64 r = RoundD(v);
    return static_cast<std::uint8_t>(r > 255 ? 255 : r);
}

#if defined(__x86_64__)
/// Byte values as doubles: a load costs less than a conversion.
struct ByteDoubles {
    double v[256];
};

const ByteDoubles kByteDoubles = [] {
    ByteDoubles t{};
    for (int i = 0; i < 256; ++i)
        t.v[i] = i;
    return t;
}();

/// Two channels of pixel `p` (B and G, or R and a zero) as doubles.
inline __m128d LoadPair(const std::uint8_t* p) {
    return _mm_loadh_pd(_mm_load_sd(&kByteDoubles.v[p[0]]), &kByteDoubles.v[p[1]]);
}
inline __m128d LoadLast(const std::uint8_t* p) {
    return _mm_load_sd(&kByteDoubles.v[p[2]]);
}

/// ((w00 * P00 + w01 * P01) + w10 * P10) + w11 * P11 lane by lane.
inline __m128d Blend4(__m128d w00, __m128d w01, __m128d w10, __m128d w11, __m128d a, __m128d b,
                      __m128d c, __m128d d) {
    return _mm_add_pd(
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(w00, a), _mm_mul_pd(w01, b)), _mm_mul_pd(w10, c)),
        _mm_mul_pd(w11, d));
}

/// BlendFast for all three channels at once, for 1 <= FX, FY < 2^20: the weights of
/// WeightDouble and MakeWeights and the channel sums of BlendFast, each an ordinary double
/// operation in the same order, in two SIMD lanes (x and y, then B and G with R beside a
/// zero lane). A channel sum within kTieMargin of a rounding tie takes the extended formula
/// unless both weights lie on the 2^-21 grid, as in BlendFast.
inline void BlendPixelSse(double FX, double FY, const std::uint8_t* p00, const std::uint8_t* p01,
                          const std::uint8_t* p10, const std::uint8_t* p11, std::uint8_t* d) {
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d f = _mm_set_pd(FY, FX);
    // f - floor(f), then 1 - Frac(f + 0.5) as WeightDouble forms it.
    const __m128d r = _mm_sub_pd(f, _mm_cvtepi32_pd(_mm_cvttpd_epi32(f)));
    const __m128d ge = _mm_cmpge_pd(r, half);
    const __m128d frac =
        _mm_or_pd(_mm_and_pd(ge, _mm_sub_pd(r, half)), _mm_andnot_pd(ge, _mm_add_pd(r, half)));
    const __m128d u = _mm_sub_pd(one, frac); // ux, uy
    const __m128d v = _mm_sub_pd(one, u);    // 1 - ux, 1 - uy
    const __m128d ux = _mm_unpacklo_pd(u, u), uy = _mm_unpackhi_pd(u, u);
    const __m128d vx = _mm_unpacklo_pd(v, v), vy = _mm_unpackhi_pd(v, v);
    const __m128d w00 = _mm_mul_pd(ux, uy), w01 = _mm_mul_pd(vx, uy);
    const __m128d w10 = _mm_mul_pd(ux, vy), w11 = _mm_mul_pd(vx, vy);

    const __m128d bg =
        Blend4(w00, w01, w10, w11, LoadPair(p00), LoadPair(p01), LoadPair(p10), LoadPair(p11));
    const __m128d rz =
        Blend4(w00, w01, w10, w11, LoadLast(p00), LoadLast(p01), LoadLast(p10), LoadLast(p11));
    // Round in the current mode (ties to even), as RoundD does.
    const __m128i ibg = _mm_cvtpd_epi32(bg), irz = _mm_cvtpd_epi32(rz);
    const __m128d margin = _mm_set1_pd(0.5 - kTieMargin);
    const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    const __m128d nearBg =
        _mm_cmpgt_pd(_mm_and_pd(_mm_sub_pd(bg, _mm_cvtepi32_pd(ibg)), absMask), margin);
    const __m128d nearRz =
        _mm_cmpgt_pd(_mm_and_pd(_mm_sub_pd(rz, _mm_cvtepi32_pd(irz)), absMask), margin);
    if (_mm_movemask_pd(_mm_or_pd(nearBg, nearRz)) != 0) [[unlikely]] {
        const double uxs = _mm_cvtsd_f64(u), uys = _mm_cvtsd_f64(_mm_unpackhi_pd(u, u));
        if (!(OnGrid(uxs) && OnGrid(uys))) {
            for (int k = 0; k < 3; ++k)
                d[k] = BlendExtended(uxs, uys, p00[k], p01[k], p10[k], p11[k]);
            return;
        }
    }
    // Sums lie in [0, 255]; the saturating packs give min(255, .) all the same.
    const __m128i i32 = _mm_unpacklo_epi64(ibg, irz);
    const __m128i i16 = _mm_packs_epi32(i32, i32);
    const auto bytes = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(i16, i16)));
    d[0] = static_cast<std::uint8_t>(bytes);
    d[1] = static_cast<std::uint8_t>(bytes >> 8);
    d[2] = static_cast<std::uint8_t>(bytes >> 16);
}
#endif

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
                    for (int k = 0; k < 3; ++k) {
                        // Round(0.25 * sum) with ties to even, in integers.
                        const int sum = p00[k] + p01[k] + p10[k] + p11[k];
                        const int quarter = sum >> 2;
                        const int rem = sum & 3;
                        const int v = quarter + (rem > 2 || (rem == 2 && (quarter & 1)) ? 1 : 0);
                        d[k] = static_cast<std::uint8_t>(std::min(v, 255));
                    }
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

/// The general walk: column terms once per extraction, row terms once per row.
void FillWalk(StampBitmap& out, const Source& src, Scratch& scratch, double A, double B, double C,
              double D, i64 x0, i64 y0, bool exchange, bool flipH, bool flipV, AntiAlias mode) {
    const int w = out.width();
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

} // namespace tilvane::output::sampling
