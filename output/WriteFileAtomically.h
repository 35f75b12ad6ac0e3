#pragma once

#include <QByteArray>
#include <QString>

namespace tilvane::output {

/// Whether the write may take the place of something already there under the name.
enum class Replace {
    Allowed, ///< a file or link of that name is replaced (the link itself, never its target)
    Never,   ///< the write fails with "File exists" when the name is taken by then
};

/// Writes `bytes` to `path` (its bytes as EncodeFileName gives them) through a temporary file
/// in the same folder that is renamed onto the name only once everything is written, so a
/// failure never leaves a half-written file and never touches the file it would replace.
/// Nothing is ever written through a symbolic link: the temporary name is created new, and
/// the rename replaces a link of the target's name rather than following it. The temporary
/// name is short and does not grow with the target's, so every name the folder allows can be
/// written. The folder must exist. On failure returns false and, when `reason` is given, the
/// system's reason ("Permission denied", "File too large", ...).
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* reason,
                         Replace replace = Replace::Allowed);

} // namespace tilvane::output
