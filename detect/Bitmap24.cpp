/*
 * Implements Bitmap24's size check, construction, deep copy, fill and comparison. Every sized
 * constructor, the copy constructor included, passes through sizeAllowed before any size is
 * stored, so a refused size throws before anything is allocated.
 */
#include "Bitmap24.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tilvane::detect {

// Taking 64-bit sides keeps width * height from overflowing: 65535 * 65535 is about 4.29e9, which
// is then compared with kMaxPixels.
bool Bitmap24::sizeAllowed(std::int64_t width, std::int64_t height) {
    return width >= 0 && height >= 0 && width <= kMaxSide && height <= kMaxSide &&
           width * height <= kMaxPixels;
}

Bitmap24::Bitmap24(int width, int height) {
    if (!sizeAllowed(width, height))
        throw std::length_error("bitmap size beyond the supported limit");
    width_ = width;
    height_ = height;
    // With a zero side nothing is allocated and data_ stays empty.
    if (byteCount() > 0)
        data_ = MakeLargeArray<std::uint8_t>(byteCount());
}

Bitmap24::Bitmap24(int width, int height, RGB32 fillColour) : Bitmap24(width, height) {
    fill(fillColour);
}

Bitmap24::Bitmap24(const Bitmap24& other) : Bitmap24(other.width_, other.height_) {
    if (byteCount() > 0)
        std::memcpy(data_.get(), other.data_.get(), byteCount());
}

Bitmap24& Bitmap24::operator=(const Bitmap24& other) {
    // Copying into a temporary first means that if allocation throws, *this keeps its old pixels.
    if (this != &other)
        *this = Bitmap24(other);
    return *this;
}

void Bitmap24::fill(RGB32 p) {
    if (isEmpty())
        return;
    // A grey colour has three equal bytes, so one memset covers every pixel.
    if (p.B == p.G && p.G == p.R) {
        std::memset(data_.get(), p.B, byteCount());
        return;
    }
    RGB32* first = row(0);
    std::fill(first, first + width_, p);
    for (int y = 1; y < height_; ++y)
        std::memcpy(row(y), first, rowBytes());
}

bool Bitmap24::operator==(const Bitmap24& other) const {
    if (width_ != other.width_ || height_ != other.height_)
        return false;
    // Same-sized bitmaps with zero bytes are equal without reading their empty storage.
    return byteCount() == 0 || std::memcmp(data_.get(), other.data_.get(), byteCount()) == 0;
}

} // namespace tilvane::detect
