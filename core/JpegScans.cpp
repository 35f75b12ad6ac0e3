#include "core/JpegScans.h"

#include <algorithm>
#include <cstring>

namespace tilvane::core {

namespace {

// Encoders write about ten scans in a progressive file (the usual script has ten for colour,
// six for grey). Refinement scans are lighter than the pass that turns the coefficients into
// pixels, so a hundred scans keep the whole decode within a few times a normal file's; a
// 150 Mpx page with 489 scans took over half a minute. Small images may have more, as long as
// scans times pixels stays within what a hundred scans of a 4 Mpx photo cost (a fraction of a
// second); the absolute cap bounds the fixed cost of each scan on tiny images.
constexpr int kScansAnyPageMayHave = 100;
constexpr std::int64_t kSmallImageScanPixels = std::int64_t{100} * 4'000'000;
constexpr int kScansAtMost = 500;

constexpr unsigned char kSOI = 0xD8;
constexpr unsigned char kSOS = 0xDA;
constexpr unsigned char kEOI = 0xD9;
constexpr unsigned char kTEM = 0x01;

bool isRestart(unsigned char m) {
    return m >= 0xD0 && m <= 0xD7;
}

/// Reads the source forwards through a buffer, never past its size.
class ForwardReader {
  public:
    explicit ForwardReader(ByteSource& in) : in_(in), size_(in.size()) {}

    /// The next byte, or -1 at the end.
    int next() {
        if (at_ == end_ && !fill())
            return -1;
        return buffer_[at_++];
    }
    /// Skips `count` bytes.
    void skip(std::int64_t count) {
        const std::int64_t buffered = end_ - at_;
        if (count <= buffered) {
            at_ += static_cast<int>(count);
            return;
        }
        pos_ += count - buffered;
        at_ = end_ = 0;
    }
    /// Skips to the next 0xFF byte and consumes it; false at the end.
    bool skipPastFF() {
        for (;;) {
            if (at_ == end_ && !fill())
                return false;
            const void* ff = std::memchr(buffer_ + at_, 0xFF, static_cast<std::size_t>(end_ - at_));
            if (ff) {
                at_ = static_cast<int>(static_cast<const unsigned char*>(ff) - buffer_) + 1;
                return true;
            }
            at_ = end_;
        }
    }

  private:
    bool fill() {
        if (pos_ >= size_)
            return false;
        const std::int64_t want = std::min<std::int64_t>(sizeof buffer_, size_ - pos_);
        const std::int64_t got = in_.readAt(pos_, buffer_, want);
        if (got <= 0)
            return false;
        pos_ += got;
        at_ = 0;
        end_ = static_cast<int>(got);
        return true;
    }

    ByteSource& in_;
    const std::int64_t size_;
    std::int64_t pos_ = 0; ///< file position of buffer_[end_]
    int at_ = 0;
    int end_ = 0;
    unsigned char buffer_[65536];
};

} // namespace

int CountJpegScans(ByteSource& in, int stopAbove) {
    ForwardReader r(in);
    int scans = 0;
    // Segments are skipped by their length (an embedded thumbnail's markers are not counted);
    // in entropy-coded data 0xFF 0x00 is a data byte and restart markers stand alone.
    while (r.skipPastFF()) {
        int m = r.next();
        while (m == 0xFF) // fill bytes before a marker
            m = r.next();
        if (m < 0 || m == kEOI)
            break;
        if (m == 0x00 || isRestart(static_cast<unsigned char>(m)) || m == kTEM || m == kSOI)
            continue; // a stuffed byte or a marker without a segment
        const int hi = r.next();
        const int lo = r.next();
        if (hi < 0 || lo < 0)
            break;
        const int length = hi << 8 | lo;
        if (length < 2)
            break;
        r.skip(length - 2);
        if (m == kSOS && ++scans > stopAbove)
            break;
    }
    return scans;
}

int MaxJpegScans(std::int64_t pixels) {
    if (pixels <= 0)
        return kScansAtMost;
    return static_cast<int>(std::clamp<std::int64_t>(kSmallImageScanPixels / pixels,
                                                     kScansAnyPageMayHave, kScansAtMost));
}

} // namespace tilvane::core
