#pragma once

#include "core/ByteSource.h"
#include "core/DecodeFailure.h"
#include "detect/Bitmap24.h"

#include <QByteArray>
#include <QString>

namespace tilvane::core {

/// Decodes a Windows or OS/2 bitmap file into a 24-bit bitmap.
///
/// Headers: OS/2 core (12 bytes), BITMAPINFOHEADER (40), its V2/V3 extensions (52, 56),
/// OS/2 2.x (64) and V4/V5 (108, 124). Pixels: 1, 4 and 8 bits through the palette,
/// uncompressed or RLE8/RLE4; 16 bits (555 by default, or bit fields such as 565);
/// 24 bits; 32 bits (B, G, R, unused by default, or bit fields). Rows bottom-up or
/// top-down (negative height). An alpha bit field is flattened over white unless every
/// pixel's alpha is zero (many writers leave it so for opaque images).
/// Every offset and size is checked against the data; indices beyond the palette come out
/// black. Refuses images beyond Bitmap24's limits before allocating. On failure returns
/// false, leaves `out` empty and says why in `error`. Reads only the header and then the part
/// of the file the image can use. `admit`, when given, is asked before the page is allocated.
bool DecodeBmp(ByteSource& in, detect::Bitmap24* out, DecodeError* error, const AdmitPageFn& admit);
/// The same on bytes in memory; `reason` receives the detail of a failure.
bool DecodeBmp(const QByteArray& bytes, detect::Bitmap24* out, QString* reason);

/// Encodes a bitmap as an uncompressed 24-bit bottom-up BMP with a BITMAPINFOHEADER and a
/// resolution of 96 DPI. An empty bitmap gives an empty array.
QByteArray EncodeBmp(const detect::Bitmap24& bitmap);

} // namespace tilvane::core
