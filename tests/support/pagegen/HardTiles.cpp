/*
 * Draws three kinds of harder page items, each into a tile of its own, with kKey wherever the page
 * should show through: a stamp with a wide pale margin and teeth punched around the tile's border,
 * a pale souvenir sheet holding one to three stamps, and a photograph-like picture of gradients
 * and soft blobs. Millimetres become pixels through style.dpi / 25.4, or through the mm passed in,
 * and every random choice is drawn from the caller's Random in a fixed order.
 */
#include "tests/support/pagegen/HardTiles.h"

#include <algorithm>
#include <cmath>

namespace tilvane::pagegen {

using detect::Bitmap24;
using detect::RGB32;

namespace {

/// Half discs of holes along the four edges of the box, as a perforating machine cuts them.
void Perforate(Canvas& c, int x0, int y0, int x1, int y1, double mm) {
    // Holes are centred on the box's own edges, so only their inner halves land in the tile and
    // the edge looks scalloped. At 300 dpi mm is about 11.8, giving a radius of 6.5 px and a pitch
    // of about 23.6 px; at low resolutions the floors of 1.5 and 4 px keep holes visible and
    // apart.
    const double radius = std::max(1.5, 0.55 * mm), pitch = std::max(4.0, 2.0 * mm);
    for (double px = x0 + pitch / 2; px < x1; px += pitch) {
        c.ellipse(px, y0, radius, radius, kKey);
        c.ellipse(px, y1, radius, radius, kKey);
    }
    for (double py = y0 + pitch / 2; py < y1; py += pitch) {
        c.ellipse(x0, py, radius, radius, kKey);
        c.ellipse(x1, py, radius, radius, kKey);
    }
}

/// A rectangular frame of one colour, `line` pixels thick, inset by `inset`.
void FrameLine(Canvas& c, int w, int h, int inset, int line, RGB32 ink) {
    // The side bars span the full height, so the corners are painted twice in the same ink.
    c.rect(inset, inset, w - inset, inset + line, ink);
    c.rect(inset, h - inset - line, w - inset, h - inset, ink);
    c.rect(inset, inset, inset + line, h - inset, ink);
    c.rect(w - inset - line, inset, w - inset, h - inset, ink);
}

} // namespace

Tile WhiteMarginTile(int w, int h, double marginMm, RGB32 paper, const StampStyle& style,
                     Random& rnd) {
    // The whole tile starts as margin paper, so everything outside the inner stamp is that pale
    // paper rather than kKey.
    Tile t{Bitmap24(w, h, paper)};
    const double mm = style.dpi / 25.4;
    const int margin = static_cast<int>(marginMm * mm);
    StampStyle inner = style;
    // The inner stamp gets no teeth and uses the tile's paper colour, so the only holes are the
    // ones punched afterwards through the margin. A 4 mm margin at 300 dpi is 47 px.
    inner.perforations = false;
    inner.ownPaper = true;
    inner.paper = paper;
    DrawStamp(t.bitmap, TrueStamp{margin, margin, w - 2 * margin, h - 2 * margin}, inner, rnd);
    Canvas canvas{t.bitmap, 0, 0, w, h};
    Perforate(canvas, 0, 0, w, h, mm);
    return t;
}

Tile PaleSheetTile(int w, int h, RGB32 paper, const StampStyle& style, Random& rnd) {
    Tile t{Bitmap24(w, h, paper)};
    const double mm = style.dpi / 25.4;
    Canvas canvas{t.bitmap, 0, 0, w, h};
    // A faint border: a pale tint of one hue, well inside the cut edge.
    StampStyle faint = style;
    // A print strength of 0.12 to 0.22 keeps the border ink close to the paper colour.
    faint.printStrength = 0.12 + 0.1 * rnd.unit();
    const RGB32 ink = faint.printed(ColourOfHue(rnd.unit() * 360, 0.5));
    if (rnd.range(0, 3) != 0)
        FrameLine(canvas, w, h, static_cast<int>(Uniform(rnd, 5, 9) * mm),
                  std::max(1, static_cast<int>(0.3 * mm)), ink);
    const int count = rnd.range(1, 3);
    const int gap = static_cast<int>(4 * mm);
    // Margins of at least 14 mm around the stamps.
    const int areaW = w - static_cast<int>(28 * mm), areaH = h - static_cast<int>(28 * mm);
    // At 300 dpi, a 1000 px wide sheet with two stamps has areaW = 1000 - 330 = 670 and a gap of
    // 47. Each stamp is then min((670 - 47) / 2, 401) = 311 px wide, and x0 = (1000 - 622 - 47) /
    // 2 = 165 centres the row.
    const int sw = std::min((areaW - (count - 1) * gap) / count, static_cast<int>(34 * mm));
    const int sh = std::min(areaH, static_cast<int>(sw * Uniform(rnd, 1.1, 1.3)));
    const int x0 = (w - count * sw - (count - 1) * gap) / 2, y0 = (h - sh) / 2;
    // One draw decides the whole sheet: either every stamp is perforated or none is.
    const bool perforated = rnd.range(0, 1) == 0;
    StampStyle inner = style;
    // With kKey as the hole colour, holes through the sheet show the page below.
    inner.holes = kKey;
    inner.perforations = perforated;
    for (int i = 0; i < count; ++i) {
        const int x = x0 + i * (sw + gap);
        if (perforated) {
            DrawStamp(t.bitmap, TrueStamp{x, y0, sw, sh}, inner, rnd);
        } else {
            // Imperforate stamps printed straight onto the sheet, the sheet's paper around them.
            inner.ownPaper = true;
            inner.paper = paper;
            DrawStamp(t.bitmap, TrueStamp{x, y0, sw, sh}, inner, rnd);
        }
    }
    return t;
}

Tile PhotoTile(int w, int h, double borderMm, double mm, Random& rnd) {
    Tile t{Bitmap24(w, h, RGB32{248, 249, 250})};
    const int border = static_cast<int>(borderMm * mm);
    const int x0 = border, y0 = border, x1 = w - border, y1 = h - border;
    // A sky above a ground, each a smooth gradient, and soft blobs of other colours.
    const RGB32 skyTop = ColourOfHue(190 + 40 * rnd.unit(), 0.35 + 0.4 * rnd.unit());
    const RGB32 skyLow = ColourOfHue(170 + 60 * rnd.unit(), 0.7 + 0.3 * rnd.unit());
    const RGB32 ground = ColourOfHue(30 + 100 * rnd.unit(), 0.25 + 0.4 * rnd.unit());
    const double horizon = Uniform(rnd, 0.4, 0.7);
    struct Blob {
        double cx, cy, r;
        RGB32 c;
    };
    std::vector<Blob> blobs;
    for (int k = rnd.range(2, 5); k > 0; --k)
        blobs.push_back(Blob{Uniform(rnd, x0, x1), Uniform(rnd, y0, y1),
                             Uniform(rnd, 0.08, 0.3) * (x1 - x0),
                             ColourOfHue(rnd.unit() * 360, 0.2 + 0.6 * rnd.unit())});
    auto lerp = [](double a, double b, double s) { return a + (b - a) * s; };
    for (int y = y0; y < y1; ++y) {
        RGB32* row = t.bitmap.row(y);
        // v runs from 0 at the top of the picture area towards 1 at its bottom. The max keeps a
        // zero-height area from dividing by zero.
        const double v = static_cast<double>(y - y0) / std::max(1, y1 - y0);
        for (int x = x0; x < x1; ++x) {
            double b, g, r;
            if (v < horizon) {
                const double s = v / horizon;
                b = lerp(skyTop.B, skyLow.B, s), g = lerp(skyTop.G, skyLow.G, s),
                r = lerp(skyTop.R, skyLow.R, s);
            } else {
                // Below the horizon the ground darkens linearly to half brightness at the bottom.
                // With horizon 0.5, v = 0.75 gives s = 0.75.
                const double s = 1 - 0.5 * (v - horizon) / (1 - horizon);
                b = ground.B * s, g = ground.G * s, r = ground.R * s;
            }
            for (const Blob& blob : blobs) {
                const double d2 = ((x - blob.cx) * (x - blob.cx) + (y - blob.cy) * (y - blob.cy)) /
                                  (blob.r * blob.r);
                // d2 is the squared distance in units of the blob radius. Beyond two radii the
                // weight exp(-1.5 d2) would be under exp(-6), so those pixels are skipped. Later
                // blobs blend over earlier ones.
                if (d2 < 4) {
                    const double s = std::exp(-d2 * 1.5);
                    b = lerp(b, blob.c.B, s), g = lerp(g, blob.c.G, s), r = lerp(r, blob.c.R, s);
                }
            }
            row[x] = RGB32{ClampByte(static_cast<int>(b)), ClampByte(static_cast<int>(g)),
                           ClampByte(static_cast<int>(r))};
        }
    }
    return t;
}

} // namespace tilvane::pagegen
