#pragma once

#include <QString>

namespace tilvane::core {

/// `folder` with a "/" appended when it is not empty and does not end with one.
QString WithTrailingSeparator(QString folder);

/// Creates `folder` level by level: for every prefix ending at a separator (and the whole
/// path), the folder is made when missing. Stops early when the whole path already exists.
/// True when the folder exists afterwards.
bool ForceFolder(const QString& folder);

/// The user's pictures folder with a trailing "/". When the system reports none, the home
/// folder + "/Pictures/" is used (the folder is not created here).
QString MyPicturesFolder();

/// The settings folder: the user's configuration folder + "/Vantrel/Tilvane/", created when
/// missing. Always ends with "/".
QString DataFolder();

} // namespace tilvane::core
