#pragma once

#include "detect/Bitmap24.h"
#include "detect/RowsReady.h"
#include "detect/Visual.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <vector>

namespace tilvane::detect {

/// The threads that build a page's maps by default: the machine's cores (at most 8), or
/// the number in the environment variable TILVANE_MAP_THREADS (1 builds them on the
/// calling thread alone, as before there were bands).
int DefaultMapThreads();

/// Grid cells a band gets at least: fewer would not pay for starting a thread.
inline constexpr long long kMinCellsPerBand = 100'000;

/// The bands of grid rows worth building on `threads` threads for a grid of `cells` cells:
/// one when threads is 1 or the grid is small, otherwise up to twice the threads, so that
/// a thread slowed by other work on the machine leaves its last band to the others.
int MapBandsFor(long long cells, int threads);

/// Stages 2 to 5 of BuildMaps (sampling, grey level, hue, saturation, entropy, denoised
/// entropy and the background counts) over the grid of `v`, in bands of grid rows that
/// threads take in order. Each band writes only its own rows of the maps and reads the page
/// rows of two grid rows more on either side, so bands run side by side and give the
/// cells a single sweep gives; the counts of the bands are summed, so they too are the
/// same whatever the bands.
class MapSweep {
  public:
    /// Cells of one table of joint (hue, brightness) counts, hue-major.
    static constexpr std::size_t kJointSize = std::size_t{256} * 256;

    /// `v` has its grid size and maps set (stage 1 of BuildMaps). Only the page's size and
    /// the addresses of its rows are taken here; the rows are read by `work`, so the page
    /// object may move as long as its pixels stay where they are.
    MapSweep(const Bitmap24& page, VisualMaps& v, int bands);
    MapSweep(const MapSweep&) = delete;
    MapSweep& operator=(const MapSweep&) = delete;

    int bands() const { return bands_; }

    /// No band begins after this; the ones under way finish.
    void cancel() { next_.store(bands_); }

    /// Takes bands in order and sweeps them until none is left. With `ready` each band
    /// first waits for the page rows it reads; false when the decode failed before they
    /// came (the band and the ones after it stay undone). Safe on several threads at once.
    /// A failure to allocate is kept for `finish` (the band stays undone).
    bool work(const RowsReady* ready);

    /// After every `work` has returned: true when every band was swept, and then the
    /// background counts are added into `v` and the joint counts into `joint` (assigned
    /// kJointSize cells). Rethrows a failure of a band.
    bool finish(std::vector<std::uint32_t>& joint);

    /// Sweeps the whole grid on up to `threads` threads, the caller's among them, with the
    /// bands of MapBandsFor. Throws what a band threw (std::bad_alloc).
    static void Run(const Bitmap24& page, VisualMaps& v, int threads,
                    std::vector<std::uint32_t>& joint);

    /// The histograms a sweep counts; filled per thread and summed.
    struct Counts {
        std::array<std::uint32_t, 256> calmHue{}, calmBri{}, calmSat{}, quietBri{};
    };

  private:
    /// The page pixel rows 0 .. result - 1 that band b reads.
    int pageRowsOf(int band) const;
    int firstRowOf(int band) const;

    VisualMaps& v_;
    const int bands_;
    const int pageHeight_;
    std::vector<int> columnOf_;       ///< page column sampled by each grid column
    std::vector<int> pageRowOf_;      ///< page row sampled by each grid row
    std::vector<const RGB32*> rowOf_; ///< its address
    std::atomic<int> next_{0};        ///< the next band to take
    std::atomic<int> done_{0};        ///< bands swept
    std::mutex mutex_;                ///< guards what follows
    Counts counts_;
    std::vector<std::uint32_t> joint_; ///< summed joint counts, kJointSize
    std::exception_ptr failure_;
};

} // namespace tilvane::detect
