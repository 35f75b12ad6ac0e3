#pragma once

#include "core/Settings.h"
#include "detect/Bitmap24.h"

#include <QByteArray>
#include <QString>

namespace tilvane::output {

/// Encodes a stamp or page bitmap in one of the output formats. `jpgQuality` and `dpi`
/// are used by JPEG only (density written in the JFIF header, low 16 bits, unit inches);
/// any format value outside the enumeration is taken as JPEG. Returns false with a reason
/// when the bitmap is empty or the encoder fails.
bool EncodeImage(const detect::Bitmap24& bitmap, core::TFileFormat format, int jpgQuality, int dpi,
                 QByteArray* out, QString* reason);

} // namespace tilvane::output
