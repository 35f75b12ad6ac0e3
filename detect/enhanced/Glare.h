#pragma once

#include "detect/enhanced/PageBackground.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace tilvane::detect::enhanced {

/// Whether sample colour `p` (B, G, R) is the background colour `b` washed towards white, as
/// glare on a glossy page does it: b + (255 - b) g for one g over all three channels, between
/// a faint and a strong glare, within `threshold` (L1 over B, G and R). White paper on a
/// coloured page is the same colour washed out entirely, and so is not glare.
bool WashedBackground(const std::uint8_t* p, const std::uint8_t* b, int threshold);

/// Bands of glare across the page wash its background out beyond the threshold and join the
/// items they cross into one shape running to the page edge. Takes the cells of the outlines
/// `misShapen` marks that look like washed-out background out of `items`; returns whether
/// any were. Dark pages are left as they are.
bool RemoveGlare(cv::Mat& items, const cv::Mat& samples, const BackgroundModel& background,
                 const std::vector<std::vector<cv::Point>>& contours,
                 const std::vector<bool>& misShapen);

} // namespace tilvane::detect::enhanced
