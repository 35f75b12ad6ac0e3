/*
 * Builds the synthetic A4 test pages for each Scenario together with the true rectangles of the
 * items on them. GenerateScenarioPage seeds one Random from the seed and scenario, then hands it
 * to a page builder. Each builder sets up a page, draws item tiles (single stamps, joined blocks,
 * souvenir sheets, handwritten slips), lays them out in a grid, in rows or in stockbook strips,
 * and passes the page and item list to Finish. PlaceItem and GridLayout receive the item list,
 * while Place, used for the slips, does not, so slips stay out of it. All draws come from the one
 * generator in a fixed order.
 */
#include "tests/support/pagegen/ScenarioPages.h"

#include "tests/support/pagegen/HardScenarios.h"
#include "tests/support/pagegen/ScenarioParts.h"
#include "tests/support/pagegen/StampPainter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace tilvane::pagegen {

using detect::Bitmap24;
using detect::RGB32;

namespace {

/// Perforation holes of one line from (x0, y0) to (x1, y1), one pitch apart.
void PunchLine(Canvas& c, double x0, double y0, double x1, double y1, double mm) {
    // Same hole size and pitch as the edge perforations of single tiles, so blocks and singles
    // match.
    const double radius = std::max(1.5, 0.55 * mm), pitch = std::max(4.0, 2.0 * mm);
    const double length = std::hypot(x1 - x0, y1 - y0);
    for (double d = pitch / 2; d < length; d += pitch) {
        const double t = d / length;
        c.ellipse(x0 + t * (x1 - x0), y0 + t * (y1 - y0), radius, radius, kKey);
    }
}

/// Unseparated stamps: one sheet of paper, each stamp printed without teeth, then one line of
/// holes along every edge and between the stamps.
Tile BlockTile(int columns, int rows, int sw, int sh, StampStyle style, Random& rnd) {
    // Starting from kKey means that whatever the holes cut away shows the page.
    Tile t{Bitmap24(columns * sw, rows * sh, kKey)};
    style.perforations = false;
    style.ownPaper = true;
    // Near-white paper with a small random tint per block, shared by all its stamps.
    style.paper = RGB32{ClampByte(236 + rnd.range(-6, 4)), ClampByte(246 + rnd.range(-4, 4)),
                        ClampByte(250 + rnd.range(-3, 3))};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            DrawStamp(t.bitmap, TrueStamp{c * sw, r * sh, sw, sh}, style, rnd);
    Canvas canvas{t.bitmap, 0, 0, columns * sw, rows * sh};
    const double mm = style.dpi / 25.4;
    // The lines run over the outer edges as well, where holes centred on the edge leave
    // half-teeth. A 2 x 3 block gets three vertical and four horizontal lines.
    for (int c = 0; c <= columns; ++c)
        PunchLine(canvas, c * sw, 0, c * sw, rows * sh, mm);
    for (int r = 0; r <= rows; ++r)
        PunchLine(canvas, 0, r * sh, columns * sw, r * sh, mm);
    return t;
}

/// A souvenir sheet: straight-cut paper with a printed border and lettering around one to
/// four perforated stamps (their holes go through the sheet).
Tile SheetTile(int w, int h, StampStyle style, Random& rnd) {
    Tile t{Bitmap24(w, h,
                    RGB32{static_cast<std::uint8_t>(225 + rnd.range(0, 15)),
                          static_cast<std::uint8_t>(238 + rnd.range(0, 10)), 246})};
    const double mm = style.dpi / 25.4;
    Canvas canvas{t.bitmap, 0, 0, w, h};
    const RGB32 ink = style.printed(ColourOfHue(rnd.unit() * 360, 0.5));
    // The frame is at least 1 px thick, set 3 mm in from the cut edge.
    const int line = std::max(1, static_cast<int>(0.6 * mm)), inset = static_cast<int>(3 * mm);
    canvas.rect(inset, inset, w - inset, inset + line, ink);
    canvas.rect(inset, h - inset - line, w - inset, h - inset, ink);
    canvas.rect(inset, inset, inset + line, h - inset, ink);
    canvas.rect(w - inset - line, inset, w - inset, h - inset, ink);
    // Lettering along the bottom margin.
    const int glyph = static_cast<int>(2.5 * mm);
    // Letter boxes 2.5 mm wide with half a glyph between them; some are randomly left out, so the
    // lettering reads as words.
    for (int x = static_cast<int>(8 * mm); x + glyph < w - 8 * mm; x += glyph + glyph / 2)
        if (rnd.range(0, 4) != 0)
            canvas.rect(x, h - inset - line - glyph - static_cast<int>(2 * mm), x + glyph,
                        h - inset - line - static_cast<int>(2 * mm), ink);
    const int count = rnd.range(1, 4);
    const int areaW = w - static_cast<int>(16 * mm), areaH = h - static_cast<int>(22 * mm);
    // Each stamp's share of the width loses the 3 mm gap and is capped at 32 mm. y0 leaves 7 mm at
    // the top and centres the stamps within the area.
    const int sw = std::min(areaW / count - static_cast<int>(3 * mm), static_cast<int>(32 * mm));
    const int sh = std::min(areaH, static_cast<int>(sw * Uniform(rnd, 1.1, 1.35)));
    const int x0 = (w - count * sw - (count - 1) * static_cast<int>(3 * mm)) / 2;
    const int y0 = static_cast<int>(7 * mm) + (areaH - sh) / 2;
    StampStyle inner = style;
    inner.holes = kKey;
    for (int i = 0; i < count; ++i)
        DrawStamp(t.bitmap, TrueStamp{x0 + i * (sw + static_cast<int>(3 * mm)), y0, sw, sh}, inner,
                  rnd);
    return t;
}

/// A paper slip with two or three lines of handwriting: not a stamp.
Tile SlipTile(int w, int h, double mm, Random& rnd) {
    Tile t{Bitmap24(w, h, RGB32{236, 244, 248})};
    Canvas canvas{t.bitmap, 0, 0, w, h};
    const RGB32 ink{120, 50, 30};
    const int stroke = std::max(1, static_cast<int>(0.25 * mm));
    const int lines = rnd.range(2, 3);
    for (int l = 0; l < lines; ++l) {
        // Lines are spaced evenly down the slip, at (l + 1) / (lines + 1) of its height, with the
        // baseline set 1.5 mm lower.
        const double baseline = h * (l + 1.0) / (lines + 1) + 1.5 * mm;
        double x = 3 * mm;
        const double end = w - Uniform(rnd, 3, 12) * mm;
        while (x < end) {
            const double letterH = Uniform(rnd, 1.5, 3.2) * mm,
                         letterW = Uniform(rnd, 1.0, 2.0) * mm;
            // A loop of the letter and its upstroke.
            for (double a = 0; a < 2 * std::numbers::pi; a += 0.35)
                canvas.rect(static_cast<int>(x + letterW / 2 * (1 + std::cos(a))),
                            static_cast<int>(baseline - letterH / 2 * (1 + std::sin(a))),
                            static_cast<int>(x + letterW / 2 * (1 + std::cos(a))) + stroke,
                            static_cast<int>(baseline - letterH / 2 * (1 + std::sin(a))) + stroke,
                            ink);
            // Mostly letters are 0.4 mm apart, but when the draw is 0 a 2.5 mm word gap follows.
            x += letterW + (rnd.range(0, 4) == 0 ? 2.5 * mm : 0.4 * mm);
        }
    }
    return t;
}

ScenarioPage PlainPage(RGB32 background, int dpi, int count, double minMm, double maxMm,
                       double maxAngle, double printStrength, Random& rnd) {
    PageSetup page = NewA4(dpi, background);
    StampStyle style = StyleFor(page, background);
    style.printStrength = printStrength;
    std::vector<Tile> tiles = Stamps(count, minMm, maxMm, page, style, rnd);
    std::vector<double> angles;
    for (int i = 0; i < count; ++i)
        angles.push_back(maxAngle > 0 ? Uniform(rnd, -maxAngle, maxAngle) : 0.0);
    const double aspect = 210.0 / 297.0;
    // Columns follow the page's aspect ratio. 12 stamps give round(sqrt(8.48)) = 3, and 35 give
    // round(sqrt(24.7)) = 5.
    const int columns = std::max(1, static_cast<int>(std::lround(std::sqrt(count * aspect))));
    std::vector<TrueItem> items;
    GridLayout(page, items, tiles, angles, columns, 10 * page.mm, 10 * page.mm,
               page.bitmap.width() - 10 * page.mm, page.bitmap.height() - 10 * page.mm, rnd);
    return Finish(page, std::move(items), rnd);
}

ScenarioPage TouchingPage(int dpi, Random& rnd) {
    const RGB32 backgrounds[] = {{200, 232, 245}, {255, 255, 255}, {150, 150, 150}};
    const RGB32 background = backgrounds[rnd.range(0, 2)];
    PageSetup page = NewA4(dpi, background);
    const StampStyle style = StyleFor(page, background);
    std::vector<TrueItem> items;
    const double mm = page.mm;
    // Rows of stamps of different sizes, each touching its neighbour or one or two pixels off.
    int y = static_cast<int>(15 * mm);
    // A new row starts only if a 34 mm row still fits above the 15 mm bottom margin.
    while (y + 34 * mm < page.bitmap.height() - 15 * mm) {
        int x = static_cast<int>(15 * mm);
        int rowHeight = 0;
        for (;;) {
            const int w = static_cast<int>(Uniform(rnd, 20, 30) * mm);
            const int h = static_cast<int>(Uniform(rnd, 24, 32) * mm);
            if (x + w > page.bitmap.width() - 15 * mm)
                break;
            const int dy = static_cast<int>(Uniform(rnd, 0, 2) * mm);
            const Tile tile = StampTile(w, h, style, rnd);
            PlaceItem(page, items, tile, x + w / 2.0, y + dy + h / 2.0, 0);
            rowHeight = std::max(rowHeight, h + dy);
            // Neighbours are 0 to 2 px apart, so many stamps touch. The row grows to its tallest
            // stamp plus its vertical offset.
            x += w + rnd.range(0, 2);
        }
        y += rowHeight + static_cast<int>(8 * mm);
    }
    return Finish(page, std::move(items), rnd);
}

ScenarioPage StockbookPage(int dpi, Random& rnd) {
    const RGB32 black{24, 23, 22};
    PageSetup page = NewA4(dpi, black);
    const double mm = page.mm;
    const StampStyle style = StyleFor(page, black);
    std::vector<TrueItem> items;
    std::vector<Strip> strips;
    const int width = page.bitmap.width();
    for (int s = 0; s < 6; ++s) {
        // Six 36 mm strips start at 22, 67 up to 247 mm; the last ends at 283 mm, within the 297
        // mm page.
        const int top = static_cast<int>((22 + 45 * s) * mm);
        const Strip strip{top, top + static_cast<int>(36 * mm)};
        strips.push_back(strip);
        // Stamps slid into the pocket; in every other strip they stand out above its edge.
        const double lift = s % 2 == 0 ? 0 : 5;
        double x = Uniform(rnd, 8, 14) * mm;
        // Odd strips start with slipPlaced set, so only even strips can get a slip, and at most
        // one each.
        bool slipPlaced = s % 2 == 1;
        while (true) {
            if (!slipPlaced && rnd.range(0, 2) == 0) {
                const int w = static_cast<int>(Uniform(rnd, 35, 45) * mm),
                          h = static_cast<int>(Uniform(rnd, 14, 20) * mm);
                if (x + w > width - 10 * mm)
                    break;
                // Slips go down through Place, not PlaceItem, so they are drawn but are not true
                // items.
                Place(page.bitmap, SlipTile(w, h, mm, rnd), x + w / 2.0,
                      strip.bottom - 3 * mm - h / 2.0, Uniform(rnd, -3, 3));
                x += w + Uniform(rnd, 5, 10) * mm;
                slipPlaced = true;
                continue;
            }
            const int w = static_cast<int>(Uniform(rnd, 20, 30) * mm),
                      h = static_cast<int>(Uniform(rnd, 24, 31) * mm);
            if (x + w > width - 10 * mm)
                break;
            const Tile tile = StampTile(w, h, style, rnd);
            // Flooring makes the tile's top edge, cy - h / 2, a whole pixel; x is floored for the
            // same reason.
            const double cy = std::floor(strip.bottom - (3 + lift) * mm - h / 2.0) + h / 2.0;
            PlaceItem(page, items, tile, std::floor(x) + w / 2.0, cy, 0);
            x += w + Uniform(rnd, 4, 9) * mm;
        }
    }
    const ValueNoise haze(page.bitmap.width(), page.bitmap.height(), 25 * mm, rnd);
    // The film is drawn after the stamps, so its haze lies over them, as a pocket's film would.
    DrawStripFilm(page.bitmap, strips, haze, mm);
    return Finish(page, std::move(items), rnd);
}

ScenarioPage BusyPaperPage(int dpi, Random& rnd) {
    const RGB32 papers[] = {{190, 225, 240}, {215, 200, 185}, {120, 160, 110}, {160, 200, 220}};
    const RGB32 paper = papers[rnd.range(0, 3)];
    PageSetup page = NewA4(dpi, paper);
    const double mm = page.mm;
    Texture(page.bitmap, mm, 9, rnd);
    const StampStyle style = StyleFor(page, paper);
    std::vector<Tile> tiles = Stamps(12, 22, 36, page, style, rnd);
    std::vector<TrueItem> items;
    const int width = page.bitmap.width(), height = page.bitmap.height();
    // The 24 mm left margin keeps stamps clear of the binding shadow added below.
    GridLayout(page, items, tiles, std::vector<double>(tiles.size(), 0.0), 3, 24 * mm, 12 * mm,
               width - 18 * mm, height - 12 * mm, rnd);
    // Uneven lamp light over the whole page and the shadow of the binding along the left edge.
    const double corners[4] = {Uniform(rnd, 0.85, 1.05), Uniform(rnd, 0.85, 1.05),
                               Uniform(rnd, 0.85, 1.05), Uniform(rnd, 0.85, 1.05)};
    Light(page.bitmap, [&](int x, int y) {
        const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
        const double lamp = (corners[0] * (1 - u) + corners[1] * u) * (1 - v) +
                            (corners[2] * (1 - u) + corners[3] * u) * v;
        // Lamp gain is bilinear between four corner values of 0.85 to 1.05. The binding halves
        // brightness at x = 0 and leaves about 0.82 at 6 mm.
        return lamp * (1 - 0.5 * std::exp(-x / (6 * mm)));
    });
    // The scanner lid's edge: a dark bar along the right edge.
    const int bar = static_cast<int>(4 * mm);
    // The bar is filled after lighting, so its dark colour is not scaled.
    for (int y = 0; y < height; ++y)
        std::fill(page.bitmap.row(y) + width - bar, page.bitmap.row(y) + width, RGB32{28, 30, 30});
    return Finish(page, std::move(items), rnd);
}

ScenarioPage MixedItemsPage(int dpi, bool sheets, Random& rnd) {
    const RGB32 backgrounds[] = {{200, 232, 245}, {255, 255, 255}, {60, 110, 40}};
    const RGB32 background = backgrounds[rnd.range(0, 2)];
    PageSetup page = NewA4(dpi, background);
    const double mm = page.mm;
    const StampStyle style = StyleFor(page, background);
    std::vector<Tile> tiles;
    for (int i = 0; i < 2; ++i) {
        if (sheets) {
            tiles.push_back(SheetTile(static_cast<int>(Uniform(rnd, 75, 95) * mm),
                                      static_cast<int>(Uniform(rnd, 55, 75) * mm), style, rnd));
        } else {
            // Each pair is {columns, rows} for BlockTile.
            const int shapes[4][2] = {{2, 2}, {3, 1}, {2, 3}, {1, 3}};
            const int* s = shapes[rnd.range(0, 3)];
            const int sw = static_cast<int>(Uniform(rnd, 20, 24) * mm),
                      sh = static_cast<int>(Uniform(rnd, 24, 28) * mm);
            tiles.push_back(BlockTile(s[0], s[1], sw, sh, style, rnd));
        }
    }
    // Four single stamps follow the two large items, and all six share a two-column grid.
    std::vector<Tile> singles = Stamps(4, 22, 32, page, style, rnd);
    for (Tile& t : singles)
        tiles.push_back(std::move(t));
    std::vector<TrueItem> items;
    GridLayout(page, items, tiles, std::vector<double>(tiles.size(), 0.0), 2, 10 * mm, 10 * mm,
               page.bitmap.width() - 10 * mm, page.bitmap.height() - 10 * mm, rnd);
    return Finish(page, std::move(items), rnd);
}

} // namespace

