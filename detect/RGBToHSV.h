#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace tilvane::detect {

/// Hue, saturation and value of one pixel.
struct HSV {
    double hue = 0;        ///< degrees scaled so that 360 degrees = 255; grey gives 212.5
    double saturation = 0; ///< percent, 0..100
    double value = 0;      ///< percent, 0..100 (computed, used by no map)
};

/// Converts a pixel to hue, saturation and value. Computed in long double and rounded to
/// double at the end, so that 120 and 240 degrees give exactly 85 and 170. A grey pixel has
/// no hue and is given 300 degrees (212.5 scaled).
HSV RGBToHSV(std::uint8_t R, std::uint8_t G, std::uint8_t B);

/// The map values of one pixel: Trunc of the hue and of the saturation of `RGBToHSV`.
struct HueSat {
    std::uint8_t hue; ///< 0..254
    std::uint8_t sat; ///< 0..100
};

namespace hsv_detail {

/// floor(2^32 / n) + 1 for n = 1..510. For a numerator below 2^17 and a divisor up to 510,
/// (numerator * entry) >> 32 is exactly the integer quotient: the entry exceeds 2^32 / n by
/// at most n / 2^32 per unit, so the error stays below 130050 * 510 / 2^32 < 1.
inline constexpr std::array<std::uint64_t, 511> kReciprocal = [] {
    std::array<std::uint64_t, 511> r{};
    for (std::uint64_t n = 1; n < r.size(); ++n)
        r[n] = (std::uint64_t{1} << 32) / n + 1;
    return r;
}();

/// `HueSatCell` of a colour whose hue or saturation quotient is whole.
HueSat hueSatWhole(int n, int k, int d, bool hueWhole, bool satWhole, int hue, int sat);

} // namespace hsv_detail

/// Same integers as truncating `RGBToHSV`, found in integer arithmetic: a quotient that is
/// not whole lies at least 1/510 from the next integer, far beyond any rounding of the
/// floating path. A whole quotient may land a hair below in the floating path; those few
/// colours take their values from small tables of the floating results.
inline HueSat HueSatCell(std::uint8_t R, std::uint8_t G, std::uint8_t B) {
    const int mx = std::max({R, G, B});
    const int mn = std::min({R, G, B});
    const int d = mx - mn;
    if (d == 0)
        return HueSat{212, 0}; // grey: 300 degrees, 212.5 scaled

    // Scaled hue = 85 * (n + k * d) / (2 * d) (+ 255 when the angle wrapped below 0).
    int n, k;
    if (R == mx) {
        n = G - B;
        k = 0;
    } else if (G == mx) {
        n = B - R;
        k = 2;
    } else {
        n = R - G;
        k = 4;
    }
    int hueNum = 85 * (n + k * d);
    if (hueNum < 0)
        hueNum += 510 * d;
    const int hueDen = 2 * d;
    const int satNum = 100 * d;
    const auto hue = static_cast<int>((static_cast<std::uint64_t>(hueNum) *
                                       hsv_detail::kReciprocal[static_cast<std::size_t>(hueDen)]) >>
                                      32);
    const auto sat = static_cast<int>((static_cast<std::uint64_t>(satNum) *
                                       hsv_detail::kReciprocal[static_cast<std::size_t>(mx)]) >>
                                      32);
    const bool hueWhole = hue * hueDen == hueNum;
    const bool satWhole = sat * mx == satNum;
    if (hueWhole || satWhole)
        return hsv_detail::hueSatWhole(n, k, d, hueWhole, satWhole, hue, sat);
    return HueSat{static_cast<std::uint8_t>(hue), static_cast<std::uint8_t>(sat)};
}

/// For n pixels given as channel planes: bri = (R + G + B) div 3 and the hue and saturation
/// of `HueSatCell`, the same integers (each fits a byte), several pixels at a time. `scratch` holds
/// n bytes of working space. Used by the map builder on one grid column at a time.
void GreyHueSatCells(const std::uint8_t* R, const std::uint8_t* G, const std::uint8_t* B, int n,
                     std::uint8_t* bri, std::uint8_t* hue, std::uint8_t* sat,
                     std::uint8_t* scratch);

} // namespace tilvane::detect
