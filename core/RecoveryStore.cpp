/*
 * Locates the state folder and does the file work inside it. It replaces a file durably through a
 * flushed temporary and a rename, reads the record file with a size limit, and cleans up the
 * record, kept page copies and leftover temporaries. Kept copies are recognised by name alone, so
 * KeptCopyName, IsKeptCopyName and the "page-*.png" pattern used when cleaning must agree.
 */
#include "RecoveryStore.h"

#include "core/FileName.h"
#include "core/FileSystem.h"
#include "core/Folders.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace tilvane::core {

QString StateFolder() {
    // A relative XDG_STATE_HOME is ignored along with an empty or unset one.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return WithTrailingSeparator(base) + QStringLiteral("Tilvane/");
}

// For example, number 7 gives "page-7.png".
QString KeptCopyName(qint64 number) {
    return QStringLiteral("page-%1.png").arg(number);
}

// Only the prefix and suffix are checked, so any name between them counts.
bool IsKeptCopyName(const QString& name) {
    return name.startsWith(QStringLiteral("page-")) && name.endsWith(QStringLiteral(".png"));
}

bool WriteFileDurably(const QString& path, const QByteArray& bytes, QString* reason) {
    IgnoreFileSizeSignal();
    auto fail = [reason](int error) {
        if (reason)
            *reason = SystemErrorText(error);
        return false;
    };
    const QByteArray target = EncodeFileName(path);
    const qsizetype slash = target.lastIndexOf('/');
    // A path directly under the root has its slash at 0 and gets "/" as its folder.
    const QByteArray folder = slash <= 0 ? QByteArray("/") : target.left(slash);
    // The random hex suffix keeps concurrent temporary names apart, and it matches the ".tmp*"
    // patterns RemoveRecoveryFiles deletes.
    const QByteArray temporary =
        target + ".tmp" + QByteArray::number(QRandomGenerator::global()->generate(), 16);

    // O_EXCL fails rather than reuse an existing file, O_NOFOLLOW refuses a symlink at that name,
    // and mode 0600 limits access to the owner.
    const int fd =
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(errno);
    // The data is flushed before the rename, so the name never points at contents that are not yet
    // on the disk.
    const bool written = WriteAll(fd, bytes.constData(), bytes.size()) && ::fdatasync(fd) == 0;
    // Saved before close, which may change errno.
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        // When the writing failed, its own error is reported; otherwise the close is the step that
        // failed.
        const int error = written ? errno : writeError;
        ::unlink(temporary.constData());
        return fail(error);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return fail(error);
    }
    // The rename itself reaches the disk only with its folder.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // If the folder cannot be opened, this still returns true, since the rename has already taken
    // effect.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// A missing file returns nothing and leaves `why` untouched, which tells "no record" apart from an
// unreadable one.
std::optional<QByteArray> ReadRecordFile(const QString& stateFolder, QString* why) {
    QFile file(stateFolder + kRecoveryRecordFile);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        if (why)
            *why = file.errorString();
        return std::nullopt;
    }
    if (file.size() > kMaxRecordBytes) {
        if (why)
            *why = QStringLiteral("the record is larger than %1 bytes").arg(kMaxRecordBytes);
        return std::nullopt;
    }
    // Reads at most one byte past the limit, so a file that grows after the size check still
    // yields a bounded buffer.
    return file.read(kMaxRecordBytes + 1);
}

// Callers pass `keepRecord` true when a record has just been written and only the copies it no
// longer names should go.
void RemoveRecoveryFiles(const QString& stateFolder, const QString& keepCopy, bool keepRecord) {
    QDir dir(stateFolder);
    if (!keepRecord)
        dir.remove(kRecoveryRecordFile);
    const QStringList copies =
        dir.entryList({QStringLiteral("page-*.png")}, QDir::Files | QDir::Hidden);
    for (const QString& name : copies)
        if (name != keepCopy && IsKeptCopyName(name))
            dir.remove(name);
    // Temporary files of writes that an unclean end cut short.
    const QStringList temporaries = dir.entryList(
        {kRecoveryRecordFile + QStringLiteral(".tmp*"), QStringLiteral("page-*.png.tmp*")},
        QDir::Files | QDir::Hidden);
    for (const QString& name : temporaries)
        dir.remove(name);
}

} // namespace tilvane::core
