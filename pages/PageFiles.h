#pragma once

#include <QString>
#include <QStringList>

namespace tilvane::pages {

/// True when the name ends in an extension of a page file the program reads, in any case:
/// jpg, jpeg, jpe, bmp, png, gif, tif, tiff or pdf. Looks at the name only.
bool IsPageFileName(const QString& path);

/// The page files directly in `folder` (not in its subfolders): regular files, or links to
/// them, whose names pass IsPageFileName and do not start with "." (hidden), as full paths
/// in natural order (see NaturalLess). Reads the folder's entries only, never a file, and
/// looks a name up only when the folder's listing does not say what kind it is, so a folder
/// of thousands of pages is listed at once. Names keep their bytes (see core::DecodeFileName).
/// Empty when the folder cannot be read.
QStringList PageFilesInFolder(const QString& folder);

} // namespace tilvane::pages
