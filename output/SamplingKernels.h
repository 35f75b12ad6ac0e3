#pragma once

// The per-pixel arithmetic shared by the extraction walks: the position terms, rounding, and
// the blends of the interpolating modes, each written once so that every walk gives the same
// bytes. Internal to the sampling files.

#include "output/StampSampling.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace tilvane::output::sampling {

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

/// One pixel of aaBilinear: the mean of the 2x2 block, Round(0.25 * sum) with ties to even, in
/// integers.
inline void MeanPixel(const std::uint8_t* p00, const std::uint8_t* p01, const std::uint8_t* p10,
                      const std::uint8_t* p11, std::uint8_t* d) {
    for (int k = 0; k < 3; ++k) {
        const int sum = p00[k] + p01[k] + p10[k] + p11[k];
        const int quarter = sum >> 2;
        const int rem = sum & 3;
        const int v = quarter + (rem > 2 || (rem == 2 && (quarter & 1)) ? 1 : 0);
        d[k] = static_cast<std::uint8_t>(std::min(v, 255));
    }
}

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

inline const ByteDoubles kByteDoubles = [] {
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

/// The weights of one aaResample sample at (FX, FY), 1 <= FX, FY < 2^20, in two lanes (x, y):
/// u = 1 - Frac(f + 0.5) as WeightDouble forms it, and v = 1 - u.
inline void AxisWeightsSse(double FX, double FY, __m128d& u, __m128d& v) {
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d f = _mm_set_pd(FY, FX);
    // f - floor(f), then 1 - Frac(f + 0.5) as WeightDouble forms it.
    const __m128d r = _mm_sub_pd(f, _mm_cvtepi32_pd(_mm_cvttpd_epi32(f)));
    const __m128d ge = _mm_cmpge_pd(r, half);
    const __m128d frac =
        _mm_or_pd(_mm_and_pd(ge, _mm_sub_pd(r, half)), _mm_andnot_pd(ge, _mm_add_pd(r, half)));
    u = _mm_sub_pd(one, frac); // ux, uy
    v = _mm_sub_pd(one, u);    // 1 - ux, 1 - uy
}

/// BlendFast for all three channels at once from the weights of AxisWeightsSse (or the same
/// values worked out one axis at a time): the products of MakeWeights and the channel sums of
/// BlendFast, each an ordinary double operation in the same order, in two SIMD lanes (B and G,
/// then R beside a zero lane). A channel sum within kTieMargin of a rounding tie takes the
/// extended formula unless both weights lie on the 2^-21 grid, as in BlendFast.
inline void BlendWeightsSse(__m128d u, __m128d v, const std::uint8_t* p00, const std::uint8_t* p01,
                            const std::uint8_t* p10, const std::uint8_t* p11, std::uint8_t* d) {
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

/// BlendFast for all three channels at once, for 1 <= FX, FY < 2^20.
inline void BlendPixelSse(double FX, double FY, const std::uint8_t* p00, const std::uint8_t* p01,
                          const std::uint8_t* p10, const std::uint8_t* p11, std::uint8_t* d) {
    __m128d u, v;
    AxisWeightsSse(FX, FY, u, v);
    BlendWeightsSse(u, v, p00, p01, p10, p11, d);
}
#endif

} // namespace tilvane::output::sampling
