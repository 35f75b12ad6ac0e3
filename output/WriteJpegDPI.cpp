/*
 * Overwrites the JFIF density fields of a JPEG, in memory or in place in a file, with dots per
 * inch and two 16-bit values.
 */
#include "WriteJpegDPI.h"

#include <QFile>

namespace tilvane::output {

namespace {

constexpr int kSearchBytes = 50;
constexpr int kUnitsAt = 7;
constexpr int kFieldBytes = 5; // units, X density, Y density

qsizetype findJfif(const QByteArray& head) {
    static const char kJfif[5] = {'J', 'F', 'I', 'F', '\0'};
    return head.left(kSearchBytes).indexOf(QByteArrayView(kJfif, 5));
}

QByteArray densityFields(int x, int y) {
    // Only the low 16 bits are kept: 300 gives 0x012C, written as bytes 1 and 44, and -1 gives
    // 0xFFFF.
    const auto ux = static_cast<unsigned>(x) & 0xFFFFu;
    const auto uy = static_cast<unsigned>(y) & 0xFFFFu;
    const char fields[kFieldBytes] = {1, static_cast<char>(ux >> 8), static_cast<char>(ux & 0xFF),
                                      static_cast<char>(uy >> 8), static_cast<char>(uy & 0xFF)};
    return QByteArray(fields, kFieldBytes);
}

} // namespace

bool WriteJpegDPI(QByteArray* jpeg, int x, int y) {
    const qsizetype at = findJfif(*jpeg);
    // The five bytes at + 7 to + 11 must all lie inside the data.
    if (at < 0 || at + kUnitsAt + kFieldBytes > jpeg->size())
        return false;
    jpeg->replace(at + kUnitsAt, kFieldBytes, densityFields(x, y));
    return true;
}

bool WriteJpegDPI(const QString& path, int x, int y) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return false;
    // Only the first 50 bytes are read to find the identifier; the seek below sets the write
    // position on its own.
    const qsizetype at = findJfif(file.read(kSearchBytes));
    // The bound is checked against the whole file, not just the bytes read.
    if (at < 0 || at + kUnitsAt + kFieldBytes > file.size())
        return false;
    const QByteArray fields = densityFields(x, y);
    return file.seek(at + kUnitsAt) && file.write(fields) == fields.size() && file.flush();
}

} // namespace tilvane::output
