#include "detect/MapSweep.h"

#include "detect/CellLoopClones.h"
#include "detect/QuantisedReaders.h"
#include "detect/RGBToHSV.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>

namespace tilvane::detect {

namespace {

constexpr std::int32_t kBriStep = 20;
constexpr std::int32_t kFineBriStep = 2;
constexpr std::int32_t kHueStep = 15;
constexpr std::int32_t kSatStep = 15;
constexpr std::int32_t kLowSatGate = 60;
constexpr std::uint32_t kEntropyThreshold = 60;

/// Entropy of one cell from its 3 x 3 neighbourhood of quantised values (index 4 = centre).
struct EntropyCell {
    std::uint32_t entropy;
    std::uint32_t ext;
};

EntropyCell entropyOf(const std::int32_t (&b)[9], const std::int32_t (&c)[9],
                      const std::int32_t (&s)[9]) {
    std::int32_t eb = 0, ex = 0, ec = 0, es = 0;
    for (int k = 0; k < 9; ++k) {
        if (k == 4)
            continue;
        const std::int32_t db = b[4] - b[k];
        eb += Contrast(db, kBriStep);
        ex += Contrast(db, kFineBriStep);
        ec += Contrast(c[4] - c[k], kHueStep);
        es += Contrast(s[4] - s[k], kSatStep);
    }
    const std::int32_t calm = std::max(eb, es);
    return EntropyCell{static_cast<std::uint32_t>(s[4] < kLowSatGate ? calm : std::max(ec, calm)),
                       static_cast<std::uint32_t>(ex)};
}

/// Quantised values of one column in eighths: (value AND 0xF8) / 8, so 0..31 in a byte.
TILVANE_CELL_LOOP_CLONES
void eighthsOf(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, int h) {
    for (int y = 0; y < h; ++y)
        out[y] = static_cast<std::uint8_t>((in[y] & kQuantMask) >> 3);
}

/// Entropy of the inner cells 1..h-2 of one column from the quantised values in eighths
/// (see `eighthsOf`) of the columns left of it, itself and right of it. All quantised values
/// are multiples of 8, so the whole computation runs in eighths: a difference is at most 31
/// eighths and a sum of eight at most 248, which fits a byte, and the loop runs 32 cells per
/// AVX2 step. The thresholds become 20 -> 3 eighths (24 is the first multiple of 8 that
/// reaches 20), 2 -> 1, 15 -> 2, and the low-saturation gate s < 60 becomes s <= 7 eighths.
/// `ent` and `ext` get the cells in their real units (eighths times 8), `entEighths` the
/// entropy in eighths for the denoise step. Integer arithmetic only, so every build gives
/// the same cells.
TILVANE_CELL_LOOP_CLONES
void entropyColumn(const std::uint8_t* __restrict Bl, const std::uint8_t* __restrict Bm,
                   const std::uint8_t* __restrict Br, const std::uint8_t* __restrict Cl,
                   const std::uint8_t* __restrict Cm, const std::uint8_t* __restrict Cr,
                   const std::uint8_t* __restrict Sl, const std::uint8_t* __restrict Sm,
                   const std::uint8_t* __restrict Sr, std::uint16_t* __restrict ent,
                   std::uint16_t* __restrict ext, std::uint8_t* __restrict entEighths, int h) {
    for (int y = 1; y < h - 1; ++y) {
        const std::uint8_t b = Bm[y], c = Cm[y], s = Sm[y];
        std::uint8_t eb = 0, ex = 0, ec = 0, es = 0;
        auto absDiff = [](std::uint8_t p, std::uint8_t q) {
            return static_cast<std::uint8_t>(p > q ? p - q : q - p);
        };
        auto add = [&](std::uint8_t nb, std::uint8_t nc, std::uint8_t ns) {
            const std::uint8_t db = absDiff(b, nb), dc = absDiff(c, nc), ds = absDiff(s, ns);
            eb = static_cast<std::uint8_t>(eb + (db >= 3 ? db : 0));
            ex = static_cast<std::uint8_t>(ex + db);
            ec = static_cast<std::uint8_t>(ec + (dc >= 2 ? dc : 0));
            es = static_cast<std::uint8_t>(es + (ds >= 2 ? ds : 0));
        };
        add(Bl[y - 1], Cl[y - 1], Sl[y - 1]);
        add(Bm[y - 1], Cm[y - 1], Sm[y - 1]);
        add(Br[y - 1], Cr[y - 1], Sr[y - 1]);
        add(Bl[y], Cl[y], Sl[y]);
        add(Br[y], Cr[y], Sr[y]);
        add(Bl[y + 1], Cl[y + 1], Sl[y + 1]);
        add(Bm[y + 1], Cm[y + 1], Sm[y + 1]);
        add(Br[y + 1], Cr[y + 1], Sr[y + 1]);
        const std::uint8_t calm = eb > es ? eb : es;
        const std::uint8_t e = s <= 7 ? calm : (ec > calm ? ec : calm);
        entEighths[y] = e;
        ent[y] = static_cast<std::uint16_t>(e << 3);
        ext[y] = static_cast<std::uint16_t>(ex << 3);
    }
}

/// Denoised entropy of the inner cells 1..h-2 of one column: a cell with more than three
/// neighbours of entropy 60 or more keeps its entropy, any other gets 0. Reads the entropy
/// in eighths, where 60 or more is 8 eighths or more (entropies are multiples of 8), and
/// gives the result in eighths; all in bytes so that the loop vectorises 32 cells a step.
TILVANE_CELL_LOOP_CLONES
void denoiseInner(const std::uint8_t* __restrict left, const std::uint8_t* __restrict mid,
                  const std::uint8_t* __restrict right, std::uint8_t* __restrict out, int h) {
    auto busy = [](std::uint8_t e) { return static_cast<std::uint8_t>(e >= 8 ? 1 : 0); };
    for (int y = 1; y + 1 < h; ++y) {
        const std::uint8_t n = static_cast<std::uint8_t>(
            busy(left[y - 1]) + busy(left[y]) + busy(left[y + 1]) + busy(mid[y - 1]) +
            busy(mid[y + 1]) + busy(right[y - 1]) + busy(right[y]) + busy(right[y + 1]));
        // A mask rather than a choice, so that the load of mid[y] is not made conditional.
        out[y] = static_cast<std::uint8_t>(mid[y] & (0u - static_cast<unsigned>(n > 3)));
    }
}

/// Cells in eighths back in their real units (times 8), widened to map cells.
TILVANE_CELL_LOOP_CLONES
void fromEighths(const std::uint8_t* __restrict in, std::uint16_t* __restrict out, int h) {
    for (int y = 0; y < h; ++y)
        out[y] = static_cast<std::uint16_t>(in[y] << 3);
}

/// Stages 2 to 5 in one sweep over the grid columns, for the grid rows [first, end) of one
/// band. Column x is sampled and converted, then the entropy of column x - 1 (whose
/// neighbours now exist), then the denoised entropy and the histogram counts of column
/// x - 2. The three columns a stage reads are still in the cache from the stage before, so
/// each map is written once and read from memory by no one. Every cell gets the values the
/// stages give one after the other.
///
/// The denoised entropy of a row reads the entropy of the rows either side, which reads the
/// samples of the rows either side of those, so the band works on its rows and two more on
/// either side ("local" rows lo_ .. hi_ - 1, index 0 = row lo_) and writes its own rows only.
/// A band of the whole grid writes the maps directly.
class ColumnSweep {
  public:
    ColumnSweep(const int* columnOf, const RGB32* const* rowOf, VisualMaps& v, int first, int end,
                MapSweep::Counts (&counts)[2], std::uint32_t* joint)
        : columnOf_(columnOf), rowOf_(rowOf), v_(v), w_(v.rwidth), h_(v.rheight), first_(first),
          end_(end), lo_(std::max(0, first - 2)), hi_(std::min(v.rheight, end + 2)), n_(hi_ - lo_),
          direct_(first == 0 && end == v.rheight),
          planes_(static_cast<std::size_t>(3 * kShrinkBlock) * static_cast<std::size_t>(n_)),
          whole_(static_cast<std::size_t>(n_)),
          eighths_(static_cast<std::size_t>(3 * kEighthsRing) * static_cast<std::size_t>(n_)),
          entEighths_(static_cast<std::size_t>(kEntropyRing) * static_cast<std::size_t>(n_)),
          denEighths_(static_cast<std::size_t>(n_)), counts_(counts), joint_(joint) {
        if (!direct_) {
            cells_.resize(3 * static_cast<std::size_t>(n_));
            words_.resize(2 * static_cast<std::size_t>(n_));
        }
    }

