#pragma once

#include "detect/Bitmap24.h"
#include "tests/support/pagegen/AlbumPageGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Drawing primitives shared by the album page and scenario page generators.
namespace tilvane::pagegen {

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

std::uint8_t ClampByte(int v);

/// A saturated colour of the given hue (degrees) and lightness factor.
detect::RGB32 ColourOfHue(double hueDeg, double light);

/// Rectangles and ellipses of one colour, clipped to a box.
struct Canvas {
    detect::Bitmap24& bmp;
    int clipX0, clipY0, clipX1, clipY1; // inclusive-exclusive clip box

    void rect(int x0, int y0, int x1, int y1, detect::RGB32 c) {
        x0 = std::max(x0, clipX0), y0 = std::max(y0, clipY0);
        x1 = std::min(x1, clipX1), y1 = std::min(y1, clipY1);
        for (int y = y0; y < y1; ++y) {
            detect::RGB32* row = bmp.row(y);
            std::fill(row + std::max(x0, 0), row + std::max(x1, 0), c);
        }
    }
    void ellipse(double cx, double cy, double rx, double ry, detect::RGB32 c) {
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

/// How a stamp is drawn: the resolution that sizes teeth, margins and strokes, whether the
/// paper has perforation teeth, the colour seen through the holes, and how strongly the
/// picture is printed (1 = full colour; less mixes the picture and ink with white). The stamps
/// of a block share one paper.
struct StampStyle {
    double dpi = 300;
    bool perforations = true;
    detect::RGB32 holes{255, 255, 255};
    double printStrength = 1.0;
    bool ownPaper = false; ///< use `paper` instead of a random off-white
    detect::RGB32 paper{236, 246, 250};

    detect::RGB32 printed(detect::RGB32 c) const {
        if (printStrength == 1.0)
            return c;
        auto mix = [this](int v) {
            return static_cast<std::uint8_t>(255 - static_cast<int>((255 - v) * printStrength));
        };
        return detect::RGB32{mix(c.B), mix(c.G), mix(c.R)};
    }
};

/// Draws one upright stamp into `page` at the box of `s`: off-white paper with teeth, a white
/// margin and a colourful picture with shapes, a frame and text-like strokes.
void DrawStamp(detect::Bitmap24& page, const TrueStamp& s, const StampStyle& style, Random& rnd);

/// Adds uniform noise of at most +-amount to every channel of every pixel.
void AddNoise(detect::Bitmap24& page, int amount, Random& rnd);

} // namespace tilvane::pagegen
