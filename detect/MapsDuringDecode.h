#pragma once

#include "detect/MapSweep.h"
#include "detect/PageRowSink.h"
#include "detect/RowsReady.h"
#include "detect/Visual.h"

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace tilvane::detect {

/// Builds the standard detector's maps of a page (stages 2 to 5 of BuildMaps) while the
/// page is being decoded: told by the decoder how many rows are in (see PageRowSink), a
/// thread of its own sweeps each band of grid rows once the page rows it reads are written,
/// while the decoder goes on with the rows below. BuildMaps on the same page then takes the
/// maps and counts (see `take`) instead of sweeping again.
///
/// With one map thread (DefaultMapThreads), or for a page of a shape no grid fits, it does
/// nothing and BuildMaps sweeps as before. A decode that fails stops the thread before the
/// decoder frees the page; nothing reads a row the decoder has not reported.
class MapsDuringDecode final : public PageRowSink {
  public:
    explicit MapsDuringDecode(int threads = DefaultMapThreads());
    /// Stops the thread (the bands not yet begun stay undone) and waits for it.
    ~MapsDuringDecode();
    MapsDuringDecode(const MapsDuringDecode&) = delete;
    MapsDuringDecode& operator=(const MapsDuringDecode&) = delete;

    void begin(const Bitmap24& page) override;
    void rowsDone(int rows) override;
    void end(bool ok) override;

    /// True once a decode has begun the sweep and not failed.
    bool sweeping() const { return sweep_ != nullptr && !failed_; }

    /// For BuildMaps, after SizeMaps on `v`: when this swept `page` (the same pixels, fully
    /// decoded), finishes the bands left on the calling thread too, moves the six maps into
    /// `v` (which must have the grid size of the page), adds the counts into its histograms
    /// and the joint counts into `joint`, and returns true. Otherwise, or once taken,
    /// returns false and changes nothing. Rethrows a failure to allocate in the sweep.
    bool take(const Bitmap24& page, VisualMaps& v, std::vector<std::uint32_t>& joint);

  private:
    void stop();

    /// Grid rows per band: the thread starts a band once the decoder is this far below it.
    static constexpr int kBandRows = 48;

    const int threads_;
    VisualMaps maps_; ///< where the sweep writes, until `take`
    RowsReady ready_;
    std::unique_ptr<MapSweep> sweep_;
    std::thread thread_;
    const std::uint8_t* pixels_ = nullptr; ///< the page swept
    int width_ = 0, height_ = 0;
    bool decoded_ = false; ///< end(true) came
    bool failed_ = false;  ///< the decode failed, or the sweep could not start
};

} // namespace tilvane::detect
