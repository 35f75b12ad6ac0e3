/*
 * Builds hard test pages, each from a dpi and the caller's Random, and returns the bitmap with the
 * true item positions. Tiles are placed on an A4 page from NewA4, either one by one with PlaceItem
 * or in a grid with GridLayout. The page is then handed to Finish, or noised and JPEG-compressed
 * here. TexturedLeafPage builds a flat leaf and turns it onto the page, and PhonePhotoPage warps a
 * flat page through a camera homography; both map the true items the same way. All randomness
 * comes from the one Random in call order, so the draws and their order decide the page.
 */
#include "tests/support/pagegen/HardScenarios.h"

#include "tests/support/pagegen/HardTiles.h"
#include "tests/support/pagegen/PageJpeg.h"
#include "tests/support/pagegen/PhotoWarp.h"
#include "tests/support/pagegen/ScenarioParts.h"
#include "tests/support/pagegen/TexturePainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tilvane::pagegen {

using detect::Bitmap24;
using detect::RGB32;

namespace {

RGB32 Grey(int v) {
    return RGB32{ClampByte(v), ClampByte(v), ClampByte(v)};
}

/// A near-white paper `apart` levels or more lighter or darker than `page` (a grey level), in
/// [lo, hi], with a faint tint.
RGB32 PaleUnlike(int page, int lo, int hi, int apart, Random& rnd) {
    int v = rnd.range(lo, hi);
    // Redraws up to 32 times while the level is too close to the page. With lo 245, hi 255, page
    // 250 and apart 5, only 245 and 255 are accepted.
    for (int tries = 0; std::abs(v - page) < apart && tries < 32; ++tries)
        v = rnd.range(lo, hi);
    // When no draw got far enough, the level is set exactly `apart` below the page if that is
    // still at least lo, otherwise `apart` above it capped at 255. For example, page 250 with lo
    // 245 gives 245.
    if (std::abs(v - page) < apart)
        v = page - apart >= lo ? page - apart : std::min(255, page + apart);
    // The first (blue) channel moves by -2 to +1 and the last (red) channel by 0 to -2, while
    // green stays at v.
    return RGB32{ClampByte(v + rnd.range(-2, 1)), ClampByte(v), ClampByte(v - rnd.range(0, 2))};
}

/// One set of stamps of nearly one size laid edge to edge in `rows` rows of `columns`
/// (`count` stamps in all, the last row maybe short): neighbours touch, are one or two pixels
/// apart or overlap by one to three. Returns the bottom of the set.
int TouchingSet(PageSetup& page, std::vector<TrueItem>& items, int top, int rows, int columns,
                int count, const StampStyle& style, Random& rnd) {
    const double mm = page.mm;
    const int left = static_cast<int>(10 * mm);
    // fit is the widest stamp for which `columns` of them, each with 3 % slack, still fit between
    // the 10 mm side margins.
    const double fit = (page.bitmap.width() - 2 * left) / (columns * 1.03);
    const double baseW = std::min(Uniform(rnd, 20, 30) * mm, fit);
    // baseW is never wider than fit. A draw below 0.3 makes the whole set landscape (0.75 to 0.85
    // of the width high); otherwise it is upright (1.1 to 1.3).
    const double baseH = Uniform(rnd, 0, 1) < 0.3 ? baseW * Uniform(rnd, 0.75, 0.85)
                                                  : baseW * Uniform(rnd, 1.1, 1.3);
    int y = top, bottom = top;
    for (int r = 0; r < rows && count > 0; ++r) {
        // Each row starts 0 to 5 mm in from the margin, so the rows of a grid need not line up.
        int x = left + rnd.range(0, static_cast<int>(5 * mm));
        int rowHeight = 0;
        for (int c = 0; c < columns && count > 0; ++c, --count) {
            // Width and height stay within 1.5 % of the base size, which keeps the set to nearly
            // one size.
            const int w = static_cast<int>(baseW * Uniform(rnd, 0.985, 1.015));
            const int h = static_cast<int>(baseH * Uniform(rnd, 0.985, 1.015));
            const int dy = rnd.range(0, 2);
            // PlaceItem takes the centre, hence the half sizes; dy drops the stamp by 0 to 2
            // pixels within its row.
            PlaceItem(page, items, StampTile(w, h, style, rnd), x + w / 2.0, y + dy + h / 2.0, 0);
            rowHeight = std::max(rowHeight, h + dy);
            bottom = std::max(bottom, y + dy + h);
            // The step is w - 3 to w + 2: -3 to -1 overlap the next stamp, 0 makes them touch, and
            // 1 or 2 leave a gap.
            x += w + rnd.range(-3, 2);
        }
        // Rows step the same way, by the tallest stamp plus its drop.
        y += rowHeight + rnd.range(-3, 2);
    }
    // The lowest stamp edge is returned rather than y, because y also carries the last random row
    // step.
    return bottom;
}

} // namespace

