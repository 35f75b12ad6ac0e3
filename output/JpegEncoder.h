#pragma once

#include "detect/Bitmap24.h"
#include "output/EmbeddedMetadata.h"

#include <QByteArray>
#include <QString>

namespace tilvane::output {

/// Encodes a bitmap as a baseline YCbCr JPEG at `quality` (clamped to 1..100) with a JFIF
/// header (identifier at byte 6) whose density unit is 1 (dots per inch) and whose X and Y
/// densities are the low 16 bits of `dpi` (70000 becomes 4464, as the field holds no more).
/// `meta`, when given and not empty: an EXIF APP1 segment with the resolution (`dpi`/1 as
/// XResolution and YResolution, inch; only for a `dpi` above 0) follows the JFIF header, so
/// that a reader looking for EXIF there finds the resolution and not the XMP; then the XMP
/// packet as an APP1 segment (left out
/// when it does not fit one segment), then the ICC profile as APP2 "ICC_PROFILE" chunks of at
/// most 65519 bytes each, numbered in order.
/// Returns false with a reason for an empty bitmap or an encoder failure.
bool EncodeJpeg(const detect::Bitmap24& bitmap, int quality, int dpi, QByteArray* out,
                QString* reason, const EmbeddedMetadata* meta = nullptr);

} // namespace tilvane::output
