#include "core/CommandLine.h"

#include <QFileInfo>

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
    return QFileInfo(commandLine.path).absoluteFilePath();
}

} // namespace tilvane::core
