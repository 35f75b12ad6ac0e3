#pragma once

#include "detect/Bitmap24.h"

#include <QByteArray>
#include <QString>

namespace tilvane::output {

/// Encodes a bitmap as a single-frame GIF through a palette of at most 256 colours chosen
/// by giflib's median-cut quantiser (GifQuantizeBuffer, no dithering), each entry then set
/// to the mean of the colours mapped to it. Returns false with a reason for an empty bitmap
/// or an encoder failure.
bool EncodeGif(const detect::Bitmap24& bitmap, QByteArray* out, QString* reason);

} // namespace tilvane::output