ScenarioPage TouchingGridPage(int dpi, Random& rnd) {
    const RGB32 backgrounds[] = {
        {255, 255, 255}, {200, 232, 245}, {150, 150, 150}, {205, 228, 240}, {25, 25, 25}};
    // With five entries, range(0, 4) must reach every index.
    const RGB32 background = backgrounds[rnd.range(0, 4)];
    PageSetup page = NewA4(dpi, background);
    const StampStyle style = StyleFor(page, background);
    const double mm = page.mm;
    std::vector<TrueItem> items;
    // Sets one below the other: a grid first, then grids or single rows while they fit.
    int top = static_cast<int>(12 * mm);
    // The first set is always a grid. The loop ends only when the worst-case height of the next
    // set would cross the 10 mm bottom margin.
    for (bool first = true;; first = false) {
        const bool grid = first || rnd.range(0, 1) == 0;
        const int rows = grid ? rnd.range(2, 3) : 1;
        int columns = rnd.range(4, 7);
        if (grid)
            columns = std::max(columns, (10 + rows - 1) / rows);
        // 3 rows of 7 give 21, clamped to 14. In TouchingSet these fill the first two rows and
        // leave the third empty.
        const int count = grid ? std::clamp(rows * columns, 10, 14) : columns;
        // The tallest a set can be: rows of stamps up to 1.3 x 31 mm.
        if (top + rows * 41 * mm > page.bitmap.height() - 10 * mm)
            break;
        // The next set starts 6 to 12 mm below the lowest stamp of this one.
        top = TouchingSet(page, items, top, rows, columns, count, style, rnd) +
              static_cast<int>(Uniform(rnd, 6, 12) * mm);
    }
    return Finish(page, std::move(items), rnd);
}

ScenarioPage WhiteMarginsPage(int dpi, Random& rnd) {
    const int whites[] = {255, 250, 240};
    const int choice = rnd.range(0, 3);
    // Choices 0 to 2 pick 255, 250 or 240. Choice 3 picks a grey-white level from 235 to 242, and
    // only that level gets the warm tint below.
    const int level = choice < 3 ? whites[choice] : rnd.range(235, 242);
    // Grey-white album paper is a little warm.
    const RGB32 background =
        choice < 3 ? Grey(level)
                   : RGB32{ClampByte(level - 3), ClampByte(level), ClampByte(level + 1)};
    PageSetup page = NewA4(dpi, background);
    const StampStyle style = StyleFor(page, background);
    std::vector<Tile> tiles;
    std::vector<double> angles;
    for (int i = 0; i < 12; ++i) {
        const int w = static_cast<int>(Uniform(rnd, 24, 38) * page.mm),
                  h = static_cast<int>(Uniform(rnd, 24, 38) * page.mm);
        // Each stamp's own paper lies in 245 to 255 and at least 5 levels from the page. For page
        // 250 this forces 245 or 255, so the white margin never matches the album.
        const RGB32 paper = PaleUnlike(level, 245, 255, 5, rnd);
        tiles.push_back(WhiteMarginTile(w, h, Uniform(rnd, 3, 6), paper, style, rnd));
        // When range(0, 2) gives 0, the stamp is turned by up to 1.5 degrees; otherwise it stays
        // upright.
        angles.push_back(rnd.range(0, 2) == 0 ? Uniform(rnd, -1.5, 1.5) : 0.0);
    }
    std::vector<TrueItem> items;
    // Three columns, with 10 mm margins on every side.
    GridLayout(page, items, tiles, angles, 3, 10 * page.mm, 10 * page.mm,
               page.bitmap.width() - 10 * page.mm, page.bitmap.height() - 10 * page.mm, rnd);
    AddNoise(page.bitmap, 3, rnd);
    // Noise and a JPEG pass at 75 to 85 are applied here and Finish is not called, so items are
    // returned exactly as laid out.
    JpegRoundTrip(page.bitmap, rnd.range(75, 85));
    return ScenarioPage{std::move(page.bitmap), std::move(items)};
}

