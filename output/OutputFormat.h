#pragma once

#include <QString>
#include <QStringList>

namespace tilvane::output {

/// Extension with its dot that automatic and committed names receive: ".jpg", ".tif",
/// ".png" or ".gif" for FileFormat 0 to 3 (anything else is taken as JPEG).
QString FormatExtension(int fileFormat);
/// The same without the dot, as put in by the extension change.
QString FormatExtensionWord(int fileFormat);
/// Endings (compared upper-cased, last four characters) that a typed name may already have.
QStringList AcceptedEndings(int fileFormat);

} // namespace tilvane::output