    void run() {
        for (int x = 0; x < w_ + 2; ++x) {
            if (x < w_ && x % kShrinkBlock == 0)
                shrinkColumns(x, std::min(kShrinkBlock, w_ - x));
            if (x >= 1 && x - 1 < w_)
                entropyColumnAt(x - 1);
            if (x >= 2 && x - 2 < w_) {
                denoiseColumn(x - 2);
                countColumn(x - 2);
            }
        }
    }

  private:
    /// Grid columns sampled per visit of a page row.
    static constexpr int kShrinkBlock = 4;
    static constexpr std::size_t kJointSize = MapSweep::kJointSize;

    /// Columns of quantised eighths kept: a block ahead plus the two behind the entropy
    /// column, rounded up to a power of two.
    static constexpr int kEighthsRing = 8;
    /// Columns of entropy in eighths kept: the three the denoise step reads.
    static constexpr int kEntropyRing = 4;
    static_assert(kEighthsRing >= kShrinkBlock + 3);

    /// Quantised eighths of channel `channel` (0 brightness, 1 hue, 2 saturation) of column x.
    std::uint8_t* eighths(int channel, int x) {
        return eighths_.data() +
               static_cast<std::size_t>(channel * kEighthsRing + x % kEighthsRing) *
                   static_cast<std::size_t>(n_);
    }
    /// Entropy in eighths of column x.
    std::uint8_t* entEighths(int x) {
        return entEighths_.data() +
               static_cast<std::size_t>(x % kEntropyRing) * static_cast<std::size_t>(n_);
    }

