#pragma once

#include "detect/Bitmap24.h"

#include <QByteArray>
#include <QString>

namespace tilvane::output {

/// Encodes a bitmap as a 24-bit RGB TIFF (one directory, LZW with horizontal predictor,
/// strips of about 8 KiB, no resolution tags). Returns false with a reason for an empty
/// bitmap or an encoder failure.
bool EncodeTiff(const detect::Bitmap24& bitmap, QByteArray* out, QString* reason);

} // namespace tilvane::output
