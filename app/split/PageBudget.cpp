#include "PageBudget.h"

#include <algorithm>

#include <unistd.h>

namespace tilvane::app {

namespace {
// 3 bytes a pixel for the page and one for the detection maps, which work on a reduced grid.
constexpr std::int64_t kPageAndMapBytesPerPixel = 4;
// Up to 4 bytes a pixel for a decoder's working copy (a TIFF raster, an interlaced PNG with
// alpha, the rows of a BMP file). A progressive JPEG keeps all its coefficients instead, two
// bytes a sample: 3 bytes a pixel with the usual halved colour, 6 without; its decoder says.
constexpr std::int64_t kDecoderBytesPerPixel = 4;
} // namespace

void PageBudget::admit(int page, std::int64_t bytes) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
        return nextPage_ == page && (inFlight_ == 0 || inFlight_ + bytes <= budget_);
    });
    inFlight_ += bytes;
    ++nextPage_;
    changed_.notify_all();
}

void PageBudget::pass(int page) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return nextPage_ == page; });
    ++nextPage_;
    changed_.notify_all();
}

void PageBudget::release(std::int64_t bytes) {
    std::lock_guard lock(mutex_);
    inFlight_ -= bytes;
    changed_.notify_all();
}

std::int64_t PageBudget::PageBytes(int width, int height, std::int64_t decoderBytes) {
    const std::int64_t pixels = std::int64_t{width} * height;
    return pixels * kPageAndMapBytesPerPixel +
           std::max(pixels * kDecoderBytesPerPixel, decoderBytes);
}

std::int64_t PageBudget::DefaultBytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::int64_t{4} << 30;
    return std::int64_t{pages} * pageSize / 2;
}

} // namespace tilvane::app