    /// Where the local rows of column x of a map are computed: the map itself for a band of
    /// the whole grid, otherwise a column of scratch whose own rows `publish` copies out.
    template <typename T> T* localColumn(BasicMapArray<T>& map, int x, T* scratch) {
        return direct_ ? map.column(x) : scratch;
    }
    template <typename T> void publish(BasicMapArray<T>& map, int x, const T* local) {
        if (!direct_)
            std::memcpy(map.column(x) + first_, local + (first_ - lo_),
                        static_cast<std::size_t>(end_ - first_) * sizeof(T));
    }

    /// Stage 2 for the n columns from x0: nearest-neighbour sample, grey level, hue and
    /// saturation. A page row is visited once for the block, so its bytes are read in
    /// order, and the lines the next block will read are requested ahead. The samples are
    /// gathered into channel planes first, so that the conversion runs over whole columns.
    void shrinkColumns(int x0, int n) {
        int columns[kShrinkBlock];
        for (int k = 0; k < n; ++k)
            columns[k] = columnOf_[x0 + k];
        const int ahead = columnOf_[std::min(x0 + 2 * kShrinkBlock - 1, w_ - 1)];
        const RGB32* const* rows = rowOf_ + lo_;
        const int h = n_;
        const std::size_t plane = static_cast<std::size_t>(h);
        std::uint8_t* planes = planes_.data();
        for (int y = 0; y < h; ++y) {
            const RGB32* row = rows[y];
            __builtin_prefetch(row + ahead);
            for (int k = 0; k < n; ++k) {
                const RGB32 p = row[columns[k]];
                std::uint8_t* r = planes + 3 * static_cast<std::size_t>(k) * plane;
                r[y] = p.R;
                r[plane + static_cast<std::size_t>(y)] = p.G;
                r[2 * plane + static_cast<std::size_t>(y)] = p.B;
            }
        }
        std::uint8_t* whole = whole_.data();
        for (int k = 0; k < n; ++k) {
            const int x = x0 + k;
            const std::uint8_t* r = planes + 3 * static_cast<std::size_t>(k) * plane;
            const std::uint8_t* g = r + plane;
            const std::uint8_t* b = g + plane;
            std::uint8_t* hue = localColumn(v_.map_color, x, cells_.data());
            std::uint8_t* sat = localColumn(v_.map_saturation, x, cells_.data() + plane);
            std::uint8_t* bri = localColumn(v_.map_brightness, x, cells_.data() + 2 * plane);
            GreyHueSatCells(r, g, b, h, bri, hue, sat, whole);
            eighthsOf(bri, eighths(0, x), h);
            eighthsOf(hue, eighths(1, x), h);
            eighthsOf(sat, eighths(2, x), h);
            publish(v_.map_color, x, hue);
            publish(v_.map_saturation, x, sat);
            publish(v_.map_brightness, x, bri);
        }
    }

