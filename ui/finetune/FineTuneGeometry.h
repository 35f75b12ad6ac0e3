#pragma once

// The arithmetic of the fine-tune dialog: what each corner view shows, where the dialog
// opens, and the nudges and size steps it applies to a split. Plain functions without
// widgets; the dialog calls them and paints.
//
// Page points are page pixels (origin at the page's top-left pixel, y downwards); screen and
// client points are whole pixels.

#include "detect/SplitGeometry.h"
#include "ui/pageview/SplitEditing.h"

namespace tilvane::ui {

/// Size of a corner view, and the point of it where the corner sits (width div 2, twice).
inline constexpr int kCornerViewWidth = 192;
inline constexpr int kCornerViewHeight = 191;
inline constexpr int kCornerViewCentre = kCornerViewWidth / 2;

/// The part of the page a corner view copies at 1:1: `width` x `height` page pixels from
/// (srcX, srcY) to (dstX, dstY) of the view. Empty (width or height <= 0) when the view lies
/// wholly outside the page; the rest of the view stays white.
struct CornerViewCopy {
    int srcX = 0;
    int srcY = 0;
    int dstX = 0;
    int dstY = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

/// The view of `viewWidth` x `viewHeight` around `corner` puts the page pixel
/// (Round(corner X - viewWidth div 2), Round(corner Y - viewWidth div 2)) at its top-left,
/// so the corner stays at (viewWidth div 2, viewWidth div 2) even at the page border; only
/// the part inside the `pageWidth` x `pageHeight` page is copied.
CornerViewCopy CornerViewSource(detect::PointF corner, int viewWidth, int viewHeight, int pageWidth,
                                int pageHeight);

/// What places the fine-tune dialog: the split's top-right corner (page pixels) and the view
/// scale; the left edge of the window's lower panel and the top of the page panel in the
/// window's client coordinates; the client-to-screen offset; the screen and the dialog.
struct FineTunePlacement {
    detect::PointF topRight;
    long double rx = 1;
    int lowerPanelLeft = 0;
    int pagePanelTop = 0;
    IntPoint clientOrigin; ///< screen position of the client point (0, 0)
    int screenLeft = 0;
    int screenTop = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    int dialogWidth = 0;
    int dialogHeight = 0;
};

/// The dialog's top-left on the screen: beside the split's top-right corner in the view,
/// X = min(Round(corner X * rx) + lower panel left + 4, screen width - dialog width),
/// Y = min(Round(corner Y * rx) + page panel top, screen height - dialog height) in client
/// coordinates, taken to the screen and limited once more so that the whole dialog stays on
/// the screen (its top-left never leaves the screen either).
IntPoint FineTunePosition(const FineTunePlacement& p);

/// Moves the four corners and the centre of `shape` by (dx * increment, dy * increment) page
/// pixels; size and angle stay.
void NudgeSplit(detect::SplitShape& shape, int dx, int dy, int increment);

/// Adds `delta` page pixels to the width and the height and recomputes the corners. A step
/// that would leave the width or the height at zero or below changes nothing and gives false.
bool ResizeSplit(detect::SplitShape& shape, long double delta);

} // namespace tilvane::ui
