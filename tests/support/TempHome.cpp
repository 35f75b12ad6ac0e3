/*
 * Points the home, config and state variables at the temporary folder on construction, and puts
 * the saved values back on destruction, so settings code sees only the test's folder.
 */
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace tilvane::testing {

TempHome::TempHome()
    : oldHome_(qgetenv("HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME")),
      oldState_(qgetenv("XDG_STATE_HOME")) {
    // Only the config folder is created here; the state folder is not.
    QDir().mkpath(configPath());
    qputenv("HOME", dir_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", configPath().toLocal8Bit());
    qputenv("XDG_STATE_HOME", statePath().toLocal8Bit());
}

TempHome::~TempHome() {
    qputenv("HOME", oldHome_);
    qputenv("XDG_CONFIG_HOME", oldConfig_);
    // A variable that was unset before is unset again rather than set to an empty value.
    if (oldState_.isNull())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", oldState_);
}

void TempHome::skipFirstRunHelp() const {
    const QString folder = configPath() + QStringLiteral("/Vantrel/Tilvane/");
    QDir().mkpath(folder);
    QFile ini(folder + QStringLiteral("Tilvane.ini"));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[Parameters]\r\nShowHintsOnStartup=0\r\nProcessCount=1\r\n");
}

} // namespace tilvane::testing
