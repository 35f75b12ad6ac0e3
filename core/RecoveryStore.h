#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace tilvane::core {

/// The folder of the recovery record: $XDG_STATE_HOME/Tilvane/, or ~/.local/state/Tilvane/
/// when that variable is unset, empty or not an absolute path. Ends with "/". Not created.
QString StateFolder();

/// File names inside the state folder.
inline const QString kRecoveryRecordFile = QStringLiteral("recovery.json");
inline const QString kInstanceLockFile = QStringLiteral("instance.lock");
/// Kept copies of scanned pages are named "page-" + a number + ".png".
QString KeptCopyName(qint64 number);
bool IsKeptCopyName(const QString& name);

/// A record file larger than this is damaged (a record of a few hundred splits is some
/// hundred kilobytes).
inline constexpr qint64 kMaxRecordBytes = 16 * 1024 * 1024;

/// Writes `bytes` to `path` so that the name holds either its old contents or all of the new
/// ones, even after a power loss: a new temporary file in the same folder, flushed to the
/// disk, renamed onto the name, and the folder flushed. On failure returns false with the
/// system's reason and leaves no temporary file.
bool WriteFileDurably(const QString& path, const QByteArray& bytes, QString* reason);

/// The record file's bytes; nothing when there is no record (or it cannot be read, or is
/// larger than kMaxRecordBytes, with `why` saying so).
std::optional<QByteArray> ReadRecordFile(const QString& stateFolder, QString* why = nullptr);

/// Removes the record file (unless `keepRecord`), every kept page copy except `keepCopy`
/// (empty: all of them) and the temporary files of writes cut short. Only the one writer of
/// the folder calls this, never while it writes.
void RemoveRecoveryFiles(const QString& stateFolder, const QString& keepCopy = QString(),
                         bool keepRecord = false);

} // namespace tilvane::core
