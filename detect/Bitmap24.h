#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "detect/LargeAllocation.h"

namespace tilvane::detect {

/// One pixel of a 24-bit row: blue, green, red, three bytes and nothing else.
struct RGB32 {
    std::uint8_t B;
    std::uint8_t G;
    std::uint8_t R;
};
static_assert(sizeof(RGB32) == 3, "RGB32 must be exactly three bytes");

inline bool operator==(RGB32 a, RGB32 b) { return a.B == b.B && a.G == b.G && a.R == b.R; }

/// A 24-bit image: rows top to bottom, each row `width` pixels of B, G, R with no padding.
/// Serves the page, the extracted stamps and their previews. An empty bitmap has no pixels.
class Bitmap24 {
public:
    /// Largest image the program accepts: an A3 page at 600 DPI (7016 x 9921) fits more than
    /// twice. Decoders refuse anything larger before allocating.
    static constexpr std::int64_t kMaxPixels = 150'000'000;
    static constexpr int kMaxSide = 65'535;

    Bitmap24() = default;
    /// Pixels are left uninitialised; throws std::length_error beyond the limits above.
    Bitmap24(int width, int height);
    Bitmap24(int width, int height, RGB32 fill);

    Bitmap24(const Bitmap24& other);
    Bitmap24& operator=(const Bitmap24& other);
    Bitmap24(Bitmap24&&) noexcept = default;
    Bitmap24& operator=(Bitmap24&&) noexcept = default;

    /// True when width and height fit the limits of this class.
    static bool sizeAllowed(std::int64_t width, std::int64_t height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool isEmpty() const { return width_ <= 0 || height_ <= 0; }
    std::size_t rowBytes() const { return static_cast<std::size_t>(width_) * 3; }
    std::size_t byteCount() const { return rowBytes() * static_cast<std::size_t>(height_); }

    RGB32* row(int y) { return reinterpret_cast<RGB32*>(data_.get() + rowBytes() * y); }
    const RGB32* row(int y) const {
        return reinterpret_cast<const RGB32*>(data_.get() + rowBytes() * y);
    }
    std::uint8_t* bits() { return data_.get(); }
    const std::uint8_t* bits() const { return data_.get(); }

    RGB32 pixel(int x, int y) const { return row(y)[x]; }
    void setPixel(int x, int y, RGB32 p) { row(y)[x] = p; }
    void fill(RGB32 p);

    bool operator==(const Bitmap24& other) const;

private:
    int width_ = 0;
    int height_ = 0;
    LargeArray<std::uint8_t> data_;
};

} // namespace tilvane::detect
