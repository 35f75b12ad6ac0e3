#pragma once

#include "core/Settings.h"

#include <QChar>
#include <QString>

namespace tilvane::output {

/// Puts `fill` in front of `text` until it is `size` characters long, then keeps only its
/// first `size` characters (a longer text loses its tail). A negative size gives "".
QString PadLeft(const QString& text, int size, QChar fill);

/// Name of a scanned page: the trimmed `NameBase`, `NextValue` in decimal padded with "0"
/// to `ValueSize` characters, then ".jpg" (defaults give "ST00001.jpg"). A `ValueSize`
/// above 255 is taken as 255 so that a hand-edited settings file cannot blow up the name.
QString GetBaseFileName(const core::BaseNameSettings& names);

/// The file-name part of a page name (after its last "/" or "\"), cut before its first ".":
/// "C:\Album\page7.jpg" gives "page7", "page.v2.jpg" gives "page".
QString PageBaseName(const QString& pageName);

/// The folder part of a page name, up to and including its last "/" or "\"; "" when the name
/// holds no separator.
QString PageFolder(const QString& pageName);

/// Automatic name of the split at 1-based position `k`: page base name, "_", k and the
/// extension of `fileFormat` with its dot ("album_3.jpg").
QString AutomaticSplitName(const QString& pageName, int k, int fileFormat);

/// True when `name` is not empty and holds none of  " * / : < > ? \ |
bool IsValidFileName(const QString& name);

/// Replaces what follows the last "." of `name` by `extension` (given without its dot);
/// a name without "." is returned unchanged.
QString ChangeExtension(const QString& name, const QString& extension);

} // namespace tilvane::output
