#pragma once

// Pages as hard as collectors' own scans: sets laid edge to edge, white paper on white, pale
// sheets, textured leaves on the scanner bed, glossy photographs and phone photos of
// stockbooks.

#include "tests/support/pagegen/ScenarioPages.h"
#include "tests/support/pagegen/StampPainter.h"

namespace tilvane::pagegen {

ScenarioPage TouchingGridPage(int dpi, Random& rnd);
ScenarioPage WhiteMarginsPage(int dpi, Random& rnd);
ScenarioPage PaleSheetsPage(int dpi, Random& rnd);
ScenarioPage TexturedLeafPage(int dpi, Random& rnd);
ScenarioPage GlossyPhotosPage(int dpi, Random& rnd);
ScenarioPage PhonePhotoPage(int dpi, Random& rnd);

} // namespace tilvane::pagegen
