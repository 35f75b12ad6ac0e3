/*
 * Tracks, under one process-wide mutex, the temporary files that currently exist. Create and
 * Finish run the caller's open, rename or removal while holding the mutex, and add or drop the
 * matching (folder descriptor, name) record. RemoveAllAndHold deletes every recorded file on the
 * way out. The name helpers and RemoveStale handle the name pattern and the files left behind by
 * killed processes.
 */
#include "output/TemporaryFiles.h"

#include "core/FileName.h"

#include <QRandomGenerator>

#include <cerrno>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tilvane::output::temporaryfiles {

namespace {

constexpr char kPrefix[] = ".tlv";
// Must equal the length of kPrefix without its terminating null, since IsTemporaryName checks the
// total size and scans the random part from this index.
constexpr int kPrefixLength = 4;
constexpr int kRandomLength = 8;
// Older than this a temporary file belongs to no write still running: a write takes seconds.
constexpr std::time_t kStaleSeconds = 24 * 60 * 60;

struct Record {
    int dir;
    QByteArray name;
};

std::mutex& lockOfAll() {
    static std::mutex m;
    return m;
}

std::vector<Record>& records() {
    static std::vector<Record> all;
    return all;
}

bool isLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

int Create(int dir, const QByteArray& name, const std::function<int()>& create) {
    std::lock_guard lock(lockOfAll());
    const int fd = create();
    if (fd >= 0) {
        // push_back may allocate and change errno; saving it keeps the value create left for the
        // caller.
        const int error = errno;
        records().push_back({dir, name});
        errno = error;
    }
    return fd;
}

int Finish(int dir, const QByteArray& name, const std::function<int()>& finish) {
    std::lock_guard lock(lockOfAll());
    const int result = finish();
    const int error = errno;
    std::vector<Record>& all = records();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it->dir == dir && it->name == name) {
            all.erase(it);
            break;
        }
    }
    errno = error;
    return result;
}

void RemoveAllAndHold() {
    // Taking the lock first waits out any Create or Finish in progress, so every file made by then
    // is in the list.
    lockOfAll().lock(); // never unlocked: the process ends next
    for (const Record& r : records())
        ::unlinkat(r.dir, r.name.constData(), 0);
}

bool IsTemporaryName(const QByteArray& name) {
    if (name.size() != kPrefixLength + kRandomLength || !name.startsWith(kPrefix))
        return false;
    for (qsizetype i = kPrefixLength; i < name.size(); ++i)
        if (!isLetterOrDigit(name[i]))
            return false;
    return true;
}

QByteArray NewTemporaryName() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name(kPrefix);
    for (int i = 0; i < kRandomLength; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(62)];
    return name;
}

int RemoveStale(const QString& folder, std::time_t now) {
    const int dirFd =
        ::open(core::EncodeFileName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    std::vector<QByteArray> stale;
    // Names are gathered before any unlink, so the folder is not changed while readdir walks it.
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!IsTemporaryName(name))
            continue;
        struct stat st {};
        // A link of such a name is not ours: only regular files are looked at, not followed.
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || now - st.st_mtime <= kStaleSeconds)
            continue;
        stale.push_back(name);
    }
    int removed = 0;
    for (const QByteArray& name : stale)
        if (::unlinkat(dirFd, name.constData(), 0) == 0)
            ++removed;
    ::closedir(dir); // closes dirFd as well
    return removed;
}

} // namespace tilvane::output::temporaryfiles
