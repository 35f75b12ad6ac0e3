#pragma once

#include "detect/Bitmap24.h"

#include <QImage>

namespace tilvane::ui {

/// A QImage over the pixels of a 24-bit bitmap, without copying; valid while `bitmap` lives
/// and is not resized.
inline QImage WrapBitmap(const detect::Bitmap24& bitmap) {
    if (bitmap.isEmpty())
        return {};
    return QImage(bitmap.bits(), bitmap.width(), bitmap.height(),
                  static_cast<qsizetype>(bitmap.rowBytes()), QImage::Format_BGR888);
}

} // namespace tilvane::ui
