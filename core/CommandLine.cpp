/*
 * Sorts the arguments into a start word or a path list, and makes the paths absolute and clean so
 * they can be handed to a running instance. Only a path start is forwarded; for the keyword
 * starts, ForwardedPath and ForwardedPaths give empty results.
 */
#include "core/CommandLine.h"

#include "core/FileSystem.h"

#include <QDir>

namespace tilvane::core {

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine result;
    // No argument, or an empty first argument, returns the default-constructed result.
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
        // Starting at index 1 means paths also holds the first path; empty arguments are skipped.
        for (qsizetype i = 1; i < arguments.size(); ++i)
            if (!arguments.at(i).isEmpty())
                result.paths << arguments.at(i);
    }
    return result;
}

bool ForwardsToRunningInstance(const CommandLine& commandLine) {
    return commandLine.word == StartWord::swPath;
}

namespace {
QString MadeAbsolute(const QString& path) {
    // The working folder with its own bytes: a folder name that is not UTF-8 must survive.
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    // cleanPath folds dot segments: from folder /home/x, "a/../b.png" becomes /home/x/b.png.
    return QDir::cleanPath(CurrentFolder() + QLatin1Char('/') + path);
}
} // namespace

QString ForwardedPath(const CommandLine& commandLine) {
    if (!ForwardsToRunningInstance(commandLine))
        return {};
    return MadeAbsolute(commandLine.path);
}

QStringList ForwardedPaths(const CommandLine& commandLine) {
    QStringList paths;
    if (ForwardsToRunningInstance(commandLine))
        for (const QString& path : commandLine.paths)
            paths << MadeAbsolute(path);
    return paths;
}

} // namespace tilvane::core
