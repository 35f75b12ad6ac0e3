#pragma once

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <functional>

namespace tilvane::core {

/// The bytes of a page file, read by position: from memory, or straight from an open file so
/// that a decoder reads only what it needs and never holds a copy of a huge file.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    /// The number of bytes, fixed when the source was made.
    virtual std::int64_t size() const = 0;
    /// Copies up to `count` bytes from `offset` into `into`. Returns the number copied: less
    /// than asked only at the end of the data or on a read error.
    virtual std::int64_t readAt(std::int64_t offset, void* into, std::int64_t count) = 0;
    /// The whole contents when they are in memory, else nullptr.
    virtual const unsigned char* memory() const { return nullptr; }
};

/// A source over bytes in memory; the array must outlive the source.
class MemorySource : public ByteSource {
  public:
    explicit MemorySource(const QByteArray& bytes)
        : data_(reinterpret_cast<const unsigned char*>(bytes.constData())), size_(bytes.size()) {}
    std::int64_t size() const override { return size_; }
    std::int64_t readAt(std::int64_t offset, void* into, std::int64_t count) override {
        if (offset < 0 || count <= 0 || offset >= size_)
            return 0;
        const std::int64_t n = count < size_ - offset ? count : size_ - offset;
        std::memcpy(into, data_ + offset, static_cast<std::size_t>(n));
        return n;
    }
    const unsigned char* memory() const override { return data_; }

  private:
    const unsigned char* data_;
    std::int64_t size_;
};

/// Asked by a decoder once the header has given the page size (within Bitmap24's limits) and
/// before anything of page size is allocated. False refuses the page. `workingBytes` is what
/// the decoder keeps besides the page while it decodes, when that is known (a progressive
/// JPEG's coefficients), else 0. The command line uses it to hold a page back until its
/// memory fits the budget; the fuzzing harnesses to cap the size they decode.
using AdmitPageFn = std::function<bool(int width, int height, std::int64_t workingBytes)>;

} // namespace tilvane::core
