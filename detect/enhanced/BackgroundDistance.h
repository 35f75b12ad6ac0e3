#pragma once

#include <cstdint>

namespace tilvane::detect::enhanced {

/// The L1 distance over B, G and R of `n` page pixels (`bgr`, three bytes each) to the
/// background colours expected for them (`expected`, laid out the same), into `out`.
void BackgroundDistances(const std::uint8_t* bgr, const std::uint8_t* expected, int n,
                         std::uint16_t* out);

/// Adds one to `counts[i]` for each of the `n` pixels whose distance as above is at most
/// `threshold`.
void AddBackgroundMatches(const std::uint8_t* bgr, const std::uint8_t* expected, int n,
                          int threshold, std::uint16_t* counts);

} // namespace tilvane::detect::enhanced
