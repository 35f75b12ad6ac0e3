#pragma once

#include "detect/Bitmap24.h"
#include "tests/support/pagegen/StampPainter.h"

namespace tilvane::pagegen {

/// The pressed patterns of album leaves.
enum class LeafTexture {
    Honeycomb, ///< hexagonal cells of about a millimetre with darker walls
    Linen,     ///< fine crossing threads of uneven thickness
    Embossed,  ///< a raised diamond relief lit from the upper left
};

/// Shades every pixel of `leaf` by the pattern: fine structure of about +-`amount` levels at
/// `mm` pixels per millimetre. The pattern is the same for the same generator state.
void PaintLeafTexture(detect::Bitmap24& leaf, LeafTexture texture, double mm, int amount,
                      Random& rnd);

} // namespace tilvane::pagegen