    /// Stage 3 for one column. Inner cells read their neighbours directly; the cells on the
    /// grid border read them clamped to the grid, as the clamping readers do.
    void entropyColumnAt(int x) {
        std::uint16_t* ent = localColumn(v_.map_entropy, x, words_.data());
        std::uint16_t* ext =
            localColumn(v_.map_entropy_ext, x, words_.data() + static_cast<std::size_t>(n_));
        auto borderCell = [&](int y) {
            std::int32_t b[9], c[9], s[9];
            for (int i = 0; i < 3; ++i) {
                const int cx = std::clamp(x - 1 + i, 0, w_ - 1);
                for (int j = 0; j < 3; ++j) {
                    const int at = std::clamp(y - 1 + j, 0, h_ - 1) - lo_;
                    b[i * 3 + j] = std::int32_t{eighths(0, cx)[at]} << 3;
                    c[i * 3 + j] = std::int32_t{eighths(1, cx)[at]} << 3;
                    s[i * 3 + j] = std::int32_t{eighths(2, cx)[at]} << 3;
                }
            }
            const EntropyCell e = entropyOf(b, c, s);
            ent[y - lo_] = static_cast<std::uint16_t>(e.entropy);
            ext[y - lo_] = static_cast<std::uint16_t>(e.ext);
            entEighths(x)[y - lo_] = static_cast<std::uint8_t>(e.entropy >> 3);
        };
        if (x == 0 || x == w_ - 1) {
            // The rows the band's own rows and their denoising read.
            for (int y = std::max(lo_, first_ - 1); y < std::min(hi_, end_ + 1); ++y)
                borderCell(y);
        } else {
            entropyColumn(eighths(0, x - 1), eighths(0, x), eighths(0, x + 1), eighths(1, x - 1),
                          eighths(1, x), eighths(1, x + 1), eighths(2, x - 1), eighths(2, x),
                          eighths(2, x + 1), ent, ext, entEighths(x), n_);
            if (lo_ == 0)
                borderCell(0);
            if (hi_ == h_ && h_ > 1)
                borderCell(h_ - 1);
        }
        publish(v_.map_entropy, x, ent);
        publish(v_.map_entropy_ext, x, ext);
    }

    /// Stage 4 for one column: inner cells with more than three busy neighbours keep their
    /// entropy; border cells get 0.
    void denoiseColumn(int x) {
        std::uint16_t* out = v_.map_entropy_denoise.column(x) + first_;
        const int rows = end_ - first_;
        if (x == 0 || x == w_ - 1) {
            std::fill(out, out + rows, std::uint16_t{0});
            return;
        }
        std::uint8_t* den = denEighths_.data();
        denoiseInner(entEighths(x - 1), entEighths(x), entEighths(x + 1), den, n_);
        if (lo_ == 0)
            den[0] = 0;
        if (hi_ == h_)
            den[n_ - 1] = 0;
        fromEighths(den + (first_ - lo_), out, rows);
    }

