#pragma once

#include "detect/Bitmap24.h"
#include "output/EmbeddedMetadata.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace tilvane::output {

/// Encodes a bitmap as an 8-bit-per-channel RGB PNG (zlib level 6). A `dpi` above 0 is
/// written as a pHYs chunk in pixels per metre, Round(dpi / 0.0254) ties to even, so the
/// image prints at its true size; 0 or less writes no pHYs. Returns false with a reason
/// for an empty bitmap or an encoder failure.
/// `meta`, when given: the ICC profile as an iCCP chunk (its bytes unchanged, compressed as
/// the chunk requires), the XMP packet as an uncompressed iTXt chunk "XML:com.adobe.xmp".
bool EncodePng(const detect::Bitmap24& bitmap, int dpi, QByteArray* out, QString* reason,
               const EmbeddedMetadata* meta = nullptr);

/// Pixels per metre of `dpi` dots per inch as the pHYs chunk stores it: Round(dpi / 0.0254),
/// at most 2^31 - 1; 0 for a `dpi` of 0 or less.
std::uint32_t PixelsPerMetre(int dpi);

} // namespace tilvane::output
