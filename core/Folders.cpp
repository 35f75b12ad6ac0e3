/*
 * Builds the program's standard folders from QStandardPaths, falling back to paths under the home
 * folder when the system reports none. Both MyPicturesFolder and DataFolder return paths ending in
 * "/". ForceFolder creates missing folders one level at a time.
 */
#include "core/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tilvane::core {

QString WithTrailingSeparator(QString folder) {
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

bool ForceFolder(const QString& folder) {
    if (folder.isEmpty())
        return false;
    if (QFileInfo(folder).isDir())
        return true;
    QDir root;
    // Every prefix that ends just before a separator, then the whole path.
    for (qsizetype i = 1; i <= folder.size(); ++i) {
        if (i < folder.size() && folder.at(i) != QLatin1Char('/'))
            continue;
        const QString prefix = folder.left(i);
        if (QFileInfo(prefix).isDir())
            continue;
        // A prefix that cannot be made, because it is a file or mkdir fails, ends the attempt with
        // false.
        if (!root.mkdir(prefix))
            return false;
    }
    return QFileInfo(folder).isDir();
}

QString MyPicturesFolder() {
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty())
        pictures = QDir::homePath() + QStringLiteral("/Pictures");
    return WithTrailingSeparator(pictures);
}

QString DataFolder() {
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    const QString folder = WithTrailingSeparator(config) + QStringLiteral("Vantrel/Tilvane/");
    ForceFolder(folder);
    return folder;
}

} // namespace tilvane::core
