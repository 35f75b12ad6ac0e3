#pragma once

#include "detect/Bitmap24.h"

#include <cstdint>
#include <vector>

namespace tilvane::pagegen {

/// Where a generated stamp lies: its outer edge (paper and perforation teeth), page pixels,
/// x to the right, y downwards, [x, x + width) by [y, y + height).
struct TrueStamp {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct AlbumPageOptions {
    int width = 2480;  ///< page pixels
    int height = 3508; ///< page pixels
    int dpi = 300;     ///< sets the size of perforations, margins and text strokes
    detect::RGB32 background{255, 255, 255}; ///< B, G, R of the album page
    int stampCount = 12;
    std::uint32_t seed = 1;
    bool perforations = true;
    int noise = 2; ///< largest scanner noise added to each channel, +-
};

struct AlbumPage {
    detect::Bitmap24 bitmap;
    std::vector<TrueStamp> stamps; ///< in the order drawn (rows top to bottom, left to right)
};

/// Draws an album page with `stampCount` upright stamps laid out on a loose grid, each in
/// its own cell with a wide gap to its neighbours: off-white paper with perforation teeth,
/// a white margin and a colourful printed picture with shapes, a frame and text-like
/// strokes. The same options always give the same page (own random generator, no library
/// distribution). Throws std::length_error for a page beyond the `Bitmap24` limits.
AlbumPage GenerateAlbumPage(const AlbumPageOptions& options);

} // namespace tilvane::pagegen