ScenarioPage PaleSheetsPage(int dpi, Random& rnd) {
    // Either pure white or a level from 248 to 252.
    const int level = rnd.range(0, 1) == 0 ? 255 : rnd.range(248, 252);
    const RGB32 background = Grey(level);
    PageSetup page = NewA4(dpi, background);
    const double mm = page.mm;
    const StampStyle style = StyleFor(page, background);
    std::vector<Tile> tiles;
    // The sheets' paper is 240 to 250 and 5 or more levels from the page. Against 255 every draw
    // passes; against 250 only 240 to 245 do.
    for (int i = 0; i < 2; ++i)
        tiles.push_back(PaleSheetTile(static_cast<int>(Uniform(rnd, 80, 94) * mm),
                                      static_cast<int>(Uniform(rnd, 62, 80) * mm),
                                      PaleUnlike(level, 240, 250, 5, rnd), style, rnd));
    // The tiles from Stamps come after the two sheets, in the same grid.
    for (Tile& t : Stamps(4, 22, 32, page, style, rnd))
        tiles.push_back(std::move(t));
    std::vector<TrueItem> items;
    // All tiles are upright, in two columns, with 8 mm side margins and 10 mm top and bottom
    // margins.
    GridLayout(page, items, tiles, std::vector<double>(tiles.size(), 0.0), 2, 8 * mm, 10 * mm,
               page.bitmap.width() - 8 * mm, page.bitmap.height() - 10 * mm, rnd);
    AddNoise(page.bitmap, 3, rnd);
    return ScenarioPage{std::move(page.bitmap), std::move(items)};
}

