#pragma once

#include "output/StampRecord.h"

#include <QByteArray>
#include <QString>

namespace tilvane::output {

/// The manifest's name in the output folder.
inline constexpr char kManifestFileName[] = "stamps.csv";

/// The header row, ending in CR LF.
QByteArray ManifestHeader();

/// One row for a written stamp in UTF-8 (RFC 4180: fields with a comma, a quote or a line
/// break are quoted, quotes doubled; the row ends in CR LF; line breaks inside a description
/// stay as they are, inside its quotes). Numbers use a point whatever the locale.
QByteArray ManifestRow(const StampRecord& record);

/// Appends `record`'s row to `folder`'s manifest, creating it with the header row first.
/// The row goes to the file in one write() under an exclusive flock, on a descriptor opened
/// with O_APPEND, so rows of processes appending at once never interleave. A write that
/// stops short (a full disk) is cut back off again under the same lock, so a row is in the
/// file whole or not at all; a row begun by a process that died mid-write is ended before
/// the new one. Never follows a symbolic link in the manifest's place. False with the
/// system's reason when the file cannot be opened, locked or written.
bool AppendManifestRow(const QString& folder, const StampRecord& record, QString* reason);

} // namespace tilvane::output
