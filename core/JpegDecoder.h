#pragma once

#include "core/ByteSource.h"
#include "core/DecodeFailure.h"
#include "detect/Bitmap24.h"
#include "detect/PageRowSink.h"

#include <QByteArray>
#include <QString>

namespace tilvane::core {

/// Decodes a JPEG (baseline or progressive; YCbCr, RGB, grey, CMYK or YCCK) into a 24-bit
/// bitmap. Refuses images beyond Bitmap24's limits before allocating and treats a stream
/// that ends early as an error. On failure returns false, leaves `out` empty and says why
/// in `error`. `admit`, when given, is asked before the page is allocated. `rows`, when
/// given, is told of the rows as they are written when the file has a single scan (its rows
/// come out in order as the file is read); a file of several scans does not call it.
bool DecodeJpeg(ByteSource& in, detect::Bitmap24* out, DecodeError* error, const AdmitPageFn& admit,
                detect::PageRowSink* rows = nullptr);
/// The same on bytes in memory; `reason` receives the detail of a failure.
bool DecodeJpeg(const QByteArray& bytes, detect::Bitmap24* out, QString* reason);

} // namespace tilvane::core
