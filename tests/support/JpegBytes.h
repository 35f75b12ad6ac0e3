#pragma once

#include "tests/support/JpegEncode.h"

#include <QByteArray>

namespace tilvane::testing {

/// EncodeJpeg, as the bytes of a file read by Qt.
inline QByteArray EncodeJpegRows(int w, int h, J_COLOR_SPACE space, int components,
                                 const std::function<const unsigned char*(int y)>& row,
                                 const JpegOptions& options = {}) {
    const std::vector<unsigned char> jpeg = EncodeJpeg(w, h, space, components, row, options);
    return QByteArray(reinterpret_cast<const char*>(jpeg.data()),
                      static_cast<qsizetype>(jpeg.size()));
}

} // namespace tilvane::testing
