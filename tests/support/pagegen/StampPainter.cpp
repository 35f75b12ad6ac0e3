/*
 * Paints synthetic stamps and page noise. DrawStamp fills the stamp box with paper and cuts
 * half-disc perforations along its edges, clipped to that box by one Canvas. It then paints the
 * picture through a second Canvas clipped inside a margin: a hue gradient, random shapes, a frame
 * and text-like strokes. Picture colours come from ColourOfHue and pass through
 * StampStyle::printed. Every random choice is drawn from the Random passed in, so the order of the
 * drawing steps fixes the result.
 */
#include "tests/support/pagegen/StampPainter.h"

#include <algorithm>
#include <cmath>

namespace tilvane::pagegen {

using detect::Bitmap24;
using detect::RGB32;

std::uint8_t ClampByte(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

RGB32 ColourOfHue(double hueDeg, double light) {
    const double h = std::fmod(hueDeg, 360.0) / 60.0;
    // HSV-style sectors: h runs over [0, 6) and x ramps within each sector. Hue 90 gives h = 1.5
    // and x = 0.5, so r is 0.5 and g is 1.
    const double x = 1 - std::fabs(std::fmod(h, 2.0) - 1);
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
    case 0:
        r = 1, g = x;
        break;
    case 1:
        r = x, g = 1;
        break;
    case 2:
        g = 1, b = x;
        break;
    case 3:
        g = x, b = 1;
        break;
    case 4:
        r = x, b = 1;
        break;
    default:
        r = 1, b = x;
        break;
    }
    // A channel of 0 maps to 40 and a full channel at light 1 maps to 240, so no channel falls
    // below 40.
    auto ch = [light](double c) { return ClampByte(static_cast<int>(40 + c * 200 * light)); };
    return RGB32{ch(b), ch(g), ch(r)};
}

void DrawStamp(Bitmap24& page, const TrueStamp& s, const StampStyle& style, Random& rnd) {
    const double mm = style.dpi / 25.4;
    Canvas paper{page, s.x, s.y, s.x + s.width, s.y + s.height};
    // The fields are in B, G, R order: blue 230–240, green 242–250, red 247–253. The draws happen
    // even with ownPaper set, so the random sequence is the same either way.
    RGB32 paperColour{ClampByte(236 + rnd.range(-6, 4)), ClampByte(246 + rnd.range(-4, 4)),
                      ClampByte(250 + rnd.range(-3, 3))};
    if (style.ownPaper)
        paperColour = style.paper;
    paper.rect(s.x, s.y, s.x + s.width, s.y + s.height, paperColour);

    if (style.perforations) {
        // Holes of the page colour bite half discs out of every edge.
        const double radius = std::max(1.5, 0.55 * mm);
        const double pitch = std::max(4.0, 2.0 * mm);
        for (double px = s.x + pitch / 2; px < s.x + s.width; px += pitch) {
            paper.ellipse(px, s.y, radius, radius, style.holes);
            paper.ellipse(px, s.y + s.height, radius, radius, style.holes);
        }
        for (double py = s.y + pitch / 2; py < s.y + s.height; py += pitch) {
            paper.ellipse(s.x, py, radius, radius, style.holes);
            paper.ellipse(s.x + s.width, py, radius, radius, style.holes);
        }
    }

    // The margin is 8% of the shorter side, never under 2 px.
    const int margin = std::max(2, static_cast<int>(std::min(s.width, s.height) * 0.08));
    const int ix0 = s.x + margin, iy0 = s.y + margin;
    const int ix1 = s.x + s.width - margin, iy1 = s.y + s.height - margin;
    Canvas print{page, ix0, iy0, ix1, iy1};

    // Picture ground: a vertical gradient between two hues.
    const double hueA = rnd.unit() * 360, hueB = hueA + 40 + rnd.unit() * 120;
    for (int y = iy0; y < iy1; ++y) {
        // t runs from 0 at the top row to 1 at the bottom. The max keeps a one-row picture from
        // dividing by zero.
        const double t = static_cast<double>(y - iy0) / std::max(1, iy1 - iy0 - 1);
        print.rect(ix0, y, ix1, y + 1,
                   style.printed(ColourOfHue(hueA + t * (hueB - hueA), 0.55 + 0.3 * t)));
    }
    const int iw = ix1 - ix0, ih = iy1 - iy0;
    // Shapes: discs and blocks in other colours.
    const int shapes = rnd.range(4, 9);
    for (int k = 0; k < shapes; ++k) {
        const RGB32 c = style.printed(ColourOfHue(rnd.unit() * 360, 0.3 + 0.7 * rnd.unit()));
        // Shape centres stay in the top 75% of the picture height.
        const double cx = ix0 + rnd.unit() * iw, cy = iy0 + rnd.unit() * ih * 0.75;
        if (rnd.range(0, 1) == 0)
            print.ellipse(cx, cy, iw * (0.08 + 0.2 * rnd.unit()), ih * (0.06 + 0.15 * rnd.unit()),
                          c);
        else
            print.rect(static_cast<int>(cx), static_cast<int>(cy),
                       static_cast<int>(cx + iw * (0.1 + 0.25 * rnd.unit())),
                       static_cast<int>(cy + ih * (0.05 + 0.2 * rnd.unit())), c);
    }
    // A thin frame line inside the picture.
    const int line = std::max(1, static_cast<int>(0.25 * mm));
    const RGB32 ink = style.printed(RGB32{40, 30, 30});
    // The frame inset is at least three line widths, or a twentieth of the picture width if that
    // is larger.
    const int f = std::max(line * 3, iw / 20);
    print.rect(ix0 + f, iy0 + f, ix1 - f, iy0 + f + line, ink);
    print.rect(ix0 + f, iy1 - f - line, ix1 - f, iy1 - f, ink);
    print.rect(ix0 + f, iy0 + f, ix0 + f + line, iy1 - f, ink);
    print.rect(ix1 - f - line, iy0 + f, ix1 - f, iy1 - f, ink);
    // Text-like strokes: a line of glyphs at the bottom, a denomination at the top.
    const int glyphH = std::max(3, static_cast<int>(2.2 * mm));
    const int stroke = std::max(1, static_cast<int>(0.3 * mm));
    auto textLine = [&](int x, int y, int xEnd) {
        // Glyphs are drawn only while a full glyph height still fits before xEnd.
        while (x + glyphH < xEnd) {
            const int gw = rnd.range(glyphH / 2, glyphH);
            print.rect(x, y, x + stroke, y + glyphH, ink);
            if (rnd.range(0, 2) != 0)
                print.rect(x, y + glyphH - stroke, x + gw, y + glyphH, ink);
            if (rnd.range(0, 2) != 0)
                print.rect(x, y, x + gw, y + stroke, ink);
            if (rnd.range(0, 1) != 0)
                print.rect(x + gw - stroke, y, x + gw, y + glyphH, ink);
            // One step in six, on average, adds an extra glyph height as a word gap.
            x += gw + stroke * 2 + (rnd.range(0, 5) == 0 ? glyphH : 0);
        }
    };
    // The bottom line spans the framed width. The top line ends at a third of the picture.
    textLine(ix0 + 2 * f, iy1 - 2 * f - glyphH, ix1 - 2 * f);
    textLine(ix0 + 2 * f, iy0 + 2 * f, ix0 + iw / 3);
}

void AddNoise(Bitmap24& page, int amount, Random& rnd) {
    if (amount <= 0)
        return;
    // The number of offsets: amount 2 gives offsets from -2 to 2.
    const int span = 2 * amount + 1;
    std::uint8_t* p = page.bits();
    const std::size_t n = page.byteCount();
    std::uint64_t bits = 0;
    int left = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (left == 0) {
            // One 64-bit draw supplies eight bytes of noise, taken from the low byte upward.
            bits = rnd.next();
            left = 8;
        }
        const int d = static_cast<int>((bits & 0xFF) % static_cast<std::uint64_t>(span)) - amount;
        bits >>= 8;
        --left;
        p[i] = ClampByte(p[i] + d);
    }
}

} // namespace tilvane::pagegen