ScenarioPage TexturedLeafPage(int dpi, Random& rnd) {
    const RGB32 bed{252, 253, 253};
    PageSetup page = NewA4(dpi, bed);
    const double mm = page.mm;
    const int width = page.bitmap.width(), height = page.bitmap.height();
    // The leaf covers 80 to 92 % of the scan, slightly turned and off centre.
    const double side = std::sqrt(Uniform(rnd, 0.80, 0.92));
    const int leafW = static_cast<int>(width * side), leafH = static_cast<int>(height * side);
    const RGB32 cream{ClampByte(rnd.range(205, 228)), ClampByte(rnd.range(230, 242)),
                      ClampByte(rnd.range(238, 248))};
    // The leaf gets its own bitmap with the page's dpi and mm, so the stamps are laid out in leaf
    // coordinates and turned with the leaf later.
    PageSetup leaf{page.dpi, mm, Bitmap24(leafW, leafH, cream)};
    const LeafTexture textures[] = {LeafTexture::Honeycomb, LeafTexture::Linen,
                                    LeafTexture::Embossed};
    PaintLeafTexture(leaf.bitmap, textures[rnd.range(0, 2)], mm, rnd.range(8, 16), rnd);
    const StampStyle style = StyleFor(leaf, cream);
    std::vector<Tile> tiles;
    for (int i = 0; i < 12; ++i) {
        const int w = static_cast<int>(Uniform(rnd, 22, 34) * mm),
                  h = static_cast<int>(Uniform(rnd, 22, 34) * mm);
        // Some stamps get a white margin on paper from 246 to 254; against the reference level 240
        // every such draw is already 5 or more apart, so the first one is kept.
        if (rnd.range(0, 2) == 0)
            tiles.push_back(WhiteMarginTile(w, h, Uniform(rnd, 2.5, 5),
                                            PaleUnlike(240, 246, 254, 5, rnd), style, rnd));
        else
            tiles.push_back(StampTile(w, h, style, rnd));
    }
    std::vector<TrueItem> onLeaf;
    // Close to the leaf's edge, where the bed and the leaf's shadow meet the stamps.
    GridLayout(leaf, onLeaf, tiles, std::vector<double>(tiles.size(), 0.0), 3, 5 * mm, 6 * mm,
               leafW - 5 * mm, leafH - 6 * mm, rnd);
    // Turned 0.4 to 1.8 degrees in either direction.
    const double angle = (rnd.range(0, 1) ? 1 : -1) * Uniform(rnd, 0.4, 1.8);
    // The centre moves by up to 1.1 times the free space on each side, so the leaf can run past
    // the scan's edge by up to a tenth of that space.
    const double cx = width / 2.0 + Uniform(rnd, -1.1, 1.1) * (width - leafW) / 2;
    const double cy = height / 2.0 + Uniform(rnd, -1.1, 1.1) * (height - leafH) / 2;
    // The items and the leaf's shadow turn with the leaf about its centre.
    const double a = angle * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    // The scanner's lamp throws the leaf's thickness as a thin shadow beside two of its edges.
    const int shadow = std::max(1, static_cast<int>(0.35 * mm));
    const RGB32 shade{196, 198, 200};
    // sx and sy are half the leaf plus half the shadow. In leaf coordinates the strip centres lie
    // at (sx, shadow/2) and (shadow/2, sy), just outside the right and bottom edges; each strip is
    // one shadow longer than its edge so the two meet at the corner, and both are then turned
    // about the leaf centre.
    const double sx = leafW / 2.0 + shadow / 2.0, sy = leafH / 2.0 + shadow / 2.0;
    Place(page.bitmap, Tile{Bitmap24(shadow, leafH + shadow, shade)},
          cx + c * sx - s * shadow / 2.0, cy + s * sx + c * shadow / 2.0, angle);
    Place(page.bitmap, Tile{Bitmap24(leafW + shadow, shadow, shade)},
          cx + c * shadow / 2.0 - s * sy, cy + s * shadow / 2.0 + c * sy, angle);
    // The leaf is drawn after the shadows, so it covers them wherever the turned strips overlap
    // it.
    Place(page.bitmap, Tile{std::move(leaf.bitmap)}, cx, cy, angle);
    std::vector<TrueItem> items;
    for (const TrueItem& t : onLeaf) {
        // Each item centre is turned about the leaf centre and moved to the leaf's place on the
        // page, the same transform used for the shadow strips. The leaf layout is upright, so the
        // item's angle is just the leaf's.
        const double du = t.cx - leafW / 2.0, dv = t.cy - leafH / 2.0;
        items.push_back(
            TrueItem{cx + c * du - s * dv, cy + s * du + c * dv, t.width, t.height, angle});
    }
    return Finish(page, std::move(items), rnd);
}

