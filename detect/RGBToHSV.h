#pragma once

#include <cstdint>

namespace tilvane::detect {

/// Hue, saturation and value of one pixel.
struct THSV {
    double hue = 0;        ///< degrees scaled so that 360 degrees = 255; grey gives 212.5
    double saturation = 0; ///< percent, 0..100
    double value = 0;      ///< percent, 0..100 (computed, used by no map)
};

/// Converts a pixel to hue, saturation and value. Computed in long double and rounded to
/// double at the end, so that 120 and 240 degrees give exactly 85 and 170. A grey pixel has
/// no hue and is given 300 degrees (212.5 scaled).
THSV RGBToHSV(std::uint8_t R, std::uint8_t G, std::uint8_t B);

/// The map values of one pixel: Trunc of the hue and of the saturation of `RGBToHSV`.
struct THueSat {
    std::uint8_t hue; ///< 0..254
    std::uint8_t sat; ///< 0..100
};

/// Same integers as truncating `RGBToHSV`, found mostly in integer arithmetic: a quotient
/// that is not whole lies at least 1/510 from the next integer, far beyond any rounding of
/// the floating path, so only whole quotients need `RGBToHSV` itself.
THueSat HueSatCell(std::uint8_t R, std::uint8_t G, std::uint8_t B);

} // namespace tilvane::detect
