#include "WriteFileAtomically.h"

#include "core/FileName.h"
#include "core/FileSystem.h"
#include "output/TemporaryFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tilvane::output {

namespace {

constexpr int kNameAttempts = 64;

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

WrittenFiles::Identity IdentityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_ctim.tv_sec),
            static_cast<std::int64_t>(st.st_ctim.tv_nsec)};
}

/// True when `name` in `dir` is, itself and not through a link, a file that `run` wrote.
bool HoldsFileOfRun(int dir, const char* name, const WrittenFiles* run) {
    if (!run || run->files.empty())
        return false;
    struct stat st {};
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return false;
    const WrittenFiles::Identity found = IdentityOf(st);
    for (const WrittenFiles::Identity& own : run->files)
        if (own == found)
            return true;
    return false;
}

} // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* reason,
                         Replace replace, WrittenFiles* run) {
    core::IgnoreFileSizeSignal();
    auto fail = [&](int error) {
        if (reason)
            *reason = core::SystemErrorText(error);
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
        temporary = temporaryfiles::NewTemporaryName();
        // O_EXCL never opens an existing entry, a link included. The file is recorded so that
        // a process stopped meanwhile removes it.
        file.fd = temporaryfiles::Create(dir.fd, temporary, [&] {
            return ::openat(dir.fd, temporary.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        });
        if (file.fd < 0 && errno != EEXIST)
            return fail(errno);
    }
    if (file.fd < 0)
        return fail(EEXIST);

    auto discard = [&](int error) {
        temporaryfiles::Finish(dir.fd, temporary,
                               [&] { return ::unlinkat(dir.fd, temporary.constData(), 0); });
        return fail(error);
    };
    if (!core::WriteAll(file.fd, bytes.constData(), bytes.size()))
        return discard(errno);
    if (::fdatasync(file.fd) != 0 && errno != EINVAL && errno != EROFS)
        return discard(errno);
    struct stat written {};
    if (run && ::fstat(file.fd, &written) != 0)
        return discard(errno);
    if (::close(file.release()) != 0)
        return discard(errno);

    // A file this run wrote may give way even where nothing else may. Between that look and
    // the rename another process could still swap the name; only a file that replaced ours
    // within those microseconds would be lost.
    const bool mayReplace =
        replace == Replace::Allowed || HoldsFileOfRun(dir.fd, name.constData(), run);
    const int renamed = temporaryfiles::Finish(dir.fd, temporary, [&] {
        const int result = mayReplace
                               ? ::renameat(dir.fd, temporary.constData(), dir.fd, name.constData())
                               : RenameNoReplace(dir.fd, temporary.constData(), name.constData());
        if (result != 0) {
            const int error = errno;
            ::unlinkat(dir.fd, temporary.constData(), 0);
            errno = error;
        }
        return result;
    });
    if (renamed != 0)
        return fail(errno);
    // The rename changed the file's change time: it is taken from the name now, and only
    // when the name still holds the inode written above.
    struct stat landed {};
    if (run && ::fstatat(dir.fd, name.constData(), &landed, AT_SYMLINK_NOFOLLOW) == 0 &&
        landed.st_dev == written.st_dev && landed.st_ino == written.st_ino)
        run->files.push_back(IdentityOf(landed));
    return true;
}

} // namespace tilvane::output
