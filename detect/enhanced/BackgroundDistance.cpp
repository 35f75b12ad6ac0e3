/*
 * Computes the per-pixel L1 colour distance to an expected background, either written out or
 * counted against a threshold. Each row runs in three stages: the AVX2 kernels take a leading run
 * and return how far they got, OpenCV universal intrinsics continue in steps of CV_SIMD_WIDTH
 * pixels, and a scalar loop finishes the tail, so every stage must agree pixel for pixel.
 */
#include "detect/enhanced/BackgroundDistance.h"

#include "detect/enhanced/BackgroundDistanceAvx2.h"

#include <opencv2/core/hal/intrin.hpp>

#include <cstdlib>

namespace tilvane::detect::enhanced {

namespace {

// For example, pixel (10, 20, 30) against (12, 15, 30) gives 2 + 5 + 0 = 7; the most is 3 * 255 =
// 765, which fits the 16-bit outputs.
int Distance(const std::uint8_t* p, const std::uint8_t* e) {
    return std::abs(p[0] - e[0]) + std::abs(p[1] - e[1]) + std::abs(p[2] - e[2]);
}

#if CV_SIMD
/// Every page pixel of a detection passes through here once, so it runs on vector registers:
/// the distances of CV_SIMD_WIDTH pixels as two halves of 16-bit lanes.
constexpr int kLanes = CV_SIMD_WIDTH;

[[gnu::always_inline]] inline void VectorDistances(const std::uint8_t* bgr,
                                                   const std::uint8_t* expected, cv::v_uint16& low,
                                                   cv::v_uint16& high) {
    // The differences are taken on the interleaved bytes and only they are split into
    // channels: one deinterleave instead of two.
    alignas(64) std::uint8_t differences[3 * kLanes];
    for (int i = 0; i < 3; ++i)
        cv::v_store_aligned(
            differences + i * kLanes,
            cv::v_absdiff(cv::vx_load(bgr + i * kLanes), cv::vx_load(expected + i * kLanes)));
    cv::v_uint8 b, g, r;
    cv::v_load_deinterleave(differences, b, g, r);
    cv::v_uint16 b0, b1, g0, g1, r0, r1;
    // Widening to 16 bits before adding keeps sums up to 765 from wrapping at 255; the first half
    // of the pixels lands in the low vectors.
    cv::v_expand(b, b0, b1);
    cv::v_expand(g, g0, g1);
    cv::v_expand(r, r0, r1);
    low = b0 + g0 + r0;
    high = b1 + g1 + r1;
}
#endif

} // namespace

void BackgroundDistances(const std::uint8_t* bgr, const std::uint8_t* expected, int n,
                         std::uint16_t* out) {
    int x = HasAvx2Kernels() ? BackgroundDistancesAvx2(bgr, expected, n, out) : 0;
#if CV_SIMD
    for (; x + kLanes <= n; x += kLanes) {
        cv::v_uint16 low, high;
        VectorDistances(bgr + 3 * x, expected + 3 * x, low, high);
        cv::v_store(out + x, low);
        cv::v_store(out + x + kLanes / 2, high);
    }
#endif
    for (; x < n; ++x)
        out[x] = static_cast<std::uint16_t>(Distance(bgr + 3 * x, expected + 3 * x));
}

void AddBackgroundMatches(const std::uint8_t* bgr, const std::uint8_t* expected, int n,
                          int threshold, std::uint16_t* counts) {
    int x = HasAvx2Kernels() ? AddBackgroundMatchesAvx2(bgr, expected, n, threshold, counts) : 0;
#if CV_SIMD
    const cv::v_uint16 limit = cv::vx_setall_u16(static_cast<std::uint16_t>(threshold));
    const cv::v_uint16 one = cv::vx_setall_u16(1);
    for (; x + kLanes <= n; x += kLanes) {
        cv::v_uint16 low, high;
        VectorDistances(bgr + 3 * x, expected + 3 * x, low, high);
        // A lane comparison yields all ones where it holds; masking with one turns that into the 0
        // or 1 to add.
        cv::v_store(counts + x, cv::vx_load(counts + x) + ((low <= limit) & one));
        cv::v_store(counts + x + kLanes / 2,
                    cv::vx_load(counts + x + kLanes / 2) + ((high <= limit) & one));
    }
#endif
    for (; x < n; ++x)
        counts[x] = static_cast<std::uint16_t>(
            counts[x] + (Distance(bgr + 3 * x, expected + 3 * x) <= threshold));
}

} // namespace tilvane::detect::enhanced
