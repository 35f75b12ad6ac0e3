#pragma once

#include <QString>

#include <optional>

class QIODevice;

namespace tilvane::core {
class InputFile;
}

namespace tilvane::core {

/// The resolution of an image file in dots per inch, from its EXIF block or JFIF header.
///
/// EXIF: the file starts with FF D8; the APP1 marker FF E1 is looked for right after it,
/// after a JFIF APP0 segment (at byte 20), or by scanning on two bytes at a time (at most
/// 1001 steps). When found, the first image directory of its TIFF structure gives
/// XResolution (282) and YResolution (283), each numerator div denominator (0 when the
/// denominator is 0); the result is the larger of the two, 0 when neither tag is there,
/// and the JFIF header is then not consulted.
/// JFIF: otherwise the first 50 bytes are searched for "JFIF\0"; the result is the largest
/// of 96 and the two densities (the units byte is not looked at).
/// Otherwise 96.
///
/// Returns nullopt when the file cannot be opened or read as far as the structures above
/// claim (a truncated or hostile EXIF block, an offset that leads outside the segment's
/// declared length); callers take 96 then. Never reads outside the EXIF segment once found.
/// Only regular files are opened (see InputFile).
std::optional<int> ReadImageDPI(const QString& path);

/// The same on a page file already open; its read position is not used.
std::optional<int> ReadImageDPI(InputFile& input);

/// The same on an open, seekable device; the position is left anywhere.
std::optional<int> ReadImageDPI(QIODevice& device);

} // namespace tilvane::core
