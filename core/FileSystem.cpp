#include "core/FileSystem.h"

#include "core/FileName.h"

#include <csignal>
#include <mutex>

#include <sys/stat.h>

namespace tilvane::core {

bool EntryExists(const QString& path) {
    const QByteArray name = EncodeFileName(path);
    struct stat st {};
    return !name.isEmpty() && ::lstat(name.constData(), &st) == 0;
}

void IgnoreFileSizeSignal() {
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

} // namespace tilvane::core