    /// Stages 5 and 10 for the band's rows of one column, and the joint (hue, brightness)
    /// counts from which stage 12 and the whole-page hue histogram follow once the hue list
    /// is known.
    void countColumn(int x) {
        const std::uint16_t* den = v_.map_entropy_denoise.column(x);
        const std::uint16_t* ent = v_.map_entropy.column(x);
        const std::uint8_t* hue = v_.map_color.column(x);
        const std::uint8_t* bri = v_.map_brightness.column(x);
        const std::uint8_t* sat = v_.map_saturation.column(x);
        // Neighbouring cells often share their values, so counting them into the same bins
        // would chain every increment on the one before through memory; even and odd rows
        // count into separate sets instead, summed when the sweep ends.
        auto cell = [&](int y, std::uint32_t* joint, MapSweep::Counts& c) {
            const std::uint32_t hv = hue[y], bv = bri[y];
            ++joint[hv << 8 | bv];
            // Added rather than branched on: calm and busy cells alternate unpredictably.
            const std::uint32_t calm = den[y] <= kEntropyThreshold;
            c.calmHue[hv] += calm;
            c.calmBri[bv] += calm;
            c.calmSat[sat[y]] += calm;
            c.quietBri[bv] += ent[y] < kEntropyThreshold;
        };
        std::uint32_t* joint0 = joint_;
        std::uint32_t* joint1 = joint0 + kJointSize;
        const int end = end_;
        int y = first_;
        for (; y + 1 < end; y += 2) {
            cell(y, joint0, counts_[0]);
            cell(y + 1, joint1, counts_[1]);
        }
        if (y < end)
            cell(y, joint0, counts_[0]);
    }

