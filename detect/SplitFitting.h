#pragma once

#include "detect/ClusterObjects.h"
#include "detect/DetectionState.h"
#include "detect/MapArray.h"
#include "detect/SplitGeometry.h"
#include "detect/Visual.h"

#include <cstdint>
#include <vector>

namespace tilvane::detect {

/// `method` of a split made from a cluster.
inline constexpr int kClusterSplitMethod = 99;
/// A candidate whose coverage measure reaches this is dropped.
inline constexpr std::int32_t kCoverageLimit = 5;
/// Covered samples at which the coverage measure stops counting and answers 100.
inline constexpr std::int32_t kCoverageEarlyStop = 2000;

/// The upright shape of a cluster in page pixels: centre (3 * x * invratio, 3 * y * invratio),
/// size 3 * wid * invratio by 3 * hei * invratio, corners from `UpdateCorners`.
SplitShape ShapeFromCluster(const Cluster& cluster, double invratio);

/// Clusters `mask` against `state.TakenMap` and turns each cluster into an upright shape in
/// page pixels (centre 3 * x * invratio, 3 * y * invratio; size 3 * wid * invratio by
/// 3 * hei * invratio; corners from `UpdateCorners`). A shape whose coverage measure is
/// below 5 is kept and marked in `TakenMap`; the others are dropped. Returns the kept
/// shapes in cluster order. `mask` must have the grid size (it may be a mask of
/// `state.Visual`); the density maps of `state.Visual` are rebuilt.
std::vector<SplitShape> AddClusterSplits(DetectionState& state, const ByteMap& mask);

/// A hundred times the average number of samples per row of the shape's sample grid that
/// fall on covered cells of `taken`, rounded to nearest. With `limit` >= 0 it answers 100 as
/// soon as the covered samples reach `limit`; a negative limit disables that. A grid without
/// rows answers 0. The sample grid walks the (possibly turned) shape one sample per grid
/// cell from its corner 0, clamping samples to the grid.
std::int32_t CoveragePercent(const VisualMaps& visual, const ByteMap& taken,
                             const SplitShape& shape, std::int32_t limit);

/// Sets to 1 every cell of `taken` that the shape's sample grid touches.
void MarkCovered(const VisualMaps& visual, ByteMap& taken, const SplitShape& shape);

/// Enlarges the shape by Round(pageWidth / 35) in width and Round(pageHeight / 30) in
/// height (page pixels) about its centre, then recomputes the corners.
void GrowSplit(SplitShape& shape, int pageWidth, int pageHeight);

} // namespace tilvane::detect
