/*
 * Returns the first existing sample folder, beside the program or under ../share/tilvane/samples,
 * with a trailing slash.
 */
#include "SampleFolder.h"

#include <QDir>
#include <QFileInfo>

namespace tilvane::core {

QString SampleFolder(const QString& programFolder) {
    const QDir program(programFolder);
    const QString beside = program.filePath(QStringLiteral("samples"));
    // cleanPath folds the "..", so a program folder /opt/x/bin gives /opt/x/share/tilvane/samples.
    const QString installed =
        QDir::cleanPath(program.filePath(QStringLiteral("../share/tilvane/samples")));
    for (const QString& folder : {beside, installed})
        if (QFileInfo(folder).isDir())
            return folder + QLatin1Char('/');
    return beside + QLatin1Char('/');
}

} // namespace tilvane::core