ScenarioPage GlossyPhotosPage(int dpi, Random& rnd) {
    const RGB32 backgrounds[] = {
        {205, 228, 240}, {24, 23, 22}, {150, 150, 150}, {60, 110, 40}, {255, 255, 255}};
    const RGB32 background = backgrounds[rnd.range(0, 4)];
    PageSetup page = NewA4(dpi, background);
    const double mm = page.mm;
    // Two photos go in one column; three or four go in two.
    const int count = rnd.range(2, 4), columns = count <= 2 ? 1 : 2;
    std::vector<Tile> tiles;
    std::vector<double> angles;
    for (int i = 0; i < count; ++i) {
        // In one column the photos are 90 to 120 mm wide and always landscape. In two columns they
        // are 60 to 85 mm wide and either landscape or portrait.
        const double w = columns == 1 ? Uniform(rnd, 90, 120) : Uniform(rnd, 60, 85);
        const double h = columns == 1 || rnd.range(0, 1) == 0 ? w * Uniform(rnd, 0.66, 0.8)
                                                              : w * Uniform(rnd, 1.25, 1.5);
        // Half the photos get a border of 3 to 6.
        const double border = rnd.range(0, 1) == 0 ? Uniform(rnd, 3, 6) : 0;
        tiles.push_back(
            PhotoTile(static_cast<int>(w * mm), static_cast<int>(h * mm), border, mm, rnd));
        angles.push_back(rnd.range(0, 1) == 0 ? Uniform(rnd, -3, 3) : 0.0);
    }
    std::vector<TrueItem> items;
    GridLayout(page, items, tiles, angles, columns, 10 * mm, 10 * mm, page.bitmap.width() - 10 * mm,
               page.bitmap.height() - 10 * mm, rnd);
    // Glare: long bright bands across photographs and page alike, washing colours out.
    struct Band {
        // (px, py) lies on the band's centre line and (nx, ny) is its unit normal. sigma is the
        // width across the band, peak the strength, and wave and phase shape the ripple along it.
        double px, py, nx, ny, sigma, peak, wave, phase;
    };
    std::vector<Band> bands;
    for (int k = rnd.range(1, 3); k > 0; --k) {
        const double dir =
            (rnd.range(0, 1) ? 1 : -1) * Uniform(rnd, 30, 60) * std::numbers::pi / 180;
        // The normal (-sin dir, cos dir) is perpendicular to dir, so each band runs 30 to 60
        // degrees off the x axis, tilted either way.
        bands.push_back(Band{Uniform(rnd, 0.2, 0.8) * page.bitmap.width(),
                             Uniform(rnd, 0.2, 0.8) * page.bitmap.height(), -std::sin(dir),
                             std::cos(dir), Uniform(rnd, 3, 10) * mm, Uniform(rnd, 0.35, 0.7),
                             Uniform(rnd, 40, 120) * mm, Uniform(rnd, 0, 6.3)});
    }
    for (int y = 0; y < page.bitmap.height(); ++y) {
        RGB32* row = page.bitmap.row(y);
        for (int x = 0; x < page.bitmap.width(); ++x) {
            double g = 0;
            for (const Band& b : bands) {
                const double d = (x - b.px) * b.nx + (y - b.py) * b.ny;
                // Beyond 3 sigma the Gaussian is below exp(-4.5), about 0.011, so those pixels
                // skip the band.
                if (std::fabs(d) > 3 * b.sigma)
                    continue;
                const double along = (x - b.px) * b.ny - (y - b.py) * b.nx;
                // On the centre line, a band with peak 0.5 brightens by 0.35 to 0.5 as the sine
                // varies along it.
                g += b.peak * (0.7 + 0.3 * std::sin(along / b.wave + b.phase)) *
                     std::exp(-d * d / (2 * b.sigma * b.sigma));
            }
            if (g <= 0)
                continue;
            // Capped at 0.9 so that stacked bands never turn a pixel fully white: a channel at 0
            // becomes int(255 x 0.9) = 229.
            g = std::min(g, 0.9);
            // Each channel moves toward 255 by the share g.
            row[x] = RGB32{ClampByte(static_cast<int>(row[x].B + (255 - row[x].B) * g)),
                           ClampByte(static_cast<int>(row[x].G + (255 - row[x].G) * g)),
                           ClampByte(static_cast<int>(row[x].R + (255 - row[x].R) * g))};
        }
    }
    return Finish(page, std::move(items), rnd);
}

