#pragma once

#include "detect/Bitmap24.h"

namespace tilvane::output {

/// Scales `source` to `width` x `height` by area averaging: every output pixel is the mean
/// of the source pixels under it, each weighted by the part of it that the output pixel
/// covers (a box filter with exact fractional coverage, separable in x and y). Channels are
/// rounded ties-to-even. Works for reductions and enlargements; a same-size scale is an exact
/// copy. An empty source or a non-positive size gives an empty bitmap.
detect::Bitmap24 AreaAverageScale(const detect::Bitmap24& source, int width, int height);

} // namespace tilvane::output
