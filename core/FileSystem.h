#pragma once

#include <QString>

namespace tilvane::core {

/// True when something of that name is in its folder: a file, a folder, or a symbolic link
/// whether or not it leads anywhere (a dangling link is a taken name, not a free one).
bool EntryExists(const QString& path);

/// True when `path` leads to a regular file (through links).
bool RegularFileExists(const QString& path);

/// Makes writing beyond the process's file-size limit fail with an error (EFBIG) instead of
/// killing the process with SIGXFSZ in the middle of a write, so the failure is reported and
/// the temporary file removed. Called by every writer of files; the first call sets it.
void IgnoreFileSizeSignal();

/// The text of a system error number, as the system words it.
QString SystemErrorText(int error);

/// Writes all `size` bytes to `fd`, going on after interrupted and partial writes; false
/// with errno set when the file takes no more.
bool WriteAll(int fd, const char* data, qsizetype size);

/// This process's working folder, its bytes kept (see DecodeFileName).
QString CurrentFolder();

/// A path as a file dialog returns it gets its bytes back. The dialogs list names through
/// a decoder that turns bytes which are not UTF-8 into U+FFFD, so such a name no longer
/// reaches its file. Each part of the path that does not exist and holds U+FFFD is looked up
/// among the entries of its folder: the one entry whose name decodes to that text takes its
/// place. Parts that exist, that are new (a name typed for saving) or that match no entry or
/// several stay as they are.
QString RecoverFileName(const QString& path);

} // namespace tilvane::core
