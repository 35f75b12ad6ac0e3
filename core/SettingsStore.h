#pragma once

#include "core/IniFile.h"
#include "core/Settings.h"

#include <QString>

namespace tilvane::core {

/// The JPEG quality the format dialog's slider and the --quality option allow.
inline constexpr int kMinJpgQuality = 20;
inline constexpr int kMaxJpgQuality = 100;

/// Reads Tilvane.ini from `dataFolder` into `settings`; missing or unreadable values keep
/// their defaults, and so do values outside what the setting's own dialog or option allows
/// (JPGQuality 20 to 100, FileFormat 0 to 3, ShrinkExpandRatio 2, 5, 10 or 15). The output
/// folder defaults to the user's pictures folder.
void LoadSettings(Settings& settings, const QString& dataFolder);
/// The same from a file already read.
void LoadSettings(Settings& settings, const IniFile& ini);
/// Writes every key of Tilvane.ini into `ini` in memory.
void StoreSettings(const Settings& settings, IniFile& ini);
/// Writes every key of Tilvane.ini key by key, replacing the file atomically. False when the
/// file could not be written (the old file is then left as it was).
bool SaveSettings(const Settings& settings, const QString& dataFolder);

/// An empty `dataFolder` keeps no settings: loading gives the defaults, saving writes nothing
/// and returns true. A folder that does not exist yet is created by saving.

/// The same for Tilvane_BaseName.ini (section "Parameters": NameBase, NextValue, ValueSize).
/// NextValue outside 1..999999999 and ValueSize outside 3..9 read as their defaults.
void LoadBaseNameSettings(BaseNameSettings& names, const QString& dataFolder);
bool SaveBaseNameSettings(const BaseNameSettings& names, const QString& dataFolder);

} // namespace tilvane::core
