#pragma once

#include "detect/LargeAllocation.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace tilvane::detect {

/// A grid of unsigned cells of type T addressed column first: cell (x, y) is column x, row y.
/// Storage is one flat buffer with the cells of a column adjacent (x * height + y), so a
/// walk over y inside x runs in memory order. A new or resized map holds 0 everywhere.
template <typename T> class BasicMapArray {
  public:
    BasicMapArray() = default;
    /// Negative sizes give an empty map.
    BasicMapArray(int width, int height) { resize(width, height); }

    BasicMapArray(const BasicMapArray& other) { *this = other; }
    BasicMapArray& operator=(const BasicMapArray& other) {
        if (this != &other) {
            allocate(other.width_, other.height_);
            if (count_ > 0)
                std::memcpy(cells_.get(), other.cells_.get(), count_ * sizeof(T));
        }
        return *this;
    }
    BasicMapArray(BasicMapArray&& other) noexcept { *this = std::move(other); }
    BasicMapArray& operator=(BasicMapArray&& other) noexcept {
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        count_ = std::exchange(other.count_, 0);
        cells_ = std::move(other.cells_);
        return *this;
    }

    /// Reallocates to width x height and sets every cell to 0.
    void resize(int width, int height) {
        if (!allocate(width, height, true))
            fill(0);
    }

    /// Sets the size to width x height for a caller that writes every cell itself: storage
    /// of the same size is kept as it is (cells keep their old values), otherwise the map is
    /// reallocated and zeroed.
    void resizeForOverwrite(int width, int height) {
        if (width == width_ && height == height_)
            return;
        resize(width, height);
    }

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return count_ == 0; }
    std::size_t cellCount() const { return count_; }
    /// Bytes held by the cells.
    std::size_t byteCount() const { return count_ * sizeof(T); }

    T& at(int x, int y) { return cells_[index(x, y)]; }
    T at(int x, int y) const { return cells_[index(x, y)]; }

    /// The `height()` cells of column x, row 0 first.
    T* column(int x) { return cells_.get() + index(x, 0); }
    const T* column(int x) const { return cells_.get() + index(x, 0); }

    T* data() { return cells_.get(); }
    const T* data() const { return cells_.get(); }

    void fill(T value) { std::fill(cells_.get(), cells_.get() + count_, value); }

    bool operator==(const BasicMapArray& other) const {
        return width_ == other.width_ && height_ == other.height_ &&
               std::equal(cells_.get(), cells_.get() + count_, other.cells_.get());
    }

  private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(x) * static_cast<std::size_t>(height_) +
               static_cast<std::size_t>(y);
    }

    /// Storage for width x height cells, contents undefined unless reported zero. The buffers are
    /// page-sized, so they come from the large-buffer allocator (far fewer page faults when first
    /// touched). True when the cells are known to be zero (fresh storage asked for zeroed).
    bool allocate(int width, int height, bool zeroed = false) {
        const int w = width > 0 && height > 0 ? width : 0;
        const int h = width > 0 && height > 0 ? height : 0;
        const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        bool known = false;
        if (count != count_ || !cells_) {
            cells_.reset();
            if (count > 0) {
                const LargeBlock block = AllocateLarge(count * sizeof(T), zeroed);
                cells_ = LargeArray<T>(static_cast<T*>(block.memory), block.deleter);
                known = block.zeroed;
            }
        }
        width_ = w;
        height_ = h;
        count_ = count;
        return known || count == 0;
    }

    int width_ = 0;
    int height_ = 0;
    std::size_t count_ = 0;
    LargeArray<T> cells_;
};

/// The maps of counts and measurements that need 32 bits.
using MapArray = BasicMapArray<std::uint32_t>;
/// The maps of values up to a few thousand (the detail measures).
using WordMap = BasicMapArray<std::uint16_t>;
/// The maps whose cells are bytes: 0/1 masks, and grey level, hue and saturation.
using ByteMap = BasicMapArray<std::uint8_t>;

} // namespace tilvane::detect
