#pragma once

#include "core/IniFile.h"
#include "core/Settings.h"

#include <QString>

namespace tilvane::core {

/// The JPEG quality the format dialog's slider and the --quality option allow.
inline constexpr int kMinJpgQuality = 20;
inline constexpr int kMaxJpgQuality = 100;

/// How Tilvane.ini was found when the settings were read.
struct SettingsReading {
    /// The file was there but could not be read whole (IniFile::Reading::Damaged, a section
    /// other than Parameters, Calibration and Options, or one of them twice): every setting
    /// took its default, since the keys that could be read may not be the user's.
    bool reset = false;
    QString damage;   ///< what was wrong, in plain words
    QString keptCopy; ///< where the file was kept (LoadSettingsKeepingDamaged), else empty
    /// For the user, once: that the settings were reset and where the old file is. Empty
    /// when nothing was reset.
    QString message;
};

/// Reads Tilvane.ini from `dataFolder` into `settings`; missing or unreadable values keep
/// their defaults, and so do values outside what the setting's own dialog or option allows
/// (JPGQuality 20 to 100, FileFormat 0 to 3, ShrinkExpandRatio 2, 5, 10 or 15). The output
/// folder defaults to the user's pictures folder. A file that could not be read whole gives
/// the defaults of every key and is left where it is.
SettingsReading LoadSettings(Settings& settings, const QString& dataFolder);
/// The same at the start of the window: a file that could not be read whole is moved to
/// Tilvane.ini.damaged (replacing an older one), so that no later write replaces it, and
/// `message` says so. A missing file is the first start and says nothing.
SettingsReading LoadSettingsKeepingDamaged(Settings& settings, const QString& dataFolder);
/// The same from a file already read.
void LoadSettings(Settings& settings, const IniFile& ini);
/// Writes every key of Tilvane.ini into `ini` in memory.
void StoreSettings(const Settings& settings, IniFile& ini);
/// Writes every key of Tilvane.ini key by key, replacing the file atomically. A file there
/// that could not be read whole is never written over: it is moved to Tilvane.ini.damaged
/// first and a new file is written. False when the file could not be written, or the damaged
/// one not moved (the old file is then left as it was).
bool SaveSettings(const Settings& settings, const QString& dataFolder);

/// An empty `dataFolder` keeps no settings: loading gives the defaults, saving writes nothing
/// and returns true. A folder that does not exist yet is created by saving.

/// The same for Tilvane_BaseName.ini (section "Parameters": NameBase, NextValue, ValueSize).
/// NextValue outside 1..999999999 and ValueSize outside 3..9 read as their defaults.
void LoadBaseNameSettings(BaseNameSettings& names, const QString& dataFolder);
bool SaveBaseNameSettings(const BaseNameSettings& names, const QString& dataFolder);

} // namespace tilvane::core
