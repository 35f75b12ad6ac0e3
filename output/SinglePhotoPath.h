#pragma once

#include <QString>

namespace tilvane::output {

/// The path "Save single photo as..." writes to, from the path the save dialog returned
/// and the output format (0 JPEG, 1 TIFF, 2 PNG, 3 GIF; anything else is JPEG). The
/// format's extension is appended unless the name already ends with one the format
/// accepts (".JPG"/"JPEG", ".TIF"/"TIFF", ".PNG", ".GIF", compared upper-cased).
/// Returns an empty text when the typed name is empty or blank, or is nothing but an
/// extension (".jpg"): that would be a hidden file without a name.
QString SinglePhotoPath(const QString& chosenPath, int fileFormat);

} // namespace tilvane::output
