#include "PageFormat.h"

namespace tilvane::core {

QString UpperExtension(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    return path.mid(dot + 1, 100).toUpper();
}

TPageLoader LoaderFor(const QString& path) {
    const QString ext = UpperExtension(path);
    if (ext == QLatin1String("BMP"))
        return TPageLoader::LoadBMPFile;
    if (ext == QLatin1String("PNG"))
        return TPageLoader::LoadPNG;
    if (ext == QLatin1String("TIF") || ext == QLatin1String("TIFF"))
        return TPageLoader::LoadTIF;
    if (ext == QLatin1String("GIF"))
        return TPageLoader::LoadGIF;
    return TPageLoader::LoadJPG;
}

QString FirstProgressText(TPageLoader loader) {
    switch (loader) {
    case TPageLoader::LoadPNG:
        return QStringLiteral("Loading PNG file...");
    case TPageLoader::LoadTIF:
        return QStringLiteral("Loading TIF file...");
    case TPageLoader::LoadGIF:
        return QStringLiteral("Loading GIF file...");
    case TPageLoader::LoadBMPFile:
        return QStringLiteral("Loading BMP file...");
    case TPageLoader::LoadJPG:
        break;
    }
    return QStringLiteral("Loading JPG file...");
}

} // namespace tilvane::core
