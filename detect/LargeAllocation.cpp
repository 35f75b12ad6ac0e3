#include "LargeAllocation.h"

#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace tilvane::detect {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this, rounding up to whole huge pages would waste too much (a grid map of a page is
// about 2 MiB, which this still covers).
constexpr std::size_t kHugeThreshold = std::size_t{3} << 19;
} // namespace

void LargeDeleter::operator()(void* p) const { std::free(p); }

void* AllocateLarge(std::size_t bytes) {
    if (bytes == 0)
        bytes = 1;
    if (bytes >= kHugeThreshold) {
        const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void* p = nullptr;
        if (rounded >= bytes && posix_memalign(&p, kHugePage, rounded) == 0) {
#ifdef MADV_HUGEPAGE
            madvise(p, rounded, MADV_HUGEPAGE); // a hint: failure only costs speed
#endif
            return p;
        }
    }
    if (void* p = std::malloc(bytes))
        return p;
    throw std::bad_alloc();
}

} // namespace tilvane::detect
