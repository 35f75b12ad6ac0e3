/*
 * Maps a FileFormat number to its file extension and to the endings a typed name may already have.
 * Any number other than 1 to 3 falls back to JPEG.
 */
#include "OutputFormat.h"

namespace tilvane::output {

QString FormatExtensionWord(int fileFormat) {
    switch (fileFormat) {
    case 1:
        return QStringLiteral("tif");
    case 2:
        return QStringLiteral("png");
    case 3:
        return QStringLiteral("gif");
    default:
        return QStringLiteral("jpg");
    }
}

QString FormatExtension(int fileFormat) {
    return QLatin1Char('.') + FormatExtensionWord(fileFormat);
}

// Each entry has four characters, so "A.TIFF" matches on "TIFF" and "a.tif" matches on ".TIF".
QStringList AcceptedEndings(int fileFormat) {
    switch (fileFormat) {
    case 1:
        return {QStringLiteral(".TIF"), QStringLiteral("TIFF")};
    case 2:
        return {QStringLiteral(".PNG")};
    case 3:
        return {QStringLiteral(".GIF")};
    default:
        return {QStringLiteral(".JPG"), QStringLiteral("JPEG")};
    }
}

} // namespace tilvane::output
