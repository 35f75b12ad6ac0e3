#pragma once

#include "detect/Bitmap24.h"
#include "scan/ScanTypes.h"
#include "detect/LargeAllocation.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tilvane::scan {

enum class AssembleStatus {
    Ok,
    Unsupported, ///< a depth, kind or row layout this program does not read
    TooLarge,    ///< the page would pass the limits of Bitmap24
    Mismatch,    ///< a later frame does not fit the page the first frame began
    Incomplete,  ///< a frame ended before its rows were complete, or a colour channel is missing
};

/// Builds the 24-bit page from the bytes of a scan as they arrive, converting each row as soon
/// as it is complete, so that the page is the only page-sized buffer of a scan.
///
/// Samples are read as the scanner standard lays them out: rows top to bottom, samples of a
/// pixel in R, G, B order; 1-bit samples packed eight to a byte, the most significant bit
/// first (a set bit is black in a grey frame and full intensity in a colour frame); 16-bit
/// samples are reduced to 8 bits by round(v / 257). A page of known height is allocated when
/// its first frame starts; a page of unknown height grows in blocks of rows and is copied
/// block by block into the page at the end, each block freed as soon as it is copied.
class ScanPageAssembler {
  public:
    /// Starts a frame. The first frame fixes the page size; a later frame must match it.
    AssembleStatus beginFrame(const FrameFormat& format);
    /// Takes the next bytes of the current frame. Bytes past the announced height are dropped.
    AssembleStatus feed(const std::uint8_t* data, std::size_t size);
    /// The scanner reported the end of the current frame.
    AssembleStatus endFrame();

    /// True once the last frame has ended with every channel of the page delivered.
    bool complete() const { return complete_; }
    /// Percent of the page's bytes received, or -1 while the height is unknown.
    int percent() const;
    /// Why the last call did not return Ok, for the activity log.
    const std::string& reason() const { return reason_; }
    /// The finished page; empty unless complete().
    detect::Bitmap24 takePage();

  private:
    AssembleStatus fail(AssembleStatus status, std::string reason);
    AssembleStatus checkFormat(const FrameFormat& format);
    AssembleStatus takeRow(const std::uint8_t* src);
    std::uint8_t* rowFor(int y);
    bool growTo(int rows);
    void convertRow(const std::uint8_t* src, detect::RGB32* dst) const;

    FrameFormat format_;
    bool inFrame_ = false;
    bool complete_ = false;
    int width_ = 0;
    int height_ = -1;       ///< -1 until known
    int framesPerPage_ = 1; ///< 3 for a scanner that sends one channel per frame
    int framesDone_ = 0;
    unsigned channelsDone_ = 0; ///< bit 0 blue, 1 green, 2 red
    int rowsInFrame_ = 0;
    std::size_t rowBytesUsed_ = 0; ///< bytes of a row that carry pixels
    std::vector<std::uint8_t> pending_;
    std::size_t pendingFill_ = 0;
    std::string reason_;

    detect::Bitmap24 page_; ///< the page when its height was known from the start
    // Unknown height: rows in blocks until the scanner says the page has ended.
    std::vector<detect::LargeArray<std::uint8_t>> blocks_;
    int rowsPerBlock_ = 0;
    int rowsAllocated_ = 0;
};

} // namespace tilvane::scan
