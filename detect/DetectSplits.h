#pragma once

#include "detect/Bitmap24.h"
#include "detect/DetectionState.h"
#include "detect/SplitGeometry.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tilvane::detect {

class MapsDuringDecode;

/// Finds the stamps on a page: replaces `state` with a fresh recognition state built by
/// `BuildMaps`, allocates a cleared `TakenMap` and `EdgeMap` of its grid size, then fits
/// shapes to the clusters of `mask_color` (after progress(48)) and of `mask_background5`
/// (after progress(75)). Returns the kept shapes, upright, in page pixels, first pass first,
/// before reading order and growth. A failure of the map builder is stored in `*failure`
/// (when given; otherwise cleared) and the run continues with what was built, as the user
/// is told once by the caller. `progress` may be empty. `early`: see BuildMaps.
std::vector<SplitShape> DetectSplitShapes(const Bitmap24& page, DetectionState& state,
                                          const std::function<void(int percent)>& progress,
                                          std::optional<std::string>* failure,
                                          MapsDuringDecode* early = nullptr);

} // namespace tilvane::detect
