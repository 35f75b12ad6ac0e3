#pragma once

#include "core/ByteSource.h"
#include "detect/Bitmap24.h"

#include <QByteArray>
#include <QString>

namespace tilvane::core {

/// Decodes the first frame of a GIF into a 24-bit bitmap of the logical screen size (grown
/// to hold the frame when the frame reaches beyond it). Everything the frame does not
/// cover, and its transparent colour, is white; later frames are not read. Refuses sizes
/// beyond Bitmap24's limits before allocating. On failure returns false, leaves `out`
/// empty and says why in `reason`.
/// `admit`, when given, is asked before the page is allocated.
bool DecodeGif(ByteSource& in, detect::Bitmap24* out, QString* reason, const AdmitPageFn& admit);
bool DecodeGif(const QByteArray& bytes, detect::Bitmap24* out, QString* reason);

} // namespace tilvane::core
