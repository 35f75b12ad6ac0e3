#include "tests/support/pagegen/AlbumPageGenerator.h"

#include <algorithm>
#include <cmath>

namespace tilvane::pagegen {

using detect::Bitmap24;
using detect::TRGB32;

namespace {

/// splitmix64: small, fast and identical on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    /// Uniform in [lo, hi].
    int range(int lo, int hi) {
        if (hi <= lo)
            return lo;
        return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }

private:
    std::uint64_t state_;
};

std::uint8_t clampByte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

/// A saturated colour of the given hue (degrees) and lightness factor.
TRGB32 colourOfHue(double hueDeg, double light) {
    const double h = std::fmod(hueDeg, 360.0) / 60.0;
    const double x = 1 - std::fabs(std::fmod(h, 2.0) - 1);
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
    case 0: r = 1, g = x; break;
    case 1: r = x, g = 1; break;
    case 2: g = 1, b = x; break;
    case 3: g = x, b = 1; break;
    case 4: r = x, b = 1; break;
    default: r = 1, b = x; break;
    }
    auto ch = [light](double c) { return clampByte(static_cast<int>(40 + c * 200 * light)); };
    return TRGB32{ch(b), ch(g), ch(r)};
}

struct Canvas {
    Bitmap24& bmp;
    int clipX0, clipY0, clipX1, clipY1; // inclusive-exclusive clip box

    void rect(int x0, int y0, int x1, int y1, TRGB32 c) {
        x0 = std::max(x0, clipX0), y0 = std::max(y0, clipY0);
        x1 = std::min(x1, clipX1), y1 = std::min(y1, clipY1);
        for (int y = y0; y < y1; ++y) {
            TRGB32* row = bmp.row(y);
            std::fill(row + std::max(x0, 0), row + std::max(x1, 0), c);
        }
    }
    void ellipse(double cx, double cy, double rx, double ry, TRGB32 c) {
        const int y0 = std::max(static_cast<int>(cy - ry), clipY0);
        const int y1 = std::min(static_cast<int>(cy + ry) + 1, clipY1);
        for (int y = y0; y < y1; ++y) {
            const double t = (y + 0.5 - cy) / ry;
            if (t * t > 1)
                continue;
            const double half = rx * std::sqrt(1 - t * t);
            rect(static_cast<int>(cx - half), y, static_cast<int>(cx + half) + 1, y + 1, c);
        }
    }
};

