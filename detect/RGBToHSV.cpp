#include "detect/RGBToHSV.h"

#include <algorithm>

namespace tilvane::detect {

namespace {
// The long double nearest 255 / 360.
constexpr long double kHueScale = 0.70833333333333333L;
} // namespace

THSV RGBToHSV(std::uint8_t R, std::uint8_t G, std::uint8_t B) {
    const long double r = R, g = G, b = B;
    const long double mx = std::max({r, g, b});
    const long double mn = std::min({r, g, b});
    const long double d = mx - mn;

    const long double s255 = mx != 0 ? 255 * d / mx : 0;
    long double f;
    if (s255 == 0)
        f = -1;
    else if (r == mx)
        f = (g - b) / d;
    else if (g == mx)
        f = (b - r) / d + 2;
    else
        f = (r - g) / d + 4;
    long double h = 60 * f;
    if (h < 0)
        h = h + 360;

    THSV out;
    out.hue = static_cast<double>(h * kHueScale);
    out.saturation = static_cast<double>(s255 * 100 / 255);
    out.value = static_cast<double>(mx * 100 / 255);
    return out;
}

THueSat HueSatCell(std::uint8_t R, std::uint8_t G, std::uint8_t B) {
    const int mx = std::max({R, G, B});
    const int mn = std::min({R, G, B});
    const int d = mx - mn;
    if (d == 0)
        return THueSat{212, 0}; // grey: 300 degrees, 212.5 scaled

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

    THueSat out;
    const bool hueWhole = hueNum % hueDen == 0;
    const bool satWhole = satNum % mx == 0;
    if (hueWhole || satWhole) {
        const THSV exact = RGBToHSV(R, G, B);
        out.hue = static_cast<std::uint8_t>(exact.hue);
        out.sat = static_cast<std::uint8_t>(exact.saturation);
        if (!hueWhole)
            out.hue = static_cast<std::uint8_t>(hueNum / hueDen);
        if (!satWhole)
            out.sat = static_cast<std::uint8_t>(satNum / mx);
        return out;
    }
    out.hue = static_cast<std::uint8_t>(hueNum / hueDen);
    out.sat = static_cast<std::uint8_t>(satNum / mx);
    return out;
}

} // namespace tilvane::detect