    const int* columnOf_;
    const RGB32* const* rowOf_;
    VisualMaps& v_;
    const int w_, h_;
    const int first_, end_;                ///< the band's own rows
    const int lo_, hi_, n_;                ///< the rows it works on, and how many
    const bool direct_;                    ///< the band is the whole grid: write the maps directly
    std::vector<std::uint8_t> planes_;     ///< R, G, B planes of the columns of one block
    std::vector<std::uint8_t> whole_;      ///< scratch of `GreyHueSatCells`
    std::vector<std::uint8_t> eighths_;    ///< ring of quantised eighths, see `eighths`
    std::vector<std::uint8_t> entEighths_; ///< ring of entropies in eighths
    std::vector<std::uint8_t> denEighths_; ///< denoised entropy in eighths of one column
    std::vector<std::uint8_t> cells_;      ///< hue, saturation, grey level of a band column
    std::vector<std::uint16_t> words_;     ///< entropy and fine entropy of a band column
    MapSweep::Counts (&counts_)[2];
    std::uint32_t* joint_; ///< cells per (hue, brightness), hue-major, two sets
};

/// Per thread: two sets of counts and of joint counts, see `countColumn`. The joint counts
/// are kept on the thread: a fresh 512 KiB block would cost page faults on every run.
struct ThreadCounts {
    MapSweep::Counts counts[2];
    std::vector<std::uint32_t>& joint;
    ThreadCounts() : joint(storage()) { joint.assign(2 * MapSweep::kJointSize, 0); }
    static std::vector<std::uint32_t>& storage() {
        static thread_local std::vector<std::uint32_t> kept;
        return kept;
    }
};

} // namespace

int DefaultMapThreads() {
    if (const char* env = std::getenv("TILVANE_MAP_THREADS")) {
        const int n = std::atoi(env);
        if (n >= 1)
            return std::min(n, 64);
    }
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

int MapBandsFor(long long cells, int threads) {
    if (threads <= 1)
        return 1;
    const long long worth = std::max(1LL, cells / kMinCellsPerBand);
    return static_cast<int>(std::min<long long>(2LL * threads, worth));
}

MapSweep::MapSweep(const Bitmap24& page, VisualMaps& v, int bands)
    : v_(v), bands_(std::clamp(bands, 1, std::max(1, v.rheight))), pageHeight_(page.height()),
      columnOf_(static_cast<std::size_t>(v.rwidth)),
      pageRowOf_(static_cast<std::size_t>(v.rheight)), rowOf_(static_cast<std::size_t>(v.rheight)) {
    const long double inv = v.invratio;
    for (int x = 0; x < v.rwidth; ++x)
        columnOf_[static_cast<std::size_t>(x)] =
            std::min(static_cast<int>(x * inv), page.width() - 1);
    for (int y = 0; y < v.rheight; ++y) {
        const int row = std::min(static_cast<int>(y * inv), page.height() - 1);
        pageRowOf_[static_cast<std::size_t>(y)] = row;
        rowOf_[static_cast<std::size_t>(y)] = page.row(row);
    }
}

int MapSweep::firstRowOf(int band) const {
    return static_cast<int>(static_cast<long long>(v_.rheight) * band / bands_);
}

int MapSweep::pageRowsOf(int band) const {
    const int last = std::min(v_.rheight, firstRowOf(band + 1) + 2) - 1;
    return pageRowOf_[static_cast<std::size_t>(last)] + 1;
}

bool MapSweep::work(const RowsReady* ready) {
    std::optional<ThreadCounts> mine;
    bool complete = true;
    try {
        for (;;) {
            const int band = next_.fetch_add(1);
            if (band >= bands_)
                break;
            if (ready && !ready->waitFor(pageRowsOf(band))) {
                complete = false;
                break;
            }
            if (!mine)
                mine.emplace();
            ColumnSweep(columnOf_.data(), rowOf_.data(), v_, firstRowOf(band), firstRowOf(band + 1),
                        mine->counts, mine->joint.data())
                .run();
            done_.fetch_add(1);
        }
    } catch (...) {
        std::lock_guard lock(mutex_);
        if (!failure_)
            failure_ = std::current_exception();
        // The bands after this one are left to the other threads; this one stays undone.
        return false;
    }
    if (mine) {
        std::lock_guard lock(mutex_);
        if (joint_.empty())
            joint_.assign(kJointSize, 0);
        const std::uint32_t* j = mine->joint.data();
        for (std::size_t i = 0; i < kJointSize; ++i)
            joint_[i] += j[i] + j[kJointSize + i];
        for (std::size_t i = 0; i < 256; ++i) {
            counts_.calmHue[i] += mine->counts[0].calmHue[i] + mine->counts[1].calmHue[i];
            counts_.calmBri[i] += mine->counts[0].calmBri[i] + mine->counts[1].calmBri[i];
            counts_.calmSat[i] += mine->counts[0].calmSat[i] + mine->counts[1].calmSat[i];
            counts_.quietBri[i] += mine->counts[0].quietBri[i] + mine->counts[1].quietBri[i];
        }
    }
    return complete;
}

bool MapSweep::finish(std::vector<std::uint32_t>& joint) {
    if (failure_)
        std::rethrow_exception(failure_);
    if (done_.load() != bands_)
        return false;
    joint = std::move(joint_);
    for (std::size_t i = 0; i < 256; ++i) {
        v_.background_hue[i] += counts_.calmHue[i];
        v_.background_bri2[i] += counts_.calmBri[i];
        v_.background_sat[i] += counts_.calmSat[i];
        v_.background_bri3[i] += counts_.quietBri[i];
    }
    return true;
}

void MapSweep::Run(const Bitmap24& page, VisualMaps& v, int threads,
                   std::vector<std::uint32_t>& joint) {
    MapSweep sweep(page, v, MapBandsFor(static_cast<long long>(v.rwidth) * v.rheight, threads));
    std::vector<std::thread> helpers;
    for (int t = 1; t < std::min(threads, sweep.bands()); ++t) {
        try {
            helpers.emplace_back([&sweep] { sweep.work(nullptr); });
        } catch (const std::system_error&) {
            break; // the threads started, the caller's among them, do every band
        }
    }
    sweep.work(nullptr);
    for (std::thread& t : helpers)
        t.join();
    sweep.finish(joint);
}

} // namespace tilvane::detect
