/*
 * Small POSIX helpers for the engine's file work: existence tests, error text, a write loop, the
 * working folder, and recovery of names that file dialogs have mangled. Each path is turned into
 * bytes with EncodeFileName before the system call, so names holding bytes that are not UTF-8
 * still reach their files.
 */
#include "core/FileSystem.h"

#include "core/FileName.h"

#include <QDir>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tilvane::core {

QString SystemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool WriteAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        // An interrupted write is retried as it was. A partial write advances `data` and shrinks
        // `size` until nothing is left.
        const ssize_t n = ::write(fd, data, static_cast<std::size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that took no bytes is a failure with errno set to EIO, so the caller still
            // has an error to report.
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool EntryExists(const QString& path) {
    const QByteArray name = EncodeFileName(path);
    struct stat st {};
    // lstat does not follow links, so a dangling link counts as an entry. An empty name is refused
    // before the call.
    return !name.isEmpty() && ::lstat(name.constData(), &st) == 0;
}

bool RegularFileExists(const QString& path) {
    const QByteArray name = EncodeFileName(path);
    struct stat st {};
    // stat follows links, so a link to a regular file counts. A link to a folder or a dangling
    // link does not.
    return !name.isEmpty() && ::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

void IgnoreFileSizeSignal() {
    static std::once_flag once;
    // call_once sets the handler once, even when writers on several threads call this at the same
    // time.
    std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

QString CurrentFolder() {
    // getcwd with a null buffer and size 0 allocates a buffer of the needed size, which the
    // unique_ptr frees. If that call fails, Qt's current path is used instead.
    std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    return folder ? DecodeFileName(QByteArray(folder.get())) : QDir::currentPath();
}

namespace {

/// The name in `folder` that the dialogs show as `shown`; empty when none or several.
QString EntryShownAs(const QString& folder, const QString& shown) {
    const QByteArray bytes = EncodeFileName(folder);
    struct CloseDir {
        void operator()(DIR* d) const { ::closedir(d); }
    };
    std::unique_ptr<DIR, CloseDir> dir(::opendir(bytes.constData()));
    if (!dir)
        return {};
    QString found;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        // fromUtf8 turns bytes that are not UTF-8 into U+FFFD, so names are compared here in the
        // form the dialogs show them.
        if (QString::fromUtf8(name) != shown)
            continue;
        if (!found.isEmpty())
            return {}; // two names look the same: do not guess
        found = DecodeFileName(name);
    }
    return found;
}

} // namespace

QString RecoverFileName(const QString& path) {
    // Paths without U+FFFD, and paths that already exist as they are, need no lookup.
    if (!path.contains(QChar(QChar::ReplacementCharacter)) || EntryExists(path))
        return path;
    const QStringList parts = path.split(QLatin1Char('/'));
    QString result;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        QString next = i == 0 ? part : result + QLatin1Char('/') + part;
        if (part.contains(QChar(QChar::ReplacementCharacter)) && !EntryExists(next)) {
            const QString folder = i == 0             ? QStringLiteral(".")
                                   : result.isEmpty() ? QStringLiteral("/")
                                                      : result;
            const QString entry = EntryShownAs(folder, part);
            if (!entry.isEmpty())
                next = (i == 0 ? QString() : result + QLatin1Char('/')) + entry;
        }
        result = next;
    }
    return result;
}

} // namespace tilvane::core
