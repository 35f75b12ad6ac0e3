/*
 * Checks with POSIX stat and access that a folder can take new files, and turns each failure into
 * one readable sentence naming the folder. The path is first turned into bytes by EncodeFileName,
 * and every system call works on those bytes.
 */
#include "CheckOutputFolder.h"

#include "core/FileName.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace tilvane::output {

bool CheckOutputFolder(const QString& folder, QString* reason) {
    const QByteArray name = core::EncodeFileName(folder);
    struct stat st {};
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0) {
        // errno is copied here because the second stat below can overwrite it. An empty byte name
        // is reported as a folder that does not exist.
        const int error = name.isEmpty() ? ENOENT : errno;
        // "file/" names no folder: the file is in the way.
        if (error == ENOTDIR &&
            ::stat(name.chopped(name.endsWith('/') ? 1 : 0).constData(), &st) == 0 &&
            !S_ISDIR(st.st_mode)) {
            *reason = QStringLiteral("the output folder %1 is not a folder").arg(folder);
            return false;
        }
        *reason = error == ENOENT
                      ? QStringLiteral("the output folder %1 does not exist").arg(folder)
                      : QStringLiteral("cannot reach the output folder %1: %2")
                            .arg(folder, QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    // stat follows symbolic links, so a link to a folder passes this test as a folder.
    if (!S_ISDIR(st.st_mode)) {
        *reason = QStringLiteral("the output folder %1 is not a folder").arg(folder);
        return false;
    }
    // access() answers for this process's user and sees read-only mounts and access lists.
    if (::access(name.constData(), W_OK | X_OK) != 0) {
        *reason = QStringLiteral("cannot write into the output folder %1: %2")
                      .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

} // namespace tilvane::output
