#include "detect/enhanced/BackgroundDistanceAvx2.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TILVANE_HAVE_AVX2_KERNELS 1
#endif

namespace tilvane::detect::enhanced {

#ifdef TILVANE_HAVE_AVX2_KERNELS

namespace {

/// The distances of pixels 0 to 3 of `p` (low half) and 4 to 7 (high half) as 32-bit
/// lanes. The three channel differences of each pixel are shuffled into a four-byte slot and
/// summed by two multiply-adds, which spares splitting the channels. Reads 28 bytes.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i EightDistances(const std::uint8_t* p,
                                                                          const std::uint8_t* e) {
    const __m256i a = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)), 1);
    const __m256i b = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(e + 12)), 1);
    const __m256i d = _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a));
    const __m256i slots = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0,
                                           1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i spread = _mm256_shuffle_epi8(d, slots);
    const __m256i pairs = _mm256_maddubs_epi16(spread, _mm256_set1_epi8(1));
    return _mm256_madd_epi16(pairs, _mm256_set1_epi16(1));
}

/// The distances of sixteen pixels as 16-bit lanes in pixel order. Reads 52 bytes.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i SixteenDistances(const std::uint8_t* p,
                                                                            const std::uint8_t* e) {
    const __m256i low = EightDistances(p, e);
    const __m256i high = EightDistances(p + 24, e + 24);
    // The pack works per 128-bit half: pixels 0-3, 8-11 | 4-7, 12-15, then put in order.
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(low, high), 0xD8);
}

/// Pixels per vector step, and how many must remain for a step to read only inside the row.
constexpr int kStep = 16;
constexpr int kStepReach = 18; // 54 bytes

} // namespace

bool HasAvx2Kernels() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

[[gnu::target("avx2")]] int BackgroundDistancesAvx2(const std::uint8_t* bgr,
                                                    const std::uint8_t* expected, int n,
                                                    std::uint16_t* out) {
    int x = 0;
    for (; x + kStepReach <= n; x += kStep)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            SixteenDistances(bgr + 3 * x, expected + 3 * x));
    return x;
}

[[gnu::target("avx2")]] int AddBackgroundMatchesAvx2(const std::uint8_t* bgr,
                                                     const std::uint8_t* expected, int n,
                                                     int threshold, std::uint16_t* counts) {
    const __m256i limit = _mm256_set1_epi16(static_cast<short>(threshold));
    const __m256i one = _mm256_set1_epi16(1);
    int x = 0;
    for (; x + kStepReach <= n; x += kStep) {
        // Distances reach 765, so the signed comparison is exact; above is -1, so
        // 1 + above adds one for each match.
        const __m256i above =
            _mm256_cmpgt_epi16(SixteenDistances(bgr + 3 * x, expected + 3 * x), limit);
        auto* c = reinterpret_cast<__m256i*>(counts + x);
        _mm256_storeu_si256(c,
                            _mm256_add_epi16(_mm256_loadu_si256(c), _mm256_add_epi16(one, above)));
    }
    return x;
}

#else

bool HasAvx2Kernels() {
    return false;
}
int BackgroundDistancesAvx2(const std::uint8_t*, const std::uint8_t*, int, std::uint16_t*) {
    return 0;
}
int AddBackgroundMatchesAvx2(const std::uint8_t*, const std::uint8_t*, int, int, std::uint16_t*) {
    return 0;
}

#endif

} // namespace tilvane::detect::enhanced
