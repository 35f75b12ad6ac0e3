#pragma once

// The steps of the enhanced detector behind its public entry, for searches that prepare the
// grid and the background themselves (a window of a page searched with the whole page's
// background).

#include "detect/Bitmap24.h"
#include "detect/SplitGeometry.h"
#include "detect/enhanced/EnhancedDetection.h"
#include "detect/enhanced/PageBackground.h"

#include <opencv2/core.hpp>

#include <functional>
#include <vector>

namespace tilvane::detect::enhanced {

/// Fewest working cells a side must have for a page to be searched at all.
inline constexpr int kMinGridSide = 16;

/// Finds the items of `page` on `grid` against `background`; `samples` are the page's cell
/// samples (SampleCells). The shapes are in `page`'s pixels. Progress as the public entry's.
/// `memory` (may be null) holds the maps from page to page.
std::vector<SplitShape> DetectOnGrid(const Bitmap24& page, const WorkingGrid& grid,
                                     const cv::Mat& samples, const BackgroundModel& background,
                                     const std::function<void(int percent)>& progress,
                                     WorkingMemory* memory = nullptr);

/// Keeps OpenCV's calls on the calling thread (set once per process).
void UseOneThread();

} // namespace tilvane::detect::enhanced
