#pragma once

#include "core/ByteSource.h"
#include "core/DecodeFailure.h"
#include "detect/Bitmap24.h"

#include <QByteArray>
#include <QString>

namespace tilvane::core {

/// Decodes the first frame of a GIF into a 24-bit bitmap of the logical screen size (grown
/// to hold the frame when the frame reaches beyond it). Everything the frame does not
/// cover, and its transparent colour, is white; later frames are not read. Refuses sizes
/// beyond Bitmap24's limits before allocating. On failure returns false, leaves `out`
/// empty and says why in `error`.
/// `admit`, when given, is asked before the page is allocated.
bool DecodeGif(ByteSource& in, detect::Bitmap24* out, DecodeError* error, const AdmitPageFn& admit);
/// The same on bytes in memory; `reason` receives the detail of a failure.
bool DecodeGif(const QByteArray& bytes, detect::Bitmap24* out, QString* reason);

} // namespace tilvane::core
