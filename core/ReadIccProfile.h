#pragma once

#include "core/ByteSource.h"
#include "core/PageFormat.h"

#include <QByteArray>
#include <QString>

namespace tilvane::core {

/// A profile beyond this is refused: real scanner and camera profiles are a few kilobytes to
/// a few hundred, and every stamp of the page carries a copy.
inline constexpr qsizetype kMaxIccProfileBytes = qsizetype{4} << 20;

/// What a page file says about its colours.
struct IccProfileRead {
    QByteArray profile; ///< the embedded ICC profile, byte for byte; empty when none is kept
    QString dropped;    ///< why a profile that is there is not kept; empty otherwise
};

/// Reads the embedded ICC profile of a page file without decoding its pixels: JPEG APP2
/// "ICC_PROFILE" chunks (joined by their sequence numbers, before the first scan), PNG iCCP
/// (inflated; before the image data), TIFF tag 34675 of the first image. GIF and BMP pages
/// have none. The page is decoded to 8-bit RGB, so only a profile for RGB data describes its
/// pixels; a grey or CMYK profile is dropped. A profile is also dropped when it is beyond
/// kMaxIccProfileBytes, its chunks are missing, repeated or out of order, it does not
/// inflate, or its header or tag table is inconsistent with its length. Reads only the
/// file's structure up to the image data and never allocates beyond the limit above.
IccProfileRead ReadIccProfile(ByteSource& in, PageLoader loader);

/// True when `profile` is an ICC profile for RGB data whose header and tag table agree with
/// its length; otherwise false and, when given, why.
bool IccProfileUsable(const QByteArray& profile, QString* why = nullptr);

} // namespace tilvane::core
