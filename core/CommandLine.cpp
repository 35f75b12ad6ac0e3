#include "core/CommandLine.h"

#include "core/FileSystem.h"

#include <QDir>

namespace tilvane::core {

TCommandLine ParseCommandLine(const QStringList& arguments) {
    TCommandLine result;
    if (arguments.size() < 2 || arguments.at(1).isEmpty())
        return result;
    const QString& first = arguments.at(1);
    if (first == QLatin1String("uninstall"))
        result.word = TStartWord::swUninstall;
    else if (first == QLatin1String("debug"))
        result.word = TStartWord::swDebug;
    else if (first == QLatin1String("saveas"))
        result.word = TStartWord::swSaveAs;
    else {
        result.word = TStartWord::swPath;
        result.path = first;
    }
    return result;
}

bool ForwardsToRunningInstance(const TCommandLine& commandLine) {
    return commandLine.word == TStartWord::swPath;
}

QString ForwardedPath(const TCommandLine& commandLine) {
    if (!ForwardsToRunningInstance(commandLine))
        return {};
    // The working folder with its own bytes: a folder name that is not UTF-8 must survive.
    if (QDir::isAbsolutePath(commandLine.path))
        return QDir::cleanPath(commandLine.path);
    return QDir::cleanPath(CurrentFolder() + QLatin1Char('/') + commandLine.path);
}

} // namespace tilvane::core
