#pragma once

#include "core/ByteSource.h"
#include "core/DecodeFailure.h"
#include "detect/Bitmap24.h"
#include "detect/PageRowSink.h"

#include <QByteArray>
#include <QString>

namespace tilvane::core {

/// Decodes a PNG of any colour type and bit depth (palette, grey, grey + alpha, RGB, RGBA,
/// 1 to 16 bits, interlaced or not) into a 24-bit bitmap. Alpha and a transparent colour
/// are flattened over white; 16-bit samples are scaled to 8 bits with rounding; gamma and
/// resolution chunks are ignored. Refuses images beyond Bitmap24's limits before
/// allocating. On failure returns false, leaves `out` empty and says why in `error`.
/// `admit`, when given, is asked before the page is allocated. `rows`, when given, is told
/// of the rows as they are written when the image is not interlaced.
bool DecodePng(ByteSource& in, detect::Bitmap24* out, DecodeError* error, const AdmitPageFn& admit,
               detect::PageRowSink* rows = nullptr);
/// The same on bytes in memory; `reason` receives the detail of a failure.
bool DecodePng(const QByteArray& bytes, detect::Bitmap24* out, QString* reason);

} // namespace tilvane::core
