#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tilvane::testing {

/// Points HOME, XDG_CONFIG_HOME and XDG_STATE_HOME at a fresh temporary folder for the lifetime of
/// the object, so that no test reads or writes the real user's settings.
class TempHome {
  public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return dir_.path(); }
    QString configPath() const { return dir_.path() + QStringLiteral("/config"); }
    /// The window's state folder (the recovery record) is statePath() + "/Tilvane/".
    QString statePath() const { return dir_.path() + QStringLiteral("/state"); }

    /// Writes settings of a user past the first start: no hints panel when the window is
    /// first shown and none after the next page (it would cover the middle of the window,
    /// where tests move the mouse).
    void skipFirstRunHelp() const;

  private:
    QTemporaryDir dir_;
    QByteArray oldHome_;
    QByteArray oldConfig_;
    QByteArray oldState_;
};

} // namespace tilvane::testing
