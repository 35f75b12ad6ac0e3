#pragma once

#include <cstddef>
#include <memory>

namespace tilvane::detect {

/// Frees memory from AllocateLarge.
struct LargeDeleter {
    void operator()(void* p) const;
};

/// Uninitialised memory for a page-sized buffer (bitmaps, grid maps). Buffers of several
/// megabytes are aligned to 2 MiB and marked for transparent huge pages, so that touching a
/// fresh page costs one fault per 2 MiB instead of one per 4 KiB. Throws std::bad_alloc.
void* AllocateLarge(std::size_t bytes);

template <typename T>
using LargeArray = std::unique_ptr<T[], LargeDeleter>;

/// `count` uninitialised elements of a trivial type.
template <typename T>
LargeArray<T> MakeLargeArray(std::size_t count) {
    return LargeArray<T>(static_cast<T*>(AllocateLarge(count * sizeof(T))));
}

} // namespace tilvane::detect
