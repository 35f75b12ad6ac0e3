#pragma once

#include "detect/enhanced/EnhancedDetection.h"

#include <opencv2/core.hpp>

namespace tilvane::detect::enhanced {

/// The grid-sized maps of the enhanced detector, kept from one page to the next by whoever
/// keeps the WorkingMemory (the window's detection state): a page of the same size finds them
/// allocated and faulted in already. Each detection writes every cell it reads. The memory
/// is LargeMat memory, given back to the system as soon as the WorkingMemory goes.
struct WorkingMemory {
    cv::Mat samples; ///< SampleCells
    cv::Mat colour;  ///< the background model's colour per cell
    cv::Mat counts;  ///< CountBackgroundPixels
    cv::Mat items;   ///< the item cells
};

} // namespace tilvane::detect::enhanced
