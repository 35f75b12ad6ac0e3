#pragma once

#include "core/PageFormat.h"
#include "detect/Bitmap24.h"

#include <QByteArray>
#include <QString>

namespace tilvane::core {

enum class TDecodeStatus {
    Ok,
    CannotOpen,   ///< the file cannot be opened for reading (missing, unreadable)
    CannotDecode, ///< the contents are wrong: truncated, corrupt, empty, beyond the limits
};

/// A decoded page: on Ok a non-empty 24-bit bitmap, otherwise an empty one and a reason
/// meant for the activity log (the user sees the loader's own message).
struct TDecodedPage {
    TDecodeStatus status = TDecodeStatus::CannotDecode;
    detect::Bitmap24 bitmap;
    QString reason;
};

/// Files beyond this size are refused before reading.
inline constexpr qint64 kMaxPageFileBytes = qint64{1} << 31;

/// Reads the file at `path` and decodes it with the loader's decoder (the loader, not the
/// file's contents, picks the decoder, so a PNG named page.jpg fails as a JPEG would).
TDecodedPage DecodePageFile(const QString& path, TPageLoader loader);

/// Decodes bytes already in memory with the loader's decoder; never returns CannotOpen.
TDecodedPage DecodePageBytes(const QByteArray& bytes, TPageLoader loader);

} // namespace tilvane::core
