#pragma once

#include <QByteArray>
#include <QString>

namespace tilvane::output {

/// Writes `bytes` to `path` through a temporary file in the same folder that is renamed
/// over the target only once everything is written, so a failure never leaves a
/// half-written file and never touches the file it would replace. The folder must exist.
/// On failure returns false and, when `reason` is given, the system's reason.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* reason);

} // namespace tilvane::output
