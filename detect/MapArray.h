#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tilvane::detect {

/// A grid of unsigned 32-bit cells addressed column first: cell (x, y) is column x, row y.
/// Storage is one flat buffer with the cells of a column adjacent (x * height + y), so a
/// walk over y inside x runs in memory order. A new or resized map holds 0 everywhere.
class TMapArray {
public:
    TMapArray() = default;
    /// Negative sizes give an empty map.
    TMapArray(int width, int height) { resize(width, height); }

    /// Reallocates to width x height and sets every cell to 0.
    void resize(int width, int height) {
        width_ = width > 0 && height > 0 ? width : 0;
        height_ = width > 0 && height > 0 ? height : 0;
        cells_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0u);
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
    bool empty() const { return cells_.empty(); }
    std::size_t cellCount() const { return cells_.size(); }
    /// Bytes held by the cells.
    std::size_t byteCount() const { return cells_.capacity() * sizeof(std::uint32_t); }

    std::uint32_t& at(int x, int y) { return cells_[index(x, y)]; }
    std::uint32_t at(int x, int y) const { return cells_[index(x, y)]; }

    /// The `height()` cells of column x, row 0 first.
    std::uint32_t* column(int x) { return cells_.data() + index(x, 0); }
    const std::uint32_t* column(int x) const { return cells_.data() + index(x, 0); }

    std::uint32_t* data() { return cells_.data(); }
    const std::uint32_t* data() const { return cells_.data(); }

    void fill(std::uint32_t value) { cells_.assign(cells_.size(), value); }

    bool operator==(const TMapArray&) const = default;

private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(x) * static_cast<std::size_t>(height_) +
               static_cast<std::size_t>(y);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> cells_;
};

} // namespace tilvane::detect
