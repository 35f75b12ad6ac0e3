/*
 * Turns the save dialog's path into the file for a single saved photo, adding the format's
 * extension and refusing names that are blank.
 */
#include "SinglePhotoPath.h"

#include "output/OutputFormat.h"

namespace tilvane::output {

QString SinglePhotoPath(const QString& chosenPath, int fileFormat) {
    const QString name = chosenPath.mid(chosenPath.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.trimmed().isEmpty())
        return {};
    QString path = chosenPath;
    QString fullName = name;
    if (!AcceptedEndings(fileFormat).contains(name.right(4).toUpper())) {
        path += FormatExtension(fileFormat);
        fullName += FormatExtension(fileFormat);
    }
    // Checked on the final name, so " .png" keeps its ending but its blank stem is refused.
    const qsizetype dot = fullName.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && fullName.left(dot).trimmed().isEmpty())
        return {};
    return path;
}

} // namespace tilvane::output
