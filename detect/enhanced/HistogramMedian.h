#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tilvane::detect::enhanced {

/// Counts of the byte values 0..255 of some samples.
using ByteHistogram = std::array<int, 256>;

/// The value at index n / 2 of the `n` values counted in `histogram` once sorted (the upper
/// of the two middle values when n is even). `n` is the sum of the counts; 255 when it is
/// larger than that sum.
inline std::uint8_t HistogramMedian(const ByteHistogram& histogram, int n) {
    int seen = 0;
    for (std::size_t v = 0; v < histogram.size(); ++v) {
        seen += histogram[v];
        if (seen > n / 2)
            return static_cast<std::uint8_t>(v);
    }
    return 255;
}

} // namespace tilvane::detect::enhanced
