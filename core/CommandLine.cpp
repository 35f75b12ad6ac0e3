#include "core/CommandLine.h"

#include "core/FileSystem.h"

#include <QDir>

namespace tilvane::core {

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine result;
    if (arguments.size() < 2 || arguments.at(1).isEmpty())
        return result;
    const QString& first = arguments.at(1);
    if (first == QLatin1String("uninstall"))
        result.word = StartWord::swUninstall;
    else if (first == QLatin1String("debug"))
        result.word = StartWord::swDebug;
    else if (first == QLatin1String("saveas"))
        result.word = StartWord::swSaveAs;
    else {
        result.word = StartWord::swPath;
        result.path = first;
    }
    return result;
}

bool ForwardsToRunningInstance(const CommandLine& commandLine) {
    return commandLine.word == StartWord::swPath;
}

QString ForwardedPath(const CommandLine& commandLine) {
    if (!ForwardsToRunningInstance(commandLine))
        return {};
    // The working folder with its own bytes: a folder name that is not UTF-8 must survive.
    if (QDir::isAbsolutePath(commandLine.path))
        return QDir::cleanPath(commandLine.path);
    return QDir::cleanPath(CurrentFolder() + QLatin1Char('/') + commandLine.path);
}

} // namespace tilvane::core
