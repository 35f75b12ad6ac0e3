#pragma once

#include "core/ByteSource.h"
#include "core/DecodeFailure.h"
#include "detect/Bitmap24.h"

#include <QByteArray>
#include <QString>

namespace tilvane::core {

/// Decodes the first directory of a TIFF (any photometric interpretation and compression
/// libtiff can turn into RGBA) into a 24-bit bitmap, honouring the orientation tag. Alpha
/// is flattened over white. Refuses images beyond Bitmap24's limits before allocating.
/// On failure returns false, leaves `out` empty and says why in `error`.
/// `admit`, when given, is asked before the page is allocated.
bool DecodeTiff(ByteSource& in, detect::Bitmap24* out, DecodeError* error,
                const AdmitPageFn& admit);
/// The same on bytes in memory; `reason` receives the detail of a failure.
bool DecodeTiff(const QByteArray& bytes, detect::Bitmap24* out, QString* reason);

} // namespace tilvane::core
