#pragma once

#include <opencv2/core.hpp>

namespace tilvane::detect::enhanced {

/// A matrix of `rows` x `cols` cells of `type` whose memory comes from the large-buffer
/// allocator (detect/LargeAllocation.h) instead of the heap, its contents undefined. The
/// detector's grid-sized maps take a few megabytes each on every page. From the heap their
/// cost depended on the heap's history: the C library may hand such a block back to the
/// system when it is freed and then fault it in again, a page of 4 KiB at a time, on the
/// next page, which once made whole runs of the detector two to three times slower. Mapped
/// memory on huge pages costs the same few faults every time, and is given back to the
/// system the moment the matrix is released. The allocator stays with the matrix, so an
/// OpenCV call that writes into it reallocates through it as well.
cv::Mat LargeMat(int rows, int cols, int type);

/// Lets `mat` allocate its memory as LargeMat does from now on (for outputs of OpenCV calls).
void UseLargeMemory(cv::Mat& mat);

} // namespace tilvane::detect::enhanced
