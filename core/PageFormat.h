#pragma once

#include <QString>

namespace tilvane::core {

/// The page loaders, one per file format; the extension of the path picks one.
enum class PageLoader { LoadJPG, LoadPNG, LoadTIF, LoadGIF, LoadBMPFile };

/// The text after the last "." of `path`, at most 100 characters, in upper case.
/// Empty when the path holds no ".". A dot inside a folder name counts like any other:
/// "C:/a.b/page" gives "B/PAGE", which then falls to the JPEG loader.
QString UpperExtension(const QString& path);

/// The loader for a page file: "BMP" → LoadBMPFile, "PNG" → LoadPNG, "TIF"/"TIFF" →
/// LoadTIF, "GIF" → LoadGIF, every other or missing extension → LoadJPG.
PageLoader LoaderFor(const QString& path);

/// The first progress text a loader shows, e.g. "Loading JPG file...".
QString FirstProgressText(PageLoader loader);

} // namespace tilvane::core
