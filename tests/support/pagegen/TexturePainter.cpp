#include "tests/support/pagegen/TexturePainter.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace tilvane::pagegen {

using detect::Bitmap24;
using detect::RGB32;

namespace {

/// Distance of (x, y) to the nearest wall of a honeycomb of cells `cell` pixels across, as a
/// share of the half cell (0 on a wall, 1 at a centre).
double HoneycombDepth(double x, double y, double cell) {
    // Hexagon centres lie on two interleaved rectangular lattices; the nearest two centres
    // are among the four corners around (x, y) of each.
    const double w = cell, h = cell * std::sqrt(3.0);
    double a = 1e300, b = 1e300; // squared distances of the nearest and second nearest
    for (const double offset : {0.0, 0.5}) {
        const double gx = std::floor(x / w - offset), gy = std::floor(y / h - offset);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                const double dx = x - (gx + i + offset) * w, dy = y - (gy + j + offset) * h;
                const double d = dx * dx + dy * dy;
                if (d < a)
                    b = a, a = d;
                else if (d < b)
                    b = d;
            }
    }
    // On a wall the two nearest centres are equally far.
    return std::min(1.0, (std::sqrt(b) - std::sqrt(a)) / (cell * 0.5));
}

double Linen(double x, double y, double pitch, double wobbleX, double wobbleY) {
    const double tau = 2 * std::numbers::pi;
    const double warp = std::sin(tau * (x + wobbleX) / pitch);
    const double weft = std::sin(tau * (y + wobbleY) / pitch);
    return 0.5 * (warp * std::fabs(warp) + weft * std::fabs(weft));
}

/// A relief of diamonds: each diamond a low pyramid whose four faces catch the light from
/// the upper left differently.
double Embossed(double x, double y, double cell) {
    const double u = (x + y) / cell, v = (x - y) / cell;
    const double fu = u - std::floor(u) - 0.5, fv = v - std::floor(v) - 0.5;
    // Slope of the height -(|fu| + |fv|) in page directions, up to a scale.
    const double su = fu > 0 ? -1 : 1, sv = fv > 0 ? -1 : 1;
    const double dx = su + sv, dy = su - sv;
    // Faces sloping down towards the light, (-1, -0.4), are lit.
    return (dx * 1.0 + dy * 0.4) / 2.8;
}

} // namespace

void PaintLeafTexture(Bitmap24& leaf, LeafTexture texture, double mm, int amount, Random& rnd) {
    const double cell = mm * (0.9 + 0.5 * rnd.unit());
    const double pitch = std::max(2.5, mm * (0.35 + 0.2 * rnd.unit()));
    // Threads are never perfectly straight: each row and column is shifted a little.
    std::vector<double> wobbleX(static_cast<std::size_t>(leaf.height())),
        wobbleY(static_cast<std::size_t>(leaf.width()));
    double drift = 0;
    for (double& w : wobbleX)
        w = drift = 0.97 * drift + (rnd.unit() - 0.5) * 0.4 * pitch;
    drift = 0;
    for (double& w : wobbleY)
        w = drift = 0.97 * drift + (rnd.unit() - 0.5) * 0.4 * pitch;
    for (int y = 0; y < leaf.height(); ++y) {
        RGB32* row = leaf.row(y);
        for (int x = 0; x < leaf.width(); ++x) {
            double shade = 0;
            switch (texture) {
            case LeafTexture::Honeycomb:
                shade = HoneycombDepth(x, y, cell) < 0.18 ? -1.0 : 0.25;
                break;
            case LeafTexture::Linen:
                shade = Linen(x, y, pitch, wobbleX[static_cast<std::size_t>(y)],
                              wobbleY[static_cast<std::size_t>(x)]);
                break;
            case LeafTexture::Embossed:
                shade = Embossed(x, y, cell * 2);
                break;
            }
            const int d = static_cast<int>(std::lround(shade * amount));
            row[x] =
                RGB32{ClampByte(row[x].B + d), ClampByte(row[x].G + d), ClampByte(row[x].R + d)};
        }
    }
}

} // namespace tilvane::pagegen
