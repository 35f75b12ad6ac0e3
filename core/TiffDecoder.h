#pragma once

#include "core/ByteSource.h"
#include "core/DecodeFailure.h"
#include "detect/Bitmap24.h"

#include <QByteArray>
#include <QString>

namespace tilvane::core {

/// What the directory of a decoded TIFF image says besides its pixels.
struct TiffPageInfo {
    /// The larger of XResolution and YResolution in dots per inch (a unit of centimetres is
    /// converted); 0 when the directory has none, gives no unit or an unusable value.
    int dpi = 0;
    /// The directory's ICC profile tag (34675) as stored, only read for pages after the
    /// first (the first page's profile is read by ReadIccProfile, without decoding).
    QByteArray iccProfile;
    bool iccTooLarge = false; ///< the tag holds more than kMaxIccProfileBytes; not copied
};

/// Images of a multi-page TIFF that are pages: the first directory always, after it every
/// directory that is not marked a reduced-resolution copy (a thumbnail) of another.
/// Counts at most `limit` of them and reads only the directories, never pixel data; a
/// directory that cannot be read ends the count. 0 when `in` is not a readable TIFF.
int CountTiffPages(ByteSource& in, int limit);

/// Decodes page `page` (0-based, as CountTiffPages counts them; 0 is the first directory)
/// of a TIFF (any photometric interpretation and compression libtiff can turn into RGBA)
/// into a 24-bit bitmap, honouring the orientation tag. Alpha is flattened over white.
/// Refuses images beyond Bitmap24's limits before allocating. On failure returns false,
/// leaves `out` empty and says why in `error`. `admit`, when given, is asked before the page
/// is allocated. `info`, when given, receives what the page's directory says.
bool DecodeTiff(ByteSource& in, detect::Bitmap24* out, DecodeError* error, const AdmitPageFn& admit,
                int page = 0, TiffPageInfo* info = nullptr);
/// The same on bytes in memory; `reason` receives the detail of a failure.
bool DecodeTiff(const QByteArray& bytes, detect::Bitmap24* out, QString* reason);

} // namespace tilvane::core
