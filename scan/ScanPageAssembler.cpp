/*
 * Assembles one scanned page from the frames the scanner library delivers. beginFrame checks each
 * frame's format and, on the first frame, fixes the page size and layout. feed cuts the incoming
 * bytes into whole rows, buffering a row that arrives in pieces, and converts each row into B, G,
 * R pixels at once. endFrame checks the row count and records which colour channels are done.
 * Every failing call records its reason and closes the frame, so later feeds fail until a new
 * beginFrame. A page of known height is written in place; otherwise rows go into blocks that
 * takePage joins at the end.
 */
#include "ScanPageAssembler.h"

#include <algorithm>
#include <cstring>

namespace tilvane::scan {

namespace {

// Each block of a page of unknown height holds about this many bytes of pixels; rowsPerBlock_ is
// derived from it in beginFrame.
constexpr std::size_t kBlockBytes = std::size_t{8} << 20;

bool SeparateChannel(FrameKind kind) {
    return kind == FrameKind::Red || kind == FrameKind::Green || kind == FrameKind::Blue;
}

/// Bit of the channel in channelsDone_, and the byte offset of the channel in a B, G, R pixel.
unsigned ChannelMask(FrameKind kind) {
    switch (kind) {
    case FrameKind::Blue:
        return 1u;
    case FrameKind::Green:
        return 2u;
    case FrameKind::Red:
        return 4u;
    // A grey or RGB frame carries all three channels at once, so it sets every bit and one frame
    // completes the channel mask of 7.
    case FrameKind::Gray:
    case FrameKind::RGB:
        return 7u;
    }
    return 0u;
}

// Matches the B, G, R byte order of a pixel: blue at 0, green at 1, red at 2. Only the three
// single-channel kinds reach it, so any kind but blue and green is taken as red.
int ChannelOffset(FrameKind kind) {
    return kind == FrameKind::Blue ? 0 : kind == FrameKind::Green ? 1 : 2;
}

inline std::uint8_t Sample16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, sizeof v); // host byte order, as the scanner standard sends it
    // Adding 128 rounds to the nearest value instead of truncating: 65535 gives 65663 / 257 = 255,
    // and 32896 gives 33024 / 257 = 128.
    return static_cast<std::uint8_t>((static_cast<unsigned>(v) + 128u) / 257u);
}

inline bool Bit(const std::uint8_t* row, std::size_t index) {
    // Most significant bit first: index 9 reads byte 1, shifted right by 7 - 1 = 6, which is the
    // second-highest bit of the second byte.
    return ((row[index >> 3] >> (7u - (index & 7u))) & 1u) != 0;
}

} // namespace

// Clearing inFrame_ makes every later feed or endFrame return Mismatch until a beginFrame
// succeeds.
AssembleStatus ScanPageAssembler::fail(AssembleStatus status, std::string reason) {
    reason_ = std::move(reason);
    inFrame_ = false;
    return status;
}

AssembleStatus ScanPageAssembler::checkFormat(const FrameFormat& f) {
    if (f.depth != 1 && f.depth != 8 && f.depth != 16)
        return fail(AssembleStatus::Unsupported,
                    "samples of " + std::to_string(f.depth) + " bits are not supported");
    // A line count of -1 means the height is unknown; 0 and anything below -1 are refused.
    if (f.pixelsPerLine <= 0 || f.bytesPerLine <= 0 || f.lines == 0 || f.lines < -1)
        return fail(AssembleStatus::Unsupported, "the scanner announced an empty page");
    const std::int64_t samples = f.kind == FrameKind::RGB ? 3 : 1;
    // Rounded up to whole bytes, because a 1-bit row may end inside a byte. For example, 100 RGB
    // pixels at 16 bits need 4800 bits, which is 600 bytes, and 10 lineart pixels need (10 + 7) /
    // 8 = 2 bytes.
    const std::int64_t bytesNeeded = (std::int64_t{f.pixelsPerLine} * samples * f.depth + 7) / 8;
    if (f.bytesPerLine < bytesNeeded)
        return fail(AssembleStatus::Unsupported, "rows of " + std::to_string(f.bytesPerLine) +
                                                     " bytes cannot hold " +
                                                     std::to_string(f.pixelsPerLine) + " pixels");
    // With an unknown height only a single row is checked here; growTo checks each new row as the
    // page grows.
    if (!detect::Bitmap24::sizeAllowed(f.pixelsPerLine, f.lines < 0 ? 1 : f.lines))
        return fail(AssembleStatus::TooLarge, "the page would be " +
                                                  std::to_string(f.pixelsPerLine) + " x " +
                                                  std::to_string(f.lines) + " pixels");
    rowBytesUsed_ = static_cast<std::size_t>(bytesNeeded);
    return AssembleStatus::Ok;
}

