#pragma once

#include <cstdint>

namespace tilvane::detect::enhanced {

/// Whether the processor runs the kernels below (x86 with AVX2).
bool HasAvx2Kernels();

/// BackgroundDistances and AddBackgroundMatches on 256-bit registers, eight pixels per
/// shuffle, for the leading pixels of the row that whole vector steps cover without reading
/// past its end. Return how many pixels they did; the caller does the rest. Only to be
/// called when HasAvx2Kernels() is true.
int BackgroundDistancesAvx2(const std::uint8_t* bgr, const std::uint8_t* expected, int n,
                            std::uint16_t* out);
int AddBackgroundMatchesAvx2(const std::uint8_t* bgr, const std::uint8_t* expected, int n,
                             int threshold, std::uint16_t* counts);

} // namespace tilvane::detect::enhanced
