#pragma once

#include "detect/Visual.h"

#include <cstdint>

namespace tilvane::detect {

/// Map values are compared with their lowest three bits cleared.
inline constexpr std::uint32_t kQuantMask = 0xF8;

/// `map_brightness` at (x, y) AND 0xF8; x and y are clamped to the grid, so a read outside
/// returns the nearest edge cell. The grid must not be empty.
std::int32_t QBri(const VisualMaps& visual, int x, int y);
/// `map_color` at (x, y) AND 0xF8, clamped like `QBri`.
std::int32_t QHue(const VisualMaps& visual, int x, int y);
/// `map_saturation` at (x, y) AND 0xF8, clamped like `QBri`.
std::int32_t QSat(const VisualMaps& visual, int x, int y);

/// |d| when |d| >= t, otherwise 0. Branch-free so that loops over cells vectorise.
inline std::int32_t Contrast(std::int32_t d, std::int32_t t) {
    const std::int32_t a = d < 0 ? -d : d;
    return a >= t ? a : 0;
}

} // namespace tilvane::detect