AssembleStatus ScanPageAssembler::beginFrame(const FrameFormat& f) {
    reason_.clear();
    // Once the last frame has ended, every further frame is refused, so one assembler builds one
    // page.
    if (complete_)
        return fail(AssembleStatus::Mismatch, "a frame followed the last frame of the page");
    if (const AssembleStatus s = checkFormat(f); s != AssembleStatus::Ok)
        return s;
    if (framesDone_ == 0) {
        width_ = f.pixelsPerLine;
        framesPerPage_ = SeparateChannel(f.kind) ? 3 : 1;
        if (f.lines > 0) {
            height_ = f.lines;
            page_ = detect::Bitmap24(width_, height_);
        } else {
            // Example: a width of 2000 gives 6000 bytes a row and 8388608 / 6000 = 1398 rows a
            // block. The clamp keeps at least one row for very wide rows and never more than a
            // page side.
            rowsPerBlock_ = static_cast<int>(
                std::clamp<std::size_t>(kBlockBytes / (static_cast<std::size_t>(width_) * 3), 1,
                                        static_cast<std::size_t>(detect::Bitmap24::kMaxSide)));
        }
    } else {
        // After the first frame, only further single-channel frames of a three-frame page fit.
        if (!SeparateChannel(f.kind) || framesPerPage_ != 3)
            return fail(AssembleStatus::Mismatch, "a frame of another kind followed the first");
        if ((channelsDone_ & ChannelMask(f.kind)) != 0)
            return fail(AssembleStatus::Mismatch, "a colour channel was sent twice");
        // A later frame with an unknown height is accepted; endFrame then holds it to the height
        // the first frame set.
        if (f.pixelsPerLine != width_ || (f.lines > 0 && f.lines != height_))
            return fail(AssembleStatus::Mismatch, "a frame of another size followed the first");
    }
    format_ = f;
    // Reset for each frame, so a partial row left in the buffer never mixes into the next frame.
    pending_.assign(static_cast<std::size_t>(f.bytesPerLine), 0);
    pendingFill_ = 0;
    rowsInFrame_ = 0;
    inFrame_ = true;
    return AssembleStatus::Ok;
}

bool ScanPageAssembler::growTo(int rows) {
    if (!detect::Bitmap24::sizeAllowed(width_, rows))
        return false;
    // Rows already inside allocated blocks need nothing more. Because takeRow asks for one row at
    // a time, adding one block is always enough.
    if (rows <= rowsAllocated_)
        return true;
    blocks_.push_back(detect::MakeLargeArray<std::uint8_t>(
        static_cast<std::size_t>(width_) * 3 * static_cast<std::size_t>(rowsPerBlock_)));
    rowsAllocated_ += rowsPerBlock_;
    return true;
}

std::uint8_t* ScanPageAssembler::rowFor(int y) {
    if (!page_.isEmpty())
        return page_.bits() + page_.rowBytes() * static_cast<std::size_t>(y);
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 3;
    // Example: with 1398 rows a block, row 1400 lies in block 1 at row 2.
    return blocks_[static_cast<std::size_t>(y / rowsPerBlock_)].get() +
           rowBytes * static_cast<std::size_t>(y % rowsPerBlock_);
}

AssembleStatus ScanPageAssembler::takeRow(const std::uint8_t* src) {
    const int y = rowsInFrame_;
    // Only a first frame of unknown height grows the page. A known height was allocated in
    // beginFrame, and later frames reuse the blocks the first frame filled.
    if (height_ < 0 && !growTo(y + 1))
        return fail(AssembleStatus::TooLarge, "the page grew past " + std::to_string(y) +
                                                  " rows of " + std::to_string(width_) + " pixels");
    convertRow(src, reinterpret_cast<detect::RGB32*>(rowFor(y)));
    ++rowsInFrame_;
    return AssembleStatus::Ok;
}

AssembleStatus ScanPageAssembler::feed(const std::uint8_t* data, std::size_t size) {
    if (!inFrame_)
        return fail(AssembleStatus::Mismatch, "data arrived outside a frame");
    const std::size_t bpl = static_cast<std::size_t>(format_.bytesPerLine);
    while (size > 0) {
        // Once the announced rows are in, the rest of this call's data is ignored and the call
        // still succeeds.
        if (height_ >= 0 && rowsInFrame_ >= height_)
            return AssembleStatus::Ok; // past the announced height: dropped
        // A whole row with nothing buffered is converted straight from the caller's bytes, without
        // a copy.
        if (pendingFill_ == 0 && size >= bpl) {
            if (const AssembleStatus s = takeRow(data); s != AssembleStatus::Ok)
                return s;
            data += bpl;
            size -= bpl;
            continue;
        }
        // Copies only enough to finish the buffered row. Example: with 600 bytes a row, 450
        // buffered and 400 arriving, 150 complete the row and the remaining 250 start the next one
        // on the following pass.
        const std::size_t take = std::min(bpl - pendingFill_, size);
        std::memcpy(pending_.data() + pendingFill_, data, take);
        pendingFill_ += take;
        data += take;
        size -= take;
        if (pendingFill_ == bpl) {
            pendingFill_ = 0;
            if (const AssembleStatus s = takeRow(pending_.data()); s != AssembleStatus::Ok)
                return s;
        }
    }
    return AssembleStatus::Ok;
}

