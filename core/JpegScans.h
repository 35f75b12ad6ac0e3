#pragma once

#include "core/ByteSource.h"

#include <cstdint>

namespace tilvane::core {

/// The number of scans (start-of-scan markers) in the JPEG stream of `in`, found by walking
/// the markers and the entropy-coded data without decoding anything. Stops counting once the
/// count exceeds `stopAbove` and returns the count so far. Reads only within in.size().
int CountJpegScans(ByteSource& in, int stopAbove);

/// The most scans a JPEG of `pixels` pixels may have before it is refused unread. Every scan
/// of a progressive file is a pass over the coefficients of the whole image.
int MaxJpegScans(std::int64_t pixels);

} // namespace tilvane::core