const char* ScenarioName(Scenario scenario) {
    switch (scenario) {
    case Scenario::Backgrounds:
        return "backgrounds";
    case Scenario::WhiteOnWhite:
        return "white on white";
    case Scenario::Tiny:
        return "tiny";
    case Scenario::Touching:
        return "touching";
    case Scenario::Many:
        return "many";
    case Scenario::Stockbook:
        return "stockbook";
    case Scenario::BusyPaper:
        return "busy paper";
    case Scenario::Tilted:
        return "tilted";
    case Scenario::Blocks:
        return "blocks";
    case Scenario::SouvenirSheets:
        return "souvenir sheets";
    case Scenario::TouchingGrid:
        return "touching grid";
    case Scenario::WhiteMargins:
        return "white margins";
    case Scenario::PaleSheets:
        return "pale sheets";
    case Scenario::TexturedLeaf:
        return "textured leaf";
    case Scenario::GlossyPhotos:
        return "glossy photos";
    case Scenario::PhonePhoto:
        return "phone photo";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}

ScenarioPage GenerateScenarioPage(Scenario scenario, int dpi, std::uint32_t seed) {
    // The seed is spread by a multiplication and the scenario is shifted into the upper bits, so
    // that runs of different scenarios with the same seed are kept apart.
    Random rnd(0x5CE4A810ULL ^ (static_cast<std::uint64_t>(seed) * 0x100000001B3ULL) ^
               (static_cast<std::uint64_t>(scenario) << 40));
    switch (scenario) {
    case Scenario::Backgrounds: {
        const RGB32 backgrounds[] = {{255, 255, 255}, {200, 232, 245}, {150, 150, 150},
                                     {60, 110, 40},   {140, 90, 40},   {25, 25, 25}};
        // The background comes from seed % 6 rather than from rnd, so it cycles through all six
        // across seeds 0 to 5. The arguments are count, least and largest size in mm, largest tilt
        // and print strength.
        return PlainPage(backgrounds[seed % 6], dpi, 12, 22, 40, 0, 1.0, rnd);
    }
    case Scenario::WhiteOnWhite:
        // Near-white paper with ink at 0.35 strength makes stamps barely stand out.
        return PlainPage(RGB32{252, 252, 251}, dpi, 12, 22, 35, 0, 0.35, rnd);
    case Scenario::Tiny:
        return PlainPage(seed % 2 ? RGB32{200, 232, 245} : RGB32{255, 255, 255}, dpi, 30, 12, 16, 0,
                         1.0, rnd);
    case Scenario::Touching:
        return TouchingPage(dpi, rnd);
    case Scenario::Many:
        return PlainPage(seed % 2 ? RGB32{255, 255, 255} : RGB32{150, 150, 150}, dpi, 35, 18, 24, 0,
                         1.0, rnd);
    case Scenario::Stockbook:
        return StockbookPage(dpi, rnd);
    case Scenario::BusyPaper:
        return BusyPaperPage(dpi, rnd);
    case Scenario::Tilted: {
        const RGB32 backgrounds[] = {{255, 255, 255}, {200, 232, 245}, {60, 110, 40}};
        return PlainPage(backgrounds[seed % 3], dpi, 12, 22, 34, 30, 1.0, rnd);
    }
    case Scenario::Blocks:
        return MixedItemsPage(dpi, false, rnd);
    case Scenario::SouvenirSheets:
        return MixedItemsPage(dpi, true, rnd);
    case Scenario::TouchingGrid:
        return TouchingGridPage(dpi, rnd);
    case Scenario::WhiteMargins:
        return WhiteMarginsPage(dpi, rnd);
    case Scenario::PaleSheets:
        return PaleSheetsPage(dpi, rnd);
    case Scenario::TexturedLeaf:
        return TexturedLeafPage(dpi, rnd);
    case Scenario::GlossyPhotos:
        return GlossyPhotosPage(dpi, rnd);
    case Scenario::PhonePhoto:
        return PhonePhotoPage(dpi, rnd);
    }
    // Unknown scenario values give an empty page with no items.
    return {};
}

ScenarioPage GenerateSingleStampPage(int dpi, double angle, RGB32 background, std::uint32_t seed) {
    Random rnd(0x7117EDULL ^ (static_cast<std::uint64_t>(seed) * 0x100000001B3ULL));
    const double mm = dpi / 25.4;
    // The page is an 80 mm square; at 300 dpi, int(80 x 11.81) = 944 px. A 30 x 36 mm stamp is
    // centred on it at the given angle.
    PageSetup page{dpi, mm,
                   Bitmap24(static_cast<int>(80 * mm), static_cast<int>(80 * mm), background)};
    const Tile tile = StampTile(static_cast<int>(30 * mm), static_cast<int>(36 * mm),
                                StyleFor(page, background), rnd);
    std::vector<TrueItem> items;
    PlaceItem(page, items, tile, page.bitmap.width() / 2.0, page.bitmap.height() / 2.0, angle);
    return Finish(page, std::move(items), rnd);
}

} // namespace tilvane::pagegen
