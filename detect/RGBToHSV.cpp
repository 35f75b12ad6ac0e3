#include "detect/RGBToHSV.h"

#include "detect/CellLoopClones.h"

#include <algorithm>

namespace tilvane::detect {

namespace {
// The long double nearest 255 / 360.
constexpr long double kHueScale = 0.70833333333333333L;
} // namespace

HSV RGBToHSV(std::uint8_t R, std::uint8_t G, std::uint8_t B) {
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

    HSV out;
    out.hue = static_cast<double>(h * kHueScale);
    out.saturation = static_cast<double>(s255 * 100 / 255);
    out.value = static_cast<double>(mx * 100 / 255);
    return out;
}

namespace hsv_detail {

namespace {

/// The floating results of the colours with a whole quotient. The floating hue is a
/// function of the branch k and of the ratio n / d alone (the long double quotient of two
/// integers is their ratio correctly rounded), and a whole scaled hue fixes that ratio to
/// a multiple of 1/85; so one colour with d = 85 stands for every colour of its class.
/// Likewise the saturation depends on d / mx alone, which a whole percentage fixes to a
/// multiple of 1/100, stood for by mx = 100.
struct WholeTables {
    std::array<std::array<std::uint8_t, 171>, 3> hue{}; ///< [k / 2][n * 85 / d + 85]
    std::array<std::uint8_t, 101> sat{};                ///< [100 * d / mx]

    WholeTables() {
        for (int kk = 0; kk < 3; ++kk)
            for (int n = -85; n <= 85; ++n) {
                // The largest channel at 255, the smallest at 170, n between the other two.
                const auto hi = static_cast<std::uint8_t>(170 + std::max(n, 0));
                const auto lo = static_cast<std::uint8_t>(170 + std::max(-n, 0));
                HSV e{};
                if (kk == 0)
                    e = RGBToHSV(255, hi, lo);
                else if (kk == 1)
                    e = RGBToHSV(lo, 255, hi);
                else
                    e = RGBToHSV(hi, lo, 255);
                hue[static_cast<std::size_t>(kk)][static_cast<std::size_t>(n + 85)] =
                    static_cast<std::uint8_t>(e.hue);
            }
        for (int q = 0; q <= 100; ++q) {
            const auto other = static_cast<std::uint8_t>(100 - q);
            sat[static_cast<std::size_t>(q)] =
                static_cast<std::uint8_t>(RGBToHSV(100, other, other).saturation);
        }
    }
};

const WholeTables& wholeTables() {
    static const WholeTables tables;
    return tables;
}

} // namespace

HueSat hueSatWhole(int n, int k, int d, bool hueWhole, bool satWhole, int hue, int sat) {
    const WholeTables& t = wholeTables();
    HueSat out{static_cast<std::uint8_t>(hue), static_cast<std::uint8_t>(sat)};
    if (hueWhole)
        out.hue = t.hue[static_cast<std::size_t>(k / 2)][static_cast<std::size_t>(n * 85 / d + 85)];
    if (satWhole)
        out.sat = t.sat[static_cast<std::size_t>(sat)];
    return out;
}

} // namespace hsv_detail

namespace {

/// Grey level, hue and saturation of n pixels given as channel planes, as `HueSatCell`
/// computes them, in a loop without branches that vectorises (the channel choice and the
/// grey case are folded into arithmetic). The quotients are taken in single precision:
/// numerators stay below 2^17 and divisors at most 510, so a quotient that is not whole
/// lies at least 1/510 below the next integer while the rounding error stays below
/// 255 * 2^-24, and truncation gives the integer quotient; a whole quotient is exact.
/// Cells whose hue or saturation quotient is whole get `whole` = 1 and must be taken from
/// `HueSatCell`, which gives those few the values of the floating conversion.
TILVANE_CELL_LOOP_CLONES
void convertCells(const std::uint8_t* __restrict R, const std::uint8_t* __restrict G,
                  const std::uint8_t* __restrict B, int n, std::uint8_t* __restrict bri,
                  std::uint8_t* __restrict hue, std::uint8_t* __restrict sat,
                  std::uint8_t* __restrict whole) {
    for (int i = 0; i < n; ++i) {
        const int r = R[i], g = G[i], b = B[i];
        const int mx = std::max(r, std::max(g, b));
        const int mn = std::min(r, std::min(g, b));
        const int d = mx - mn;
        // Red, then green, then blue wins a tie for the largest channel.
        const int rMax = r == mx;
        const int gMax = (1 - rMax) & (g == mx);
        const int bMax = 1 - rMax - gMax;
        const int num = rMax * (g - b) + gMax * (b - r) + bMax * (r - g);
        const int k = 2 * gMax + 4 * bMax;
        int hueNum = 85 * (num + k * d); // scaled hue = hueNum / (2 d)
        hueNum += (hueNum < 0) * (510 * d);
        const int grey = d == 0; // then hueNum = 0, and the hue is 212 (300 degrees)
        const int hueDen = 2 * d + grey;
        const int satDen = mx + (mx == 0);
        const int satNum = 100 * d;
        const int hq = static_cast<int>(static_cast<float>(hueNum) / static_cast<float>(hueDen));
        const int sq = static_cast<int>(static_cast<float>(satNum) / static_cast<float>(satDen));
        bri[i] = static_cast<std::uint8_t>((r + g + b) / 3);
        hue[i] = static_cast<std::uint8_t>(hq + grey * 212);
        sat[i] = static_cast<std::uint8_t>(sq);
        whole[i] = static_cast<std::uint8_t>((1 - grey) &
                                             ((hq * hueDen == hueNum) | (sq * satDen == satNum)));
    }
}

} // namespace

void GreyHueSatCells(const std::uint8_t* R, const std::uint8_t* G, const std::uint8_t* B, int n,
                     std::uint8_t* bri, std::uint8_t* hue, std::uint8_t* sat,
                     std::uint8_t* scratch) {
    convertCells(R, G, B, n, bri, hue, sat, scratch);
    for (int i = 0; i < n; ++i)
        if (scratch[i]) {
            const HueSat hs = HueSatCell(R[i], G[i], B[i]);
            hue[i] = hs.hue;
            sat[i] = hs.sat;
        }
}

} // namespace tilvane::detect
