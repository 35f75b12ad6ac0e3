#pragma once

#include "core/Settings.h"
#include "detect/Bitmap24.h"
#include "output/EmbeddedMetadata.h"

#include <QByteArray>
#include <QString>

namespace tilvane::output {

/// Encodes a stamp or page bitmap in one of the output formats. `jpgQuality` is used by
/// JPEG only. `dpi` is the resolution in dots per inch: JPEG stores its low 16 bits in the
/// JFIF header, TIFF as XResolution/YResolution in inches, PNG as pHYs in pixels per metre;
/// GIF has no such field. Any format value outside the enumeration is taken as JPEG.
/// `meta` is written into JPEG, PNG and TIFF (see each encoder); GIF has no place for it.
/// Returns false with a reason when the bitmap is empty or the encoder fails.
bool EncodeImage(const detect::Bitmap24& bitmap, core::StampFileFormat format, int jpgQuality,
                 int dpi, QByteArray* out, QString* reason, const EmbeddedMetadata& meta = {});

} // namespace tilvane::output
