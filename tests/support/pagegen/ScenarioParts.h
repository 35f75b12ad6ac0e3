#pragma once

// Building blocks of the scenario pages: tiles of items, placing them on a page turned or
// upright, light, paper grain and the finishing noise. Shared by the page kinds in
// ScenarioPages.cpp and HardScenarios.cpp.

#include "detect/Bitmap24.h"
#include "tests/support/pagegen/ScenarioPages.h"
#include "tests/support/pagegen/StampPainter.h"

#include <functional>
#include <vector>

namespace tilvane::pagegen {

/// Drawn into tiles where nothing is: the page shows through (never a stamp colour, whose
/// green is at least 40).
inline constexpr detect::RGB32 kKey{255, 0, 255};

inline bool IsKey(detect::RGB32 c) {
    return c == kKey;
}

struct PageSetup {
    int dpi;
    double mm; ///< page pixels per millimetre
    detect::Bitmap24 bitmap;
};

PageSetup NewA4(int dpi, detect::RGB32 background);

double Uniform(Random& rnd, double lo, double hi);

/// An upright item drawn into a tile of its own size; kKey marks holes and surroundings.
struct Tile {
    detect::Bitmap24 bitmap;
};

Tile StampTile(int w, int h, StampStyle style, Random& rnd);

/// Draws `tile` turned by `angle` degrees (clockwise on the screen) about (cx, cy); pixels of
/// kKey leave the page as it is.
void Place(detect::Bitmap24& page, const Tile& tile, double cx, double cy, double angle);

/// Places `tile` and records it as a true item.
void PlaceItem(PageSetup& page, std::vector<TrueItem>& items, const Tile& tile, double cx,
               double cy, double angle);

/// Tiles laid out in a grid of `columns` over the box [x0, x1) x [y0, y1) (page pixels), each
/// centred in its cell with some play, turned by its angle.
void GridLayout(PageSetup& page, std::vector<TrueItem>& items, const std::vector<Tile>& tiles,
                const std::vector<double>& angles, int columns, double x0, double y0, double x1,
                double y1, Random& rnd);

/// A multiplicative change of every pixel by factor(x, y).
void Light(detect::Bitmap24& page, const std::function<double(int, int)>& factor);

/// Smooth value noise: a random lattice every `cell` pixels, interpolated.
class ValueNoise {
  public:
    ValueNoise(int width, int height, double cell, Random& rnd)
        : cell_(cell), nx_(static_cast<int>(width / cell) + 2),
          ny_(static_cast<int>(height / cell) + 2) {
        values_.resize(static_cast<std::size_t>(nx_ * ny_));
        for (double& v : values_)
            v = rnd.unit() * 2 - 1;
    }
    double at(int x, int y) const {
        const double fx = x / cell_, fy = y / cell_;
        const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        const double tx = fx - ix, ty = fy - iy;
        auto v = [&](int i, int j) { return values_[static_cast<std::size_t>(j * nx_ + i)]; };
        return (v(ix, iy) * (1 - tx) + v(ix + 1, iy) * tx) * (1 - ty) +
               (v(ix, iy + 1) * (1 - tx) + v(ix + 1, iy + 1) * tx) * ty;
    }

  private:
    double cell_;
    int nx_, ny_;
    std::vector<double> values_;
};

/// Paper grain: smooth blotches of +-amount plus finer fibres of a third of that.
void Texture(detect::Bitmap24& page, double mm, int amount, Random& rnd);

/// `n` stamps of random sizes between minMm and maxMm on each side.
std::vector<Tile> Stamps(int n, double minMm, double maxMm, const PageSetup& page, StampStyle style,
                         Random& rnd);

StampStyle StyleFor(const PageSetup& page, detect::RGB32 background);

/// Scanner noise over the finished page.
ScenarioPage Finish(PageSetup& page, std::vector<TrueItem> items, Random& rnd);

/// A clear stockbook strip over the rows [top, bottom).
struct Strip {
    int top, bottom;
};

/// The film of clear strips: a haze that varies along the strip and dims what lies under it,
/// a bright reflection along its upper edge and a faint one along its lower edge.
void DrawStripFilm(detect::Bitmap24& page, const std::vector<Strip>& strips, const ValueNoise& haze,
                   double mm);

} // namespace tilvane::pagegen
