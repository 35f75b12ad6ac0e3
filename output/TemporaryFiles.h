#pragma once

#include <QByteArray>
#include <QString>

#include <ctime>
#include <functional>

namespace tilvane::output {

/// The temporary files of WriteFileAtomically that exist right now, so that a process that is
/// being stopped can remove them. A temporary file is created, and renamed or removed, under
/// one lock together with its record; whoever holds the lock sees exactly the temporary files
/// there are.
namespace temporaryfiles {

/// Runs `create` (an O_EXCL open of `name` in the folder `dir`) under the lock; when it gives
/// a descriptor, the file is recorded. Returns what `create` returned, errno kept.
int Create(int dir, const QByteArray& name, const std::function<int()>& create);

/// Runs `finish` (a rename or removal of the file) under the lock and forgets the file.
/// Returns what `finish` returned, errno kept.
int Finish(int dir, const QByteArray& name, const std::function<int()>& finish);

/// Removes every recorded file and keeps the lock for ever, so that none is created or
/// renamed after: for a process that ends right after.
void RemoveAllAndHold();

/// True for the names WriteFileAtomically gives its temporary files: ".tlv" and eight ASCII
/// letters or digits.
bool IsTemporaryName(const QByteArray& name);

/// A new temporary name (see IsTemporaryName).
QByteArray NewTemporaryName();

/// Removes from `folder` the temporary files of a write that never finished (a process that
/// was killed): regular files of a temporary name last changed more than a day before `now`,
/// nothing else. Returns how many were removed.
int RemoveStale(const QString& folder, std::time_t now);

} // namespace temporaryfiles
} // namespace tilvane::output
