/*
 * Builds scenario pages from parts. NewA4 makes a blank page. StampTile and Stamps draw upright
 * stamps into tiles whose empty pixels are kKey. Place and PlaceItem copy tiles onto the page,
 * turned about a centre, and record each one as a TrueItem, while GridLayout spreads a set of
 * tiles over a box. Light, Texture and DrawStripFilm change page pixels in place, and Finish adds
 * noise and moves the bitmap out into a ScenarioPage. One Random is passed through every call, so
 * the same seed and the same order of calls give the same page.
 */
#include "tests/support/pagegen/ScenarioParts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tilvane::pagegen {

using detect::Bitmap24;
using detect::RGB32;

PageSetup NewA4(int dpi, RGB32 background) {
    // The clamp comes before mm is derived. At 300 dpi, mm is about 11.81 and the page is 2480 x
    // 3508 pixels.
    dpi = std::clamp(dpi, 100, 600);
    PageSetup p{dpi, dpi / 25.4, Bitmap24()};
    p.bitmap = Bitmap24(static_cast<int>(std::lround(210 / 25.4 * dpi)),
                        static_cast<int>(std::lround(297 / 25.4 * dpi)), background);
    return p;
}

double Uniform(Random& rnd, double lo, double hi) {
    return lo + (hi - lo) * rnd.unit();
}

Tile StampTile(int w, int h, StampStyle style, Random& rnd) {
    // The tile starts as all kKey, so whatever DrawStamp leaves unpainted lets the page show
    // through once placed.
    Tile t{Bitmap24(w, h, kKey)};
    // Holes become kKey, so perforation bites show the page under the stamp instead of a painted
    // colour, whatever holes colour the caller passed.
    style.holes = kKey;
    DrawStamp(t.bitmap, TrueStamp{0, 0, w, h}, style, rnd);
    return t;
}

/// Draws `tile` turned by `angle` degrees (clockwise on the screen) about (cx, cy); pixels of
/// kKey leave the page as it is.
void Place(Bitmap24& page, const Tile& tile, double cx, double cy, double angle) {
    const double a = angle * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    const double w = tile.bitmap.width(), h = tile.bitmap.height();
    // Half extents of the turned tile's bounding box plus 2 px of slack. A 100 x 60 tile at 90
    // degrees gives rx 32 and ry 52.
    const double rx = (std::fabs(c) * w + std::fabs(s) * h) / 2 + 2;
    const double ry = (std::fabs(s) * w + std::fabs(c) * h) / 2 + 2;
    const int x0 = std::max(0, static_cast<int>(cx - rx)),
              x1 = std::min(page.width(), static_cast<int>(cx + rx) + 1);
    const int y0 = std::max(0, static_cast<int>(cy - ry)),
              y1 = std::min(page.height(), static_cast<int>(cy + ry) + 1);
    for (int y = y0; y < y1; ++y) {
        RGB32* row = page.row(y);
        for (int x = x0; x < x1; ++x) {
            // Each page pixel centre is turned back into tile coordinates and sampled by
            // truncation, so every covered page pixel gets exactly one tile pixel.
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double u = c * dx + s * dy + w / 2, v = -s * dx + c * dy + h / 2;
            if (u < 0 || v < 0 || u >= w || v >= h)
                continue;
            const RGB32 p = tile.bitmap.pixel(static_cast<int>(u), static_cast<int>(v));
            if (!IsKey(p))
                row[x] = p;
        }
    }
}

/// Places `tile` and records it as a true item.
void PlaceItem(PageSetup& page, std::vector<TrueItem>& items, const Tile& tile, double cx,
               double cy, double angle) {
    Place(page.bitmap, tile, cx, cy, angle);
    // The item is the whole tile, teeth included, with the exact centre and angle that Place used.
    items.push_back(TrueItem{cx, cy, static_cast<double>(tile.bitmap.width()),
                             static_cast<double>(tile.bitmap.height()), angle});
}

/// Tiles laid out in a grid of `columns` over the box [x0, x1) x [y0, y1) (page pixels), each
/// centred in its cell with some play, turned by its angle.
void GridLayout(PageSetup& page, std::vector<TrueItem>& items, const std::vector<Tile>& tiles,
                const std::vector<double>& angles, int columns, double x0, double y0, double x1,
                double y1, Random& rnd) {
    const int n = static_cast<int>(tiles.size());
    // Rows by ceiling division: 7 tiles in 3 columns make 3 rows. Columns must be positive.
    const int rows = (n + columns - 1) / columns;
    const double cw = (x1 - x0) / columns, ch = (y1 - y0) / rows;
    for (int i = 0; i < n; ++i) {
        const double a = angles[static_cast<std::size_t>(i)] * std::numbers::pi / 180;
        const double w = tiles[static_cast<std::size_t>(i)].bitmap.width();
        const double h = tiles[static_cast<std::size_t>(i)].bitmap.height();
        // Bounding box of the turned tile, used to measure the room left in its cell.
        const double bw = std::fabs(std::cos(a)) * w + std::fabs(std::sin(a)) * h;
        const double bh = std::fabs(std::sin(a)) * w + std::fabs(std::cos(a)) * h;
        // Play is 35% of the spare room, and 0 when the item fills its cell. The spare room on
        // each side is half of it, so every shifted item keeps at least 15% of the spare room
        // clear of its cell edge.
        const double playX = std::max(0.0, (cw - bw) * 0.35),
                     playY = std::max(0.0, (ch - bh) * 0.35);
        // Upright items sit on whole pixels, as a scanner sees a straight stamp.
        double cx = x0 + (i % columns + 0.5) * cw + Uniform(rnd, -playX, playX);
        double cy = y0 + (i / columns + 0.5) * ch + Uniform(rnd, -playY, playY);
        if (angles[static_cast<std::size_t>(i)] == 0) {
            // The left and top edges snap to whole pixels: w = 101 and cx = 200.3 give
            // floor(149.8) = 149 and cx = 199.5. The snap applies only to an angle of exactly 0.
            cx = std::floor(cx - w / 2) + w / 2;
            cy = std::floor(cy - h / 2) + h / 2;
        }
        PlaceItem(page, items, tiles[static_cast<std::size_t>(i)], cx, cy,
                  angles[static_cast<std::size_t>(i)]);
    }
}

