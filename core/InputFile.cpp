#include "core/InputFile.h"

#include "core/FileName.h"
#include "core/FileSystem.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tilvane::core {

namespace {

QString NotRegularText(mode_t mode) {
    const char* kind = "not a file";
    if (S_ISDIR(mode))
        kind = "a folder";
    else if (S_ISFIFO(mode))
        kind = "a named pipe";
    else if (S_ISCHR(mode) || S_ISBLK(mode))
        kind = "a device";
    else if (S_ISSOCK(mode))
        kind = "a socket";
    return QStringLiteral("not a regular file (%1)").arg(QLatin1String(kind));
}

} // namespace

InputFile::~InputFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool InputFile::open(const QString& path, QString* reason) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    size_ = 0;
    const QByteArray name = EncodeFileName(path);
    if (name.isEmpty()) {
        *reason = SystemErrorText(ENOENT);
        return false;
    }
    // Opening a pipe for reading waits for a writer, and opening a device may act on it:
    // look first. The non-blocking open and the second look cover a swap in between.
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        *reason = SystemErrorText(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *reason = NotRegularText(st.st_mode);
        return false;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        *reason = SystemErrorText(errno);
        return false;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *reason = NotRegularText(st.st_mode);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = st.st_size;
    return true;
}

std::int64_t InputFile::readAt(std::int64_t offset, void* into, std::int64_t count) {
    if (fd_ < 0 || offset < 0 || count <= 0 || offset >= size_)
        return 0;
    if (count > size_ - offset)
        count = size_ - offset;
    std::int64_t done = 0;
    auto* p = static_cast<char*>(into);
    while (done < count) {
        const ssize_t n = ::pread(fd_, p + done, static_cast<std::size_t>(count - done),
                                  static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // a read error or a file that shrank: the data ends here
        done += n;
    }
    return done;
}

} // namespace tilvane::core
