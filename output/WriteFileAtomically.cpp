#include "WriteFileAtomically.h"

#include "core/FileName.h"
#include "core/FileSystem.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tilvane::output {

namespace {

constexpr int kNameAttempts = 64;

QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

/// ".tlv" and eight letters or digits: 12 bytes whatever the target's name.
QByteArray TemporaryName() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name(".tlv");
    for (int i = 0; i < 8; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(62)];
    return name;
}

/// A descriptor that closes on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    int release() {
        const int f = fd;
        fd = -1;
        return f;
    }
};

bool WriteAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<std::size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

/// Renames without replacing: the kernel's no-replace rename, or a hard link where the file
/// system lacks it.
int RenameNoReplace(int dir, const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
#endif
    if (::linkat(dir, from, dir, to, 0) != 0)
        return -1;
    ::unlinkat(dir, from, 0);
    return 0;
}

} // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* reason,
                         Replace replace) {
    core::IgnoreFileSizeSignal();
    auto fail = [&](int error) {
        if (reason)
            *reason = SystemText(error);
        return false;
    };
    const QByteArray target = core::EncodeFileName(path);
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0    ? QByteArray(".")
                              : slash == 0 ? QByteArray("/")
                                           : target.left(slash);
    const QByteArray name = target.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return fail(EISDIR);

    // Everything below is relative to the folder opened once, so a folder renamed or
    // swapped for a link meanwhile cannot send the file elsewhere.
    Descriptor dir;
    dir.fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir.fd < 0)
        return fail(errno);

    QByteArray temporary;
    Descriptor file;
    for (int attempt = 0; attempt < kNameAttempts && file.fd < 0; ++attempt) {
        temporary = TemporaryName();
        // O_EXCL never opens an existing entry, a link included.
        file.fd = ::openat(dir.fd, temporary.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (file.fd < 0 && errno != EEXIST)
            return fail(errno);
    }
    if (file.fd < 0)
        return fail(EEXIST);

    auto discard = [&](int error) {
        ::unlinkat(dir.fd, temporary.constData(), 0);
        return fail(error);
    };
    if (!WriteAll(file.fd, bytes.constData(), bytes.size()))
        return discard(errno);
    if (::fdatasync(file.fd) != 0 && errno != EINVAL && errno != EROFS)
        return discard(errno);
    if (::close(file.release()) != 0)
        return discard(errno);

    const int renamed = replace == Replace::Allowed
                            ? ::renameat(dir.fd, temporary.constData(), dir.fd, name.constData())
                            : RenameNoReplace(dir.fd, temporary.constData(), name.constData());
    if (renamed != 0)
        return discard(errno);
    return true;
}

} // namespace tilvane::output
