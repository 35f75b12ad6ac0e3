#pragma once

#include "detect/MapArray.h"
#include "detect/Visual.h"

#include <cstdint>
#include <vector>

namespace tilvane::detect {

/// One kept patch: an upright box on the density grid (3 x 3 grid cells per density cell).
struct Cluster {
    long double x = 0;    ///< centre column, (min + max column) / 2, density cells
    long double y = 0;    ///< centre row, (min + max row) / 2, density cells
    std::int32_t wid = 0; ///< max column - min column (not + 1)
    std::int32_t hei = 0; ///< max row - min row
    double angle = 0;     ///< always 0
};

using Clusters = std::vector<Cluster>;

/// Coarsens `mask` (0/1 per grid cell, `rwidth` x `rheight`) into the density grid of
/// `visual` (`dwidth` x `dheight`, `map_density_o`, `map_density`), clears density cells
/// whose top-left grid cell is marked in `taken`, cuts narrow horizontal gaps open, and
/// returns one cluster per connected patch whose box has stamp size and proportions, in
/// the order the patches were found. Neither `mask` nor `taken` is changed; both must have
/// the grid size of `visual`, otherwise the result is empty. Never fails.
Clusters ClusterObjects(VisualMaps& visual, const ByteMap& mask, const ByteMap& taken);

} // namespace tilvane::detect
