#pragma once

// The loupe shown while a corner or an edge of a split is dragged: a round magnifier of the
// page under the pointer, so that the corner can be put on the tip of a perforation tooth.

#include "detect/Bitmap24.h"

#include <QPointF>
#include <QRect>
#include <QSize>

class QPainter;

namespace tilvane::ui {

/// How much more the loupe magnifies than the view shows the page.
inline constexpr int kLoupeMagnification = 3;
/// Its diameter in view pixels.
inline constexpr int kLoupeDiameter = 160;

/// Where the loupe goes (view pixels): beside the pointer, on the side away from the dragged
/// frame's centre, a gap clear of the pointer. Where that side leaves the view, the loupe goes
/// to the other side along that axis; it never leaves a view that can hold it.
QRect LoupePlacement(QPoint pointer, QPointF frameCentre, int diameter, QSize view);

/// Paints the loupe into `target` (a square): the page around page point `at` magnified to
/// kLoupeMagnification times the view scale `rx`, clipped to a circle, with a cross hair at its
/// centre. The page beyond its edges shows grey. Reads only the page pixels it shows.
void PaintLoupe(QPainter& painter, const detect::Bitmap24& page, QPointF at, long double rx,
                const QRect& target);

} // namespace tilvane::ui
