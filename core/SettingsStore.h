#pragma once

#include "core/Settings.h"

#include <QString>

namespace tilvane::core {

/// Reads Tilvane.ini from `dataFolder` into `settings`; missing or unreadable values keep
/// their defaults. The output folder defaults to the user's pictures folder.
void LoadSettings(Settings& settings, const QString& dataFolder);
/// Writes every key of Tilvane.ini key by key, replacing the file atomically. False when the
/// file could not be written (the old file is then left as it was).
bool SaveSettings(const Settings& settings, const QString& dataFolder);

/// An empty `dataFolder` keeps no settings: loading gives the defaults, saving writes nothing
/// and returns true. A folder that does not exist yet is created by saving.

/// The same for Tilvane_BaseName.ini (section "Parameters": NameBase, NextValue, ValueSize).
/// ValueSize is brought into 3..9 on loading.
void LoadBaseNameSettings(BaseNameSettings& names, const QString& dataFolder);
bool SaveBaseNameSettings(const BaseNameSettings& names, const QString& dataFolder);

} // namespace tilvane::core
