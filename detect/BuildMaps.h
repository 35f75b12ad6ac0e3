#pragma once

#include "detect/Bitmap24.h"
#include "detect/Visual.h"

#include <optional>
#include <string>

namespace tilvane::detect {

class MapsDuringDecode;

/// Cells along the shorter page side.
inline constexpr int kMapSizeTarget = 600;

/// Largest grid accepted (a page up to 10 times as long as it is wide); beyond it the maps
/// would take hundreds of megabytes for a strip that holds no stamp layout anyway.
inline constexpr long long kMaxGridCells = 600LL * 6000LL;

/// Reduces `page` to a grid of about 600 cells on its shorter side and fills `visual` with
/// the per-cell measurements (brightness, hue, saturation, entropy), the background
/// histograms, the frequent-value lists and the 0/1 masks (1 = object). Grid cell (x, y)
/// samples page pixel (Trunc(x * invratio), Trunc(y * invratio)); x to the right, y down.
/// `visual` must be value-initialised. Every stage ends with `ProfileStep(stage name)`.
///
/// Returns no value on success. On failure returns the message for the user: a page of a
/// shape no grid fits (empty, or a grid beyond `kMaxGridCells`: a strip more than ten times as
/// long as it is wide) fails before any map is allocated with the plain kEmptyPageText or
/// kThinPageText; a stage that fails says "Error during image preparation, shrink. x=...,
/// y=...", the stages that ran keep their results and the remaining ones do not run.
/// `early`, when given, may have swept the page while it was decoded (see MapsDuringDecode);
/// its maps and counts are then taken instead of sweeping again, with the same result.
std::optional<std::string> BuildMaps(const Bitmap24& page, VisualMaps& visual,
                                     MapsDuringDecode* early = nullptr);

/// Stage 1 of BuildMaps for a page of width x height pixels: the grid size, the maps at that
/// size (storage of the same size is kept as it is), the lists reserved and the histograms
/// cleared. Fails as BuildMaps does for a page of a shape no grid fits. Needs only the size,
/// so the maps can be made while the page is still being decoded.
std::optional<std::string> SizeMaps(int width, int height, VisualMaps& visual);

inline constexpr const char* kEmptyPageText = "The page is empty; there are no stamps to find.";
inline constexpr const char* kThinPageText =
    "The page is too narrow to find stamps in: one side is more than ten times the other.";

} // namespace tilvane::detect
