#pragma once

#include "core/ByteSource.h"
#include "core/DecodeFailure.h"
#include "detect/Bitmap24.h"

#include <QByteArray>
#include <QString>

namespace tilvane::core {

/// Decodes a JPEG (baseline or progressive; YCbCr, RGB, grey, CMYK or YCCK) into a 24-bit
/// bitmap. Refuses images beyond Bitmap24's limits before allocating and treats a stream
/// that ends early as an error. On failure returns false, leaves `out` empty and says why
/// in `error`. `admit`, when given, is asked before the page is allocated.
bool DecodeJpeg(ByteSource& in, detect::Bitmap24* out, DecodeError* error,
                const AdmitPageFn& admit);
/// The same on bytes in memory; `reason` receives the detail of a failure.
bool DecodeJpeg(const QByteArray& bytes, detect::Bitmap24* out, QString* reason);

} // namespace tilvane::core
