#pragma once

#include <climits>
#include <cmath>
#include <cstdint>

namespace tilvane::detect {

/// Round to the nearest integer, ties to even, into a 32-bit integer; values beyond its range
/// (and NaN) are pinned to its ends instead of overflowing.
inline std::int32_t RoundToInt(long double v) {
    const long double r = std::nearbyint(v);
    if (!(r > static_cast<long double>(INT_MIN)))
        return INT_MIN;
    if (r > static_cast<long double>(INT_MAX))
        return INT_MAX;
    return static_cast<std::int32_t>(r);
}

} // namespace tilvane::detect
