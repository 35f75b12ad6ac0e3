#pragma once

#include <QByteArray>
#include <QString>

namespace tilvane::output {

/// Sets the JFIF density of a JPEG: searches the first 50 bytes for "JFIF\0" and writes,
/// relative to the "J", the unit byte 1 (dots per inch) at + 7 and the low 16 bits of `x`
/// and `y` big-endian at + 8 and + 10. Nothing else changes.
/// False when the identifier is not there, the fields would lie beyond the end of the data,
/// or (for the file form) the file cannot be opened for reading and writing or written.
bool WriteJpegDPI(const QString& path, int x, int y);
bool WriteJpegDPI(QByteArray* jpeg, int x, int y);

} // namespace tilvane::output
