#include "LargeAllocation.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace tilvane::detect {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a buffer holds no huge page, or hardly more than one: the heap serves it.
constexpr std::size_t kMapThreshold = std::size_t{3} << 19;

constexpr std::size_t kSmallPage = 4096;

/// Maps `bytes` rounded up to whole small pages, starting at a huge-page boundary; null on
/// failure. The whole huge pages of the mapping may become huge pages; the part beyond the last
/// of them stays in small pages, so that a buffer of 2.1 MiB holds 2.1 MiB and not 4 once
/// touched (the grid maps of a page are about that size, and the page bitmap's end would
/// otherwise cost up to 2 MiB more at the peak of a run).
void* mapAligned(std::size_t bytes, std::size_t* mapped) {
    const std::size_t rounded = (bytes + kSmallPage - 1) / kSmallPage * kSmallPage;
    if (rounded < bytes || rounded + kHugePage < rounded)
        return nullptr;
    // Map one huge page more than needed and trim both ends to the alignment.
    void* raw = mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::uintptr_t end = start + rounded + kHugePage;
    if (end > aligned + rounded)
        munmap(reinterpret_cast<void*>(aligned + rounded), end - (aligned + rounded));
#ifdef MADV_HUGEPAGE
    const std::size_t whole = rounded / kHugePage * kHugePage;
    if (whole > 0)
        madvise(reinterpret_cast<void*>(aligned), whole, MADV_HUGEPAGE); // a hint only
#endif
    *mapped = rounded;
    return reinterpret_cast<void*>(aligned);
}

} // namespace

void LargeDeleter::operator()(void* p) const {
    if (!p)
        return;
    if (mappedBytes > 0)
        munmap(p, mappedBytes);
    else
        std::free(p);
}

LargeBlock AllocateLarge(std::size_t bytes, bool zeroed) {
    if (bytes == 0)
        bytes = 1;
    LargeBlock block;
    if (bytes >= kMapThreshold) {
        std::size_t mapped = 0;
        if (void* p = mapAligned(bytes, &mapped)) {
            block.memory = p;
            block.deleter.mappedBytes = mapped;
            block.zeroed = true; // fresh anonymous pages read as zero
            return block;
        }
    }
    block.memory = zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
    if (!block.memory)
        throw std::bad_alloc();
    block.zeroed = zeroed;
    return block;
}

} // namespace tilvane::detect
