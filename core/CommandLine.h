#pragma once

#include <QString>
#include <QStringList>

namespace tilvane::core {

/// What the first command-line argument asks for. The words are compared exactly and
/// case-sensitively: "Debug" is a path, not the debug switch.
enum class StartWord {
    swNone,      ///< no argument (or an empty one): normal start
    swUninstall, ///< "uninstall": only the uninstall survey
    swDebug,     ///< "debug": normal start with debug mode on
    swSaveAs,    ///< "saveas": normal start with "Save single photo as..." available
    swPath       ///< anything else: a page image to open after start
};

struct CommandLine {
    StartWord word = StartWord::swNone;
    QString path; ///< the argument when `word` is swPath, else empty
    /// Every page path when `word` is swPath: the first argument and the non-empty ones after
    /// it (`tilvane a.jpg b.jpg` opens a stack of pages); else empty.
    QStringList paths;

    bool debugMode() const { return word == StartWord::swDebug; }
    bool saveIndividually() const { return word == StartWord::swSaveAs; }
    bool uninstall() const { return word == StartWord::swUninstall; }
};

/// Reads the first argument of `arguments` as QCoreApplication::arguments() gives them
/// (program name first). Later arguments are further page paths when the first is one. An empty first argument names no file
/// and counts as no argument.
CommandLine ParseCommandLine(const QStringList& arguments);

/// True when a second start hands its argument to the instance already running: only a
/// path is forwarded; with no argument or one of the three words the second start ends
/// without telling the running instance.
bool ForwardsToRunningInstance(const CommandLine& commandLine);

/// What a second start hands to the running instance: the path made absolute against this
/// process's working folder (the running instance has its own); empty when nothing is
/// forwarded.
QString ForwardedPath(const CommandLine& commandLine);
/// Every path a second start hands over, each made absolute as ForwardedPath makes the first.
QStringList ForwardedPaths(const CommandLine& commandLine);

} // namespace tilvane::core
