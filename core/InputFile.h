#pragma once

#include "core/ByteSource.h"

#include <QString>

namespace tilvane::core {

/// A regular file opened for reading, read by position. Named pipes, devices, sockets and
/// folders are refused before they are opened for reading, and the file is opened without
/// blocking, so a page name that points at a pipe or a terminal never hangs the program.
class InputFile : public ByteSource {
  public:
    InputFile() = default;
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    /// Opens `path` (its bytes as EncodeFileName gives them). On failure returns false and
    /// says why in `reason`: the system's text ("No such file or directory") or "not a regular
    /// file (a named pipe)" and the like.
    bool open(const QString& path, QString* reason);
    bool isOpen() const { return fd_ >= 0; }
    /// The descriptor, owned by this object; -1 when not open.
    int descriptor() const { return fd_; }

    std::int64_t size() const override { return size_; }
    std::int64_t readAt(std::int64_t offset, void* into, std::int64_t count) override;

  private:
    int fd_ = -1;
    std::int64_t size_ = 0;
};

} // namespace tilvane::core