void drawStamp(Bitmap24& page, const TrueStamp& s, const AlbumPageOptions& opt, Random& rnd) {
    const double mm = opt.dpi / 25.4;
    Canvas paper{page, s.x, s.y, s.x + s.width, s.y + s.height};
    const TRGB32 paperColour{clampByte(236 + rnd.range(-6, 4)), clampByte(246 + rnd.range(-4, 4)),
                             clampByte(250 + rnd.range(-3, 3))};
    paper.rect(s.x, s.y, s.x + s.width, s.y + s.height, paperColour);

    if (opt.perforations) {
        // Holes of the page colour bite half discs out of every edge.
        const double radius = std::max(1.5, 0.55 * mm);
        const double pitch = std::max(4.0, 2.0 * mm);
        for (double px = s.x + pitch / 2; px < s.x + s.width; px += pitch) {
            paper.ellipse(px, s.y, radius, radius, opt.background);
            paper.ellipse(px, s.y + s.height, radius, radius, opt.background);
        }
        for (double py = s.y + pitch / 2; py < s.y + s.height; py += pitch) {
            paper.ellipse(s.x, py, radius, radius, opt.background);
            paper.ellipse(s.x + s.width, py, radius, radius, opt.background);
        }
    }

    const int margin = std::max(2, static_cast<int>(std::min(s.width, s.height) * 0.08));
    const int ix0 = s.x + margin, iy0 = s.y + margin;
    const int ix1 = s.x + s.width - margin, iy1 = s.y + s.height - margin;
    Canvas print{page, ix0, iy0, ix1, iy1};

    // Picture ground: a vertical gradient between two hues.
    const double hueA = rnd.unit() * 360, hueB = hueA + 40 + rnd.unit() * 120;
    for (int y = iy0; y < iy1; ++y) {
        const double t = static_cast<double>(y - iy0) / std::max(1, iy1 - iy0 - 1);
        print.rect(ix0, y, ix1, y + 1, colourOfHue(hueA + t * (hueB - hueA), 0.55 + 0.3 * t));
    }
    const int iw = ix1 - ix0, ih = iy1 - iy0;
    // Shapes: discs and blocks in other colours.
    const int shapes = rnd.range(4, 9);
    for (int k = 0; k < shapes; ++k) {
        const TRGB32 c = colourOfHue(rnd.unit() * 360, 0.3 + 0.7 * rnd.unit());
        const double cx = ix0 + rnd.unit() * iw, cy = iy0 + rnd.unit() * ih * 0.75;
        if (rnd.range(0, 1) == 0)
            print.ellipse(cx, cy, iw * (0.08 + 0.2 * rnd.unit()), ih * (0.06 + 0.15 * rnd.unit()), c);
        else
            print.rect(static_cast<int>(cx), static_cast<int>(cy),
                       static_cast<int>(cx + iw * (0.1 + 0.25 * rnd.unit())),
                       static_cast<int>(cy + ih * (0.05 + 0.2 * rnd.unit())), c);
    }
    // A thin frame line inside the picture.
    const int line = std::max(1, static_cast<int>(0.25 * mm));
    const TRGB32 ink{40, 30, 30};
    const int f = std::max(line * 3, iw / 20);
    print.rect(ix0 + f, iy0 + f, ix1 - f, iy0 + f + line, ink);
    print.rect(ix0 + f, iy1 - f - line, ix1 - f, iy1 - f, ink);
    print.rect(ix0 + f, iy0 + f, ix0 + f + line, iy1 - f, ink);
    print.rect(ix1 - f - line, iy0 + f, ix1 - f, iy1 - f, ink);
    // Text-like strokes: a line of glyphs at the bottom, a denomination at the top.
    const int glyphH = std::max(3, static_cast<int>(2.2 * mm));
    const int stroke = std::max(1, static_cast<int>(0.3 * mm));
    auto textLine = [&](int x, int y, int xEnd) {
        while (x + glyphH < xEnd) {
            const int gw = rnd.range(glyphH / 2, glyphH);
            print.rect(x, y, x + stroke, y + glyphH, ink);
            if (rnd.range(0, 2) != 0)
                print.rect(x, y + glyphH - stroke, x + gw, y + glyphH, ink);
            if (rnd.range(0, 2) != 0)
                print.rect(x, y, x + gw, y + stroke, ink);
            if (rnd.range(0, 1) != 0)
                print.rect(x + gw - stroke, y, x + gw, y + glyphH, ink);
            x += gw + stroke * 2 + (rnd.range(0, 5) == 0 ? glyphH : 0);
        }
    };
    textLine(ix0 + 2 * f, iy1 - 2 * f - glyphH, ix1 - 2 * f);
    textLine(ix0 + 2 * f, iy0 + 2 * f, ix0 + iw / 3);
}

void addNoise(Bitmap24& page, int amount, Random& rnd) {
    if (amount <= 0)
        return;
    const int span = 2 * amount + 1;
    std::uint8_t* p = page.bits();
    const std::size_t n = page.byteCount();
    std::uint64_t bits = 0;
    int left = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (left == 0) {
            bits = rnd.next();
            left = 8;
        }
        const int d = static_cast<int>((bits & 0xFF) % static_cast<std::uint64_t>(span)) - amount;
        bits >>= 8;
        --left;
        p[i] = clampByte(p[i] + d);
    }
}

} // namespace

AlbumPage GenerateAlbumPage(const AlbumPageOptions& opt) {
    AlbumPage out;
    out.bitmap = Bitmap24(opt.width, opt.height, opt.background);
    Random rnd(0x51A3B00ULL ^ (static_cast<std::uint64_t>(opt.seed) * 0x100000001B3ULL));
    const int n = std::max(0, opt.stampCount);
    if (n > 0 && opt.width > 0 && opt.height > 0) {
        const double aspect = static_cast<double>(opt.width) / opt.height;
        const int cols = std::max(1, static_cast<int>(std::ceil(std::sqrt(n * aspect))));
        const int rows = (n + cols - 1) / cols;
        const int cellW = opt.width / cols, cellH = opt.height / rows;
        for (int k = 0; k < n; ++k) {
            const int cx = (k % cols) * cellW, cy = (k / cols) * cellH;
            TrueStamp s;
            s.width = static_cast<int>(cellW * (0.5 + 0.2 * rnd.unit()));
            s.height = static_cast<int>(cellH * (0.5 + 0.2 * rnd.unit()));
            // At least an eighth of the cell stays free on every side.
            const int freeX = cellW - s.width - cellW / 4, freeY = cellH - s.height - cellH / 4;
            s.x = cx + cellW / 8 + rnd.range(0, std::max(0, freeX));
            s.y = cy + cellH / 8 + rnd.range(0, std::max(0, freeY));
            drawStamp(out.bitmap, s, opt, rnd);
            out.stamps.push_back(s);
        }
    }
    addNoise(out.bitmap, opt.noise, rnd);
    return out;
}

} // namespace tilvane::pagegen
