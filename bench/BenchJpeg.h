#pragma once

// JPEG encoding and decoding with libjpeg-turbo for the benchmarks: pages are measured as
// detection sees them after loading a scan, and decoding is the floor detection is held to.

#include "detect/Bitmap24.h"
#include "tests/support/pagegen/PageJpeg.h"

#include <vector>

namespace tilvane::bench {

using detect::Bitmap24;

inline std::vector<unsigned char> encodeJpeg(const Bitmap24& page, int quality) {
    return pagegen::EncodePageJpeg(page, quality);
}

/// Decodes into `page`, which is (re)allocated only when its size differs from the file's.
inline void decodeJpeg(const std::vector<unsigned char>& jpeg, Bitmap24& page) {
    pagegen::DecodePageJpeg(jpeg, page);
}

} // namespace tilvane::bench
