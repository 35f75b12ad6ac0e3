#pragma once

#include "detect/Bitmap24.h"

#include <QByteArray>
#include <QString>

namespace tilvane::output {

/// Encodes a bitmap as an 8-bit-per-channel RGB PNG (zlib level 6, no resolution chunk).
/// Returns false with a reason for an empty bitmap or an encoder failure.
bool EncodePng(const detect::Bitmap24& bitmap, QByteArray* out, QString* reason);

} // namespace tilvane::output
