#pragma once

// Items of the harder scenario pages, each drawn upright into a tile of its own size (kKey
// where the page shows through).

#include "tests/support/pagegen/ScenarioParts.h"

namespace tilvane::pagegen {

/// A perforated stamp whose paper (`paper`, near white) has a wide blank margin of
/// `marginMm` around the printed picture; the teeth are cut from that pale paper.
Tile WhiteMarginTile(int w, int h, double marginMm, detect::RGB32 paper, const StampStyle& style,
                     Random& rnd);

/// A souvenir sheet of pale paper (`paper`) with wide blank margins, only a faint border
/// line, and one to three stamps, perforated through the sheet or printed imperforate.
Tile PaleSheetTile(int w, int h, detect::RGB32 paper, const StampStyle& style, Random& rnd);

/// A photograph: smooth colour gradients and soft shapes, and with `borderMm` above zero a
/// white border of that width.
Tile PhotoTile(int w, int h, double borderMm, double mm, Random& rnd);

} // namespace tilvane::pagegen
