#pragma once

#include <cstddef>
#include <memory>

namespace tilvane::detect {

/// Frees memory from AllocateLarge; `mappedBytes` is 0 for heap memory.
struct LargeDeleter {
    std::size_t mappedBytes = 0;
    void operator()(void* p) const;
};

/// Memory for a page-sized buffer (bitmaps, grid maps). Buffers of a couple of megabytes or
/// more are mapped straight from the system, aligned to 2 MiB and marked for transparent
/// huge pages: they read as zero and cost nothing until touched, touching them costs one
/// fault per 2 MiB instead of one per 4 KiB (the part past the last whole 2 MiB in small
/// pages), and freeing them gives them back to the system at once. Smaller buffers come from
/// the heap.
/// `zeroed` asks for zero-filled memory (free for mapped buffers). Throws std::bad_alloc.
struct LargeBlock {
    void* memory = nullptr;
    LargeDeleter deleter;
    bool zeroed = false; ///< the memory is known to read as zero
};
LargeBlock AllocateLarge(std::size_t bytes, bool zeroed);

template <typename T> using LargeArray = std::unique_ptr<T[], LargeDeleter>;

/// `count` elements of a trivial type, zero-filled when `zeroed`, else uninitialised.
template <typename T> LargeArray<T> MakeLargeArray(std::size_t count, bool zeroed = false) {
    const LargeBlock block = AllocateLarge(count * sizeof(T), zeroed);
    return LargeArray<T>(static_cast<T*>(block.memory), block.deleter);
}

} // namespace tilvane::detect
