#pragma once

#include "detect/Bitmap24.h"

#include <QByteArray>
#include <QString>

namespace tilvane::output {

/// Encodes a bitmap as a baseline YCbCr JPEG at `quality` (clamped to 1..100) with a JFIF
/// header (identifier at byte 6) whose density unit is 1 (dots per inch) and whose X and Y
/// densities are the low 16 bits of `dpi` (70000 becomes 4464, as the field holds no more).
/// Returns false with a reason for an empty bitmap or an encoder failure.
bool EncodeJpeg(const detect::Bitmap24& bitmap, int quality, int dpi, QByteArray* out,
                QString* reason);

} // namespace tilvane::output
