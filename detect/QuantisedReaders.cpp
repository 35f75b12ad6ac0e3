/*
 * Reads the three colour maps at a grid cell, with the coordinates held to the grid and the value
 * quantised.
 */
#include "detect/QuantisedReaders.h"

#include <algorithm>

namespace tilvane::detect {

namespace {
std::int32_t quantisedAt(const VisualMaps& v, const ByteMap& map, int x, int y) {
    // For example, x = -3 reads column 0 and x = rwidth + 5 reads column rwidth - 1.
    const int cx = std::min(std::max(x, 0), v.rwidth - 1);
    const int cy = std::min(std::max(y, 0), v.rheight - 1);
    // For example, 175 (0xAF) becomes 168 (0xA8).
    return static_cast<std::int32_t>(map.at(cx, cy) & kQuantMask);
}
} // namespace

std::int32_t QBri(const VisualMaps& visual, int x, int y) {
    return quantisedAt(visual, visual.map_brightness, x, y);
}
std::int32_t QHue(const VisualMaps& visual, int x, int y) {
    return quantisedAt(visual, visual.map_color, x, y);
}
std::int32_t QSat(const VisualMaps& visual, int x, int y) {
    return quantisedAt(visual, visual.map_saturation, x, y);
}

} // namespace tilvane::detect
