#pragma once

#include "detect/Bitmap24.h"
#include "detect/Visual.h"

#include <optional>
#include <string>

namespace tilvane::detect {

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
/// Returns no value on success. On failure returns the message for the user
/// ("Error during image preparation, shrink. x=..., y=..."): the stages that ran keep
/// their results and the remaining ones do not run. An empty page, or a grid beyond
/// `kMaxGridCells`, fails before any map is allocated.
std::optional<std::string> BuildMaps(const Bitmap24& page, VisualMaps& visual);

} // namespace tilvane::detect