AssembleStatus ScanPageAssembler::endFrame() {
    if (!inFrame_)
        return fail(AssembleStatus::Mismatch, "a frame ended that had not begun");
    // A known height must be reached exactly. For the first frame of unknown height, the rows
    // received become the height.
    if (height_ >= 0 && rowsInFrame_ < height_)
        return fail(AssembleStatus::Incomplete, "the scanner ended the page after " +
                                                    std::to_string(rowsInFrame_) + " of " +
                                                    std::to_string(height_) + " rows");
    if (height_ < 0) {
        // A trailing partial row, or a frame with no rows, leaves no usable page.
        if (pendingFill_ != 0 || rowsInFrame_ == 0)
            return fail(AssembleStatus::Incomplete, "the scanner ended the page inside a row");
        height_ = rowsInFrame_;
    }
    channelsDone_ |= ChannelMask(format_.kind);
    ++framesDone_;
    rowsInFrame_ = 0;
    inFrame_ = false;
    // The last frame completes the page only if every channel has arrived, so a three-frame page
    // that ends after red and blue fails here.
    if (format_.lastFrame) {
        if (channelsDone_ != 7u)
            return fail(AssembleStatus::Incomplete, "a colour channel of the page is missing");
        complete_ = true;
    }
    return AssembleStatus::Ok;
}

int ScanPageAssembler::percent() const {
    if (height_ <= 0)
        return -1;
    // Example: a three-frame page of 1000 rows with two frames done and 500 rows of the third
    // gives 2500 * 100 / 3000 = 83.
    const std::int64_t done = std::int64_t{framesDone_} * height_ + rowsInFrame_;
    const std::int64_t all = std::int64_t{framesPerPage_} * height_;
    return static_cast<int>(std::min<std::int64_t>(100, done * 100 / all));
}

detect::Bitmap24 ScanPageAssembler::takePage() {
    if (!complete_)
        return {};
    // A page of known height is handed over without a copy.
    if (!page_.isEmpty())
        return std::move(page_);
    detect::Bitmap24 page(width_, height_);
    const std::size_t rowBytes = page.rowBytes();
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
        const int first = static_cast<int>(b) * rowsPerBlock_;
        // The last block may be only partly filled, so the copy stops at the page height.
        const int rows = std::min(rowsPerBlock_, height_ - first);
        if (rows > 0)
            std::memcpy(page.row(first), blocks_[b].get(),
                        rowBytes * static_cast<std::size_t>(rows));
        blocks_[b].reset(); // freed as soon as copied, so the two copies never coexist whole
    }
    blocks_.clear();
    rowsAllocated_ = 0;
    return page;
}

void ScanPageAssembler::convertRow(const std::uint8_t* src, detect::RGB32* dst) const {
    const int w = width_;
    const int depth = format_.depth;
    switch (format_.kind) {
    case FrameKind::Gray:
        for (int x = 0; x < w; ++x) {
            std::uint8_t v;
            if (depth == 8)
                v = src[x];
            else if (depth == 16)
                v = Sample16(src + 2 * x);
            else
                v = Bit(src, static_cast<std::size_t>(x)) ? 0 : 255; // lineart: set is black
            dst[x] = {v, v, v};
        }
        return;
    case FrameKind::RGB:
        for (int x = 0; x < w; ++x) {
            std::uint8_t r, g, b;
            if (depth == 8) {
                r = src[3 * x];
                g = src[3 * x + 1];
                b = src[3 * x + 2];
            } else if (depth == 16) {
                r = Sample16(src + 6 * x);
                g = Sample16(src + 6 * x + 2);
                b = Sample16(src + 6 * x + 4);
            } else {
                // The three bits of a 1-bit colour pixel are consecutive: pixel x uses bits 3x, 3x
                // + 1 and 3x + 2.
                const std::size_t s = 3 * static_cast<std::size_t>(x);
                r = Bit(src, s) ? 255 : 0;
                g = Bit(src, s + 1) ? 255 : 0;
                b = Bit(src, s + 2) ? 255 : 0;
            }
            dst[x] = {b, g, r};
        }
        return;
    case FrameKind::Red:
    case FrameKind::Green:
    case FrameKind::Blue: {
        // Points at this channel's byte in the first pixel; stepping three bytes a pixel writes
        // only this channel and keeps what earlier frames wrote to the other two.
        auto* out = reinterpret_cast<std::uint8_t*>(dst) + ChannelOffset(format_.kind);
        for (int x = 0; x < w; ++x) {
            std::uint8_t v;
            if (depth == 8)
                v = src[x];
            else if (depth == 16)
                v = Sample16(src + 2 * x);
            else
                v = Bit(src, static_cast<std::size_t>(x)) ? 255 : 0;
            out[3 * x] = v;
        }
        return;
    }
    }
}

} // namespace tilvane::scan
