#pragma once

#include "detect/Bitmap24.h"

#include <ostream>

namespace tilvane::detect {

/// How GoogleTest shows a pixel in a failed comparison.
inline void PrintTo(RGB32 p, std::ostream* os) {
    *os << "(R" << int(p.R) << " G" << int(p.G) << " B" << int(p.B) << ")";
}

} // namespace tilvane::detect
