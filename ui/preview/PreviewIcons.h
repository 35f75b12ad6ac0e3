#pragma once

#include "core/StampFrame.h"

#include <QPixmap>

namespace tilvane::ui {

/// The 18 x 18 icon of a name state, drawn once per process on a transparent background;
/// a null pixmap for `fnUnknown` and values outside the enumeration (they show no icon).
const QPixmap& NameStatusIcon(core::FileNameResult r);

/// The 24 x 24 turn glyphs: 0 a quarter turn clockwise (the right button), 1 counter-clockwise
/// (the left button).
const QPixmap& TurnGlyph(int index);

} // namespace tilvane::ui
