/*
 * Picks a page loader from a path's extension, ignoring case, and gives each loader its first
 * progress text; anything unrecognised goes to the JPEG loader.
 */
#include "PageFormat.h"

namespace tilvane::core {

QString UpperExtension(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    // Upper-casing lets "page.Tiff" match "TIFF" in LoaderFor.
    return path.mid(dot + 1, 100).toUpper();
}

PageLoader LoaderFor(const QString& path) {
    const QString ext = UpperExtension(path);
    if (ext == QLatin1String("BMP"))
        return PageLoader::LoadBMPFile;
    if (ext == QLatin1String("PNG"))
        return PageLoader::LoadPNG;
    if (ext == QLatin1String("TIF") || ext == QLatin1String("TIFF"))
        return PageLoader::LoadTIF;
    if (ext == QLatin1String("GIF"))
        return PageLoader::LoadGIF;
    return PageLoader::LoadJPG;
}

QString FirstProgressText(PageLoader loader) {
    switch (loader) {
    case PageLoader::LoadPNG:
        return QStringLiteral("Loading PNG file...");
    case PageLoader::LoadTIF:
        return QStringLiteral("Loading TIF file...");
    case PageLoader::LoadGIF:
        return QStringLiteral("Loading GIF file...");
    case PageLoader::LoadBMPFile:
        return QStringLiteral("Loading BMP file...");
    // JPEG shares the return after the switch, which also covers a value outside the enum.
    case PageLoader::LoadJPG:
        break;
    }
    return QStringLiteral("Loading JPG file...");
}

} // namespace tilvane::core
