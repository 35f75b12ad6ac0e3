#pragma once

#include "core/ByteSource.h"
#include "detect/Bitmap24.h"

#include <QByteArray>
#include <QString>

namespace tilvane::core {

/// Decodes a JPEG (baseline or progressive; YCbCr, RGB, grey, CMYK or YCCK) into a 24-bit
/// bitmap. Refuses images beyond Bitmap24's limits before allocating and treats a stream
/// that ends early as an error. On failure returns false, leaves `out` empty and says why
/// in `reason`. `admit`, when given, is asked before the page is allocated.
bool DecodeJpeg(ByteSource& in, detect::Bitmap24* out, QString* reason, const AdmitPageFn& admit);
bool DecodeJpeg(const QByteArray& bytes, detect::Bitmap24* out, QString* reason);

} // namespace tilvane::core