/// A multiplicative change of every pixel by factor(x, y).
void Light(Bitmap24& page, const std::function<double(int, int)>& factor) {
    for (int y = 0; y < page.height(); ++y) {
        RGB32* row = page.row(y);
        for (int x = 0; x < page.width(); ++x) {
            // The factor is evaluated once per pixel and applied to all three channels. Factors
            // above 1 brighten and clip at 255, and the results are truncated toward zero.
            const double f = factor(x, y);
            row[x] = RGB32{ClampByte(static_cast<int>(row[x].B * f)),
                           ClampByte(static_cast<int>(row[x].G * f)),
                           ClampByte(static_cast<int>(row[x].R * f))};
        }
    }
}

/// Paper grain: smooth blotches of +-amount plus finer fibres of a third of that.
void Texture(Bitmap24& page, double mm, int amount, Random& rnd) {
    const ValueNoise coarse(page.width(), page.height(), 1.2 * mm, rnd);
    // Coarse blotches have a cell of 1.2 mm. Fibres have a cell of 0.3 mm but never less than 2
    // px, so noise at low dpi does not turn into single-pixel speckle.
    const ValueNoise fine(page.width(), page.height(), std::max(2.0, 0.3 * mm), rnd);
    for (int y = 0; y < page.height(); ++y) {
        RGB32* row = page.row(y);
        for (int x = 0; x < page.width(); ++x) {
            // ValueNoise stays within [-1, 1], so d stays within about 4/3 of amount. The same d
            // goes to every channel, which changes brightness but not hue.
            const int d = static_cast<int>(amount * coarse.at(x, y) + amount / 3.0 * fine.at(x, y));
            row[x] =
                RGB32{ClampByte(row[x].B + d), ClampByte(row[x].G + d), ClampByte(row[x].R + d)};
        }
    }
}

std::vector<Tile> Stamps(int n, double minMm, double maxMm, const PageSetup& page, StampStyle style,
                         Random& rnd) {
    std::vector<Tile> tiles;
    for (int i = 0; i < n; ++i) {
        // Width and height are drawn independently, so tiles come out landscape or portrait, and
        // their pixel sizes are truncated.
        const double w = Uniform(rnd, minMm, maxMm), h = Uniform(rnd, minMm, maxMm);
        tiles.push_back(
            StampTile(static_cast<int>(w * page.mm), static_cast<int>(h * page.mm), style, rnd));
    }
    return tiles;
}

StampStyle StyleFor(const PageSetup& page, RGB32 background) {
    // Positional fields: dpi, perforations on, holes of the background, full print strength, and a
    // random paper.
    return StampStyle{static_cast<double>(page.dpi), true, background, 1.0};
}

ScenarioPage Finish(PageSetup& page, std::vector<TrueItem> items, Random& rnd) {
    // Each channel moves by at most 2 before the bitmap is handed over.
    AddNoise(page.bitmap, 2, rnd);
    // The bitmap is moved out, so the PageSetup holds no usable page afterwards.
    return ScenarioPage{std::move(page.bitmap), std::move(items)};
}

void DrawStripFilm(Bitmap24& page, const std::vector<Strip>& strips, const ValueNoise& haze,
                   double mm) {
    const int width = page.width();
    for (const Strip& strip : strips) {
        for (int y = strip.top; y < strip.bottom; ++y) {
            RGB32* row = page.row(y);
            for (int x = 0; x < width; ++x) {
                // Haze runs from 14 to 38 along and across the strip.
                const double h = 26 + 12 * haze.at(x, y);
                // What lies under the film keeps 86% of its value plus the haze, with slightly
                // more blue and green, giving a cool tint.
                row[x] = RGB32{ClampByte(static_cast<int>(row[x].B * 0.86 + h + 4)),
                               ClampByte(static_cast<int>(row[x].G * 0.86 + h + 2)),
                               ClampByte(static_cast<int>(row[x].R * 0.86 + h))};
            }
        }
        // The reflections are painted after the film and overwrite it. At 300 dpi the bright edge
        // is 3 rows and the faint edge 2 rows.
        const int bright = std::max(1, static_cast<int>(0.3 * mm));
        for (int y = strip.top; y < strip.top + bright; ++y)
            std::fill(page.row(y), page.row(y) + width, RGB32{185, 185, 180});
        const int faint = std::max(1, static_cast<int>(0.2 * mm));
        for (int y = strip.bottom - faint; y < strip.bottom; ++y)
            std::fill(page.row(y), page.row(y) + width, RGB32{80, 80, 78});
    }
}

} // namespace tilvane::pagegen
