#pragma once

#include <QString>
#include <QStringList>

namespace tilvane::core {

/// What the first command-line argument asks for. The words are compared exactly and
/// case-sensitively: "Debug" is a path, not the debug switch.
enum class TStartWord {
    swNone,      ///< no argument (or an empty one): normal start
    swUninstall, ///< "uninstall": only the uninstall survey
    swDebug,     ///< "debug": normal start with debug mode on
    swSaveAs,    ///< "saveas": normal start with "Save single photo as..." available
    swPath       ///< anything else: a page image to open after start
};

struct TCommandLine {
    TStartWord word = TStartWord::swNone;
    QString path; ///< the argument when `word` is swPath, else empty

    bool debugMode() const { return word == TStartWord::swDebug; }
    bool saveIndividually() const { return word == TStartWord::swSaveAs; }
    bool uninstall() const { return word == TStartWord::swUninstall; }
};

/// Reads the first argument of `arguments` as QCoreApplication::arguments() gives them
/// (program name first). Later arguments are ignored. An empty first argument names no file
/// and counts as no argument.
TCommandLine ParseCommandLine(const QStringList& arguments);

/// True when a second start hands its argument to the instance already running: only a
/// path is forwarded; with no argument or one of the three words the second start ends
/// without telling the running instance.
bool ForwardsToRunningInstance(const TCommandLine& commandLine);

/// What a second start hands to the running instance: the path made absolute against this
/// process's working folder (the running instance has its own); empty when nothing is
/// forwarded.
QString ForwardedPath(const TCommandLine& commandLine);

} // namespace tilvane::core
