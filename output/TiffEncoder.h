#pragma once

#include "detect/Bitmap24.h"
#include "output/EmbeddedMetadata.h"

#include <QByteArray>
#include <QString>

namespace tilvane::output {

/// Encodes a bitmap as a 24-bit RGB TIFF (one directory, LZW with horizontal predictor,
/// strips of about 8 KiB). A `dpi` above 0 is written as XResolution and YResolution with
/// ResolutionUnit inch, so the image prints at its true size; 0 or less writes no
/// resolution. Returns false with a reason for an empty bitmap or an encoder failure.
/// `meta`, when given: the ICC profile in tag 34675, the XMP packet in tag 700.
bool EncodeTiff(const detect::Bitmap24& bitmap, int dpi, QByteArray* out, QString* reason,
                const EmbeddedMetadata* meta = nullptr);

} // namespace tilvane::output
