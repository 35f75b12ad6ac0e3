#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace tilvane::output {

/// Whether the write may take the place of something already there under the name.
enum class Replace {
    Allowed, ///< a file or link of that name is replaced (the link itself, never its target)
    Never,   ///< the write fails with "File exists" when the name is taken by then
};

/// The files one run of writes has made, by device and inode, so that a later write of the
/// same run may take the place of an earlier one (two stamps under one name) without ever
/// taking that of a file that came from elsewhere.
struct WrittenFiles {
    /// The change time tells a file apart from a later one that was given a freed inode.
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t changedSeconds = 0;
        std::int64_t changedNanoseconds = 0;
        bool operator==(const Identity&) const = default;
    };
    std::vector<Identity> files;
};

/// Writes `bytes` to `path` (its bytes as EncodeFileName gives them) through a temporary file
/// in the same folder that is renamed onto the name only once everything is written, so a
/// failure never leaves a half-written file and never touches the file it would replace.
/// Nothing is ever written through a symbolic link: the temporary name is created new, and
/// the rename replaces a link of the target's name rather than following it. The temporary
/// name is short and does not grow with the target's, so every name the folder allows can be
/// written. The folder must exist. On failure returns false and, when `reason` is given, the
/// system's reason ("Permission denied", "File too large", ...).
/// With `run`, the written file is added to it, and under Replace::Never a name that holds
/// a file of `run` (not a link, not a file of the same name made by someone else) is
/// replaced all the same.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* reason,
                         Replace replace = Replace::Allowed, WrittenFiles* run = nullptr);

} // namespace tilvane::output
