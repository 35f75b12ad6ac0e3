#pragma once

// The size the zoom window gives a stamp in each of its modes. A plain function without
// widgets, so that a table of cases tests it; the window calls it and sizes its image.

namespace tilvane::ui {

/// The four modes of the zoom window, one per toggle button.
enum class ZoomMode : int {
    zm100 = 0,       ///< "100%": the bitmap's own size
    zmFitWidth = 1,  ///< "Fit to width"
    zmFitHeight = 2, ///< "Fit to height"
    zmPercent = 3,   ///< "Enter %"
};

/// The largest side a shown image gets (the largest size a widget can take).
inline constexpr int kMaxZoomSide = 16777215;

/// Size of the shown stamp and whether the picture is stretched to it.
struct ZoomSize {
    int width = 0;
    int height = 0;
    bool stretched = false;
    friend bool operator==(const ZoomSize&, const ZoomSize&) = default;
};

/// The shown size of a `bitmapWidth` x `bitmapHeight` stamp (W x H) in a scroll box whose
/// client area is `clientWidth` x `clientHeight`, computed in extended precision in this
/// order, Trunc cutting towards zero:
/// - zm100: W x H, not stretched;
/// - zmFitWidth: w = clientWidth - 20, h = Trunc(H * (w / W));
/// - zmFitHeight: h = clientHeight - 20, w = Trunc(W * (h / H));
/// - zmPercent: w = Trunc(W * p / 100), h = Trunc(H * p / 100), p = `percent`.
/// Sides are kept within 0 .. kMaxZoomSide; an empty bitmap gives 0 x 0.
ZoomSize ZoomedSize(ZoomMode mode, int bitmapWidth, int bitmapHeight, int clientWidth,
                    int clientHeight, int percent);

} // namespace tilvane::ui