ScenarioPage PhonePhotoPage(int dpi, Random& rnd) {
    const RGB32 black{24, 23, 22};
    PageSetup flat = NewA4(dpi, black);
    const double mm = flat.mm;
    const int width = flat.bitmap.width(), height = flat.bitmap.height();
    // The camera: tilted by 3 to 10 degrees in some direction, turned a little, held so close
    // that the page runs past the photo on the near side.
    const double tilt = Uniform(rnd, 3, 10), direction = Uniform(rnd, 0, 2 * std::numbers::pi);
    // The tilt is split between two axes by the random direction, and a small turn and a factor of
    // 1.03 to 1.08 are passed as well.
    const Homography view =
        CameraView(width, height, width, height, tilt * std::cos(direction),
                   tilt * std::sin(direction), Uniform(rnd, -3, 3), Uniform(rnd, 1.03, 1.08));
    const StampStyle style = StyleFor(flat, black);
    std::vector<TrueItem> items;
    std::vector<Strip> strips;
    const int stripCount = rnd.range(3, 5);
    // pitch shares the page height, less 8 mm at top and bottom, among the strips. On a page 297
    // mm high with 4 strips, (297 - 16) / 4 = 70.25 mm, so stripH is capped at 48 mm.
    const double pitch = (height - 16 * mm) / stripCount;
    const double stripH = std::min(pitch - 8 * mm, 48 * mm);
    for (int s = 0; s < stripCount; ++s) {
        const int top = static_cast<int>(8 * mm + s * pitch + Uniform(rnd, 0, 4) * mm);
        const Strip strip{top, top + static_cast<int>(stripH)};
        strips.push_back(strip);
        // From the page's left edge to its right one: the photo may cut the outer stamps.
        double x = Uniform(rnd, 0.5, 4) * mm;
        for (;;) {
            const int w = static_cast<int>(Uniform(rnd, 20, 32) * mm);
            // Heights go up to 34 mm or 5 mm less than the strip, whichever is smaller; a 48 mm
            // strip gives 34.
            const int h = static_cast<int>(Uniform(rnd, 22, std::min(34.0, stripH / mm - 5)) * mm);
            // The row ends at the first stamp that would reach within 0.5 mm of the right edge,
            // and that stamp is not drawn.
            if (x + w > width - 0.5 * mm)
                break;
            const double angle = rnd.range(0, 2) == 0 ? Uniform(rnd, -2, 2) : 0.0;
            const double cx = std::floor(x) + w / 2.0, cy = strip.bottom - 3 * mm - h / 2.0;
            const Tile tile = StampTile(w, h, style, rnd);
            // Where the stamp lands in the photo, and how much of it the photo shows.
            const double a = angle * std::numbers::pi / 180, c = std::cos(a), sn = std::sin(a);
            std::vector<Point2> corners;
            // The four corners of the stamp, turned by its angle in flat-page coordinates and then
            // mapped into the photo.
            for (const auto& [u, v] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
                const double du = u * w / 2.0, dv = v * h / 2.0;
                corners.push_back(view.map({cx + c * du - sn * dv, cy + sn * du + c * dv}));
            }
            const std::vector<Point2> seen = ClipToImage(corners, width, height);
            // shown is the share of the stamp's area still inside the photo after clipping.
            const double shown = PolygonArea(seen) / PolygonArea(corners);
            // A stamp the photo cuts to a sliver is left in the album.
            if (shown >= 0.55) {
                Place(flat.bitmap, tile, cx, cy, angle);
                // The true item is built from the clipped polygon in photo coordinates, not from
                // the flat stamp.
                items.push_back(MinAreaRectangle(seen));
            }
            // Values 2 and 3 both fall to the last branch, a gap of 3 to 9 mm.
            const int next = rnd.range(0, 3);
            if (next == 0) // overlapping its neighbour by up to a tenth of its width
                x += w * (1 - Uniform(rnd, 0.02, 0.1));
            else if (next == 1) // touching, or a pixel or two apart
                x += w + rnd.range(0, 2);
            else
                x += w + Uniform(rnd, 3, 9) * mm;
        }
    }
    const ValueNoise haze(width, height, 25 * mm, rnd);
    // The film is drawn on the flat page, so the camera view warps it together with the stamps.
    DrawStripFilm(flat.bitmap, strips, haze, mm);
    // Vignetting about a point near the centre and light falling off to one side.
    const double lx = width * Uniform(rnd, 0.4, 0.6), ly = height * Uniform(rnd, 0.4, 0.6);
    const double vignette = Uniform(rnd, 0.25, 0.45), slope = Uniform(rnd, -0.2, 0.2);
    const double sa = Uniform(rnd, 0, 2 * std::numbers::pi);
    const double sideX = std::cos(sa) / width, sideY = std::sin(sa) / height;
    const double halfDiag2 = (width * width + height * height) / 4.0;
    const auto light = [&](double x, double y) {
        // r2 is the squared distance from the light centre divided by the squared half diagonal:
        // about 1 at a corner when the centre is mid-page, so vignette 0.3 leaves 70 % of the
        // light there.
        const double r2 = ((x - lx) * (x - lx) + (y - ly) * (y - ly)) / halfDiag2;
        // side is zero at the page centre. With sa 0 it reaches 0.5 at the right edge, where slope
        // 0.2 brightens by 10 %.
        const double side = (x - width / 2.0) * sideX + (y - height / 2.0) * sideY;
        return (1 - vignette * r2) * (1 + slope * side);
    };
    Bitmap24 photo(width, height);
    // The photo is rendered from the flat page through the view, with light as the shading
    // function.
    WarpPage(flat.bitmap, view, RGB32{62, 80, 104}, light, photo);
    AddNoise(photo, 4, rnd);
    // The items were already mapped into photo coordinates, so they match the warped, noised and
    // compressed photo as it is.
    JpegRoundTrip(photo, rnd.range(80, 90));
    return ScenarioPage{std::move(photo), std::move(items)};
}

} // namespace tilvane::pagegen
