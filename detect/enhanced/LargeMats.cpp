/*
 * Routes OpenCV matrix memory through AllocateLarge. LargeMat sets the allocator before creating
 * the matrix, and UseLargeMemory sets it on an existing matrix so that its later allocations use
 * it. One allocator, never destroyed, stores each block's mapped size in the matrix record's
 * handle so that deallocate can rebuild the matching LargeDeleter.
 */
#include "detect/enhanced/LargeMats.h"

#include "detect/LargeAllocation.h"

#include <cstddef>
#include <cstdint>

namespace tilvane::detect::enhanced {

namespace {

/// OpenCV's standard allocator with AllocateLarge in place of its heap allocation. The
/// matrix's record keeps the size of the mapping (0 for heap memory) in its handle.
class LargeMatAllocator final : public cv::MatAllocator {
  public:
    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data0, std::size_t* step,
                           cv::AccessFlag, cv::UMatUsageFlags) const override {
        // Builds the byte size from the last dimension outward. With caller data and explicit
        // steps, each step replaces the packed size: 10 rows of ten 3-byte elements with a row
        // step of 32 come to 320 bytes.
        std::size_t total = CV_ELEM_SIZE(type);
        for (int i = dims - 1; i >= 0; --i) {
            if (step) {
                if (data0 && step[i] != cv::Mat::AUTO_STEP) {
                    CV_Assert(total <= step[i]);
                    total = step[i];
                } else {
                    step[i] = total;
                }
            }
            total *= static_cast<std::size_t>(sizes[i]);
        }
        LargeBlock block;
        // Caller data is only wrapped. The block stays default-constructed, and its mapped size
        // still goes into the handle.
        if (!data0)
            block = AllocateLarge(total, false); // throws std::bad_alloc
        auto* u = new cv::UMatData(this);
        u->data = u->origdata = static_cast<uchar*>(data0 ? data0 : block.memory);
        u->size = total;
        u->handle = reinterpret_cast<void*>(static_cast<std::uintptr_t>(block.deleter.mappedBytes));
        if (data0)
            u->flags |= cv::UMatData::USER_ALLOCATED;
        return u;
    }

    // All setup happens in the first allocate, so this overload only reports whether a record
    // exists.
    bool allocate(cv::UMatData* u, cv::AccessFlag, cv::UMatUsageFlags) const override {
        return u != nullptr;
    }

    void deallocate(cv::UMatData* u) const override {
        if (!u)
            return;
        CV_Assert(u->urefcount == 0);
        CV_Assert(u->refcount == 0);
        // Caller-owned memory is left alone. Other blocks are freed by a deleter rebuilt from the
        // size kept in the handle.
        if (!(u->flags & cv::UMatData::USER_ALLOCATED)) {
            const LargeDeleter free{
                static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(u->handle))};
            free(u->origdata);
            u->origdata = nullptr;
        }
        delete u;
    }
};

LargeMatAllocator* Allocator() {
    // Never destroyed: a matrix released during the program's exit may still call it.
    static LargeMatAllocator* const allocator = new LargeMatAllocator;
    return allocator;
}

} // namespace

cv::Mat LargeMat(int rows, int cols, int type) {
    cv::Mat mat;
    // Must come before create, which allocates with the allocator the matrix holds at that moment.
    UseLargeMemory(mat);
    mat.create(rows, cols, type);
    return mat;
}

void UseLargeMemory(cv::Mat& mat) {
    mat.allocator = Allocator();
}

} // namespace tilvane::detect::enhanced
