#include "detect/BuildMaps.h"

#include "detect/Profiling.h"
#include "detect/QuantisedReaders.h"
#include "detect/RGBToHSV.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <utility>
#include <vector>

namespace tilvane::detect {

namespace {

constexpr std::int32_t kBriStep = 20;
constexpr std::int32_t kFineBriStep = 2;
constexpr std::int32_t kHueStep = 15;
constexpr std::int32_t kSatStep = 15;
constexpr std::int32_t kLowSatGate = 60;
constexpr std::uint32_t kEntropyThreshold = 60;

std::string failureText(long long x, long long y) {
    return "Error during image preparation, shrink. x=" + std::to_string(x) +
           ", y=" + std::to_string(y);
}

/// Loop counters of the running stage, for the failure message.
struct Counters {
    long long x = 0;
    long long y = 0;
};

/// Every bin whose count reaches the threshold derived from the largest count, ascending,
/// written into `chosen` (whose capacity was reserved up front, so this does not allocate).
template <std::size_t N, typename ThresholdOf>
void selectFrequent(const std::array<std::uint32_t, N>& hist, ThresholdOf thresholdOf,
                    std::vector<std::uint32_t>& chosen, Counters& at) {
    std::uint32_t largest = 0;
    for (std::size_t i = 0; i < N; ++i) {
        at.x = static_cast<long long>(i);
        at.y = largest;
        largest = std::max(largest, hist[i]);
    }
    const long double threshold = thresholdOf(static_cast<long double>(largest));
    chosen.clear();
    for (std::size_t i = 0; i < N; ++i) {
        at.x = static_cast<long long>(i);
        if (hist[i] >= threshold)
            chosen.push_back(static_cast<std::uint32_t>(i));
    }
}

/// For each value 0..N-1: true when some entry of `list` lies within `tolerance` of it.
template <std::size_t N>
std::array<std::uint8_t, N> nearAny(const std::vector<std::uint32_t>& list, int tolerance) {
    std::array<std::uint8_t, N> near{};
    for (std::size_t v = 0; v < N; ++v)
        for (std::uint32_t b : list)
            if (std::abs(static_cast<int>(v) - static_cast<int>(b)) <= tolerance) {
                near[v] = 1;
                break;
            }
    return near;
}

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

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TILVANE_CELL_LOOP_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TILVANE_CELL_LOOP_CLONES
#endif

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

/// Stages 2 to 5 in one sweep over the grid columns. Column x is sampled and converted,
/// then the entropy of column x - 1 (whose neighbours now exist), then the denoised entropy
/// and the histogram counts of column x - 2. The three columns a stage reads are still in
/// the cache from the stage before, so each map is written once and read from memory by
/// no one. Every cell gets the values the stages give one after the other.
class ColumnSweep {
  public:
    /// `joint` receives the joint counts; its storage is reused from run to run.
    ColumnSweep(const Bitmap24& page, VisualMaps& v, std::vector<std::uint32_t>& joint)
        : page_(page), v_(v), w_(v.rwidth), h_(v.rheight),
          columnOf_(static_cast<std::size_t>(v.rwidth)),
          rowOf_(static_cast<std::size_t>(v.rheight)),
          planes_(static_cast<std::size_t>(3 * kShrinkBlock) * static_cast<std::size_t>(v.rheight)),
          whole_(static_cast<std::size_t>(v.rheight)),
          eighths_(static_cast<std::size_t>(3 * kEighthsRing) * static_cast<std::size_t>(v.rheight)),
          entEighths_(static_cast<std::size_t>(kEntropyRing) * static_cast<std::size_t>(v.rheight)),
          denEighths_(static_cast<std::size_t>(v.rheight)), joint_(joint) {
        joint_.assign(2 * kJointSize, 0);
        const long double inv = v.invratio;
        for (int x = 0; x < w_; ++x)
            columnOf_[static_cast<std::size_t>(x)] =
                std::min(static_cast<int>(x * inv), page.width() - 1);
        for (int y = 0; y < h_; ++y)
            rowOf_[static_cast<std::size_t>(y)] =
                page.row(std::min(static_cast<int>(y * inv), page.height() - 1));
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
        // Fold the second set of counts into the first and into the state.
        std::uint32_t* joint = joint_.data();
        for (std::size_t i = 0; i < kJointSize; ++i)
            joint[i] += joint[kJointSize + i];
        for (std::size_t i = 0; i < 256; ++i) {
            v_.background_hue[i] += counts_[0].calmHue[i] + counts_[1].calmHue[i];
            v_.background_bri2[i] += counts_[0].calmBri[i] + counts_[1].calmBri[i];
            v_.background_sat[i] += counts_[0].calmSat[i] + counts_[1].calmSat[i];
            v_.background_bri3[i] += counts_[0].quietBri[i] + counts_[1].quietBri[i];
        }
    }

  private:
    /// Grid columns sampled per visit of a page row.
    static constexpr int kShrinkBlock = 4;
    /// Cells of one set of joint (hue, brightness) counts.
    static constexpr std::size_t kJointSize = std::size_t{256} * 256;

    /// Histograms counted by the sweep; two sets, see `countColumn`.
    struct Counts {
        std::array<std::uint32_t, 256> calmHue{}, calmBri{}, calmSat{}, quietBri{};
    };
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
                   static_cast<std::size_t>(h_);
    }
    /// Entropy in eighths of column x.
    std::uint8_t* entEighths(int x) {
        return entEighths_.data() +
               static_cast<std::size_t>(x % kEntropyRing) * static_cast<std::size_t>(h_);
    }

    /// Stage 2 for the n columns from x0: nearest-neighbour sample, grey level, hue and
    /// saturation. A page row is visited once for the block, so its bytes are read in
    /// order, and the lines the next block will read are requested ahead. The samples are
    /// gathered into channel planes first, so that the conversion runs over whole columns.
    void shrinkColumns(int x0, int n) {
        int columns[kShrinkBlock];
        for (int k = 0; k < n; ++k)
            columns[k] = columnOf_[static_cast<std::size_t>(x0 + k)];
        const int ahead =
            columnOf_[static_cast<std::size_t>(std::min(x0 + 2 * kShrinkBlock - 1, w_ - 1))];
        const RGB32* const* rows = rowOf_.data();
        const int h = h_;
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
            const std::uint8_t* r = planes + 3 * static_cast<std::size_t>(k) * plane;
            const std::uint8_t* g = r + plane;
            const std::uint8_t* b = g + plane;
            std::uint8_t* hue = v_.map_color.column(x0 + k);
            std::uint8_t* sat = v_.map_saturation.column(x0 + k);
            std::uint8_t* bri = v_.map_brightness.column(x0 + k);
            GreyHueSatCells(r, g, b, h, bri, hue, sat, whole);
            eighthsOf(bri, eighths(0, x0 + k), h);
            eighthsOf(hue, eighths(1, x0 + k), h);
            eighthsOf(sat, eighths(2, x0 + k), h);
        }
    }

    /// Stage 3 for one column. Inner cells read their neighbours directly; the cells on the
    /// grid border go through the clamping readers.
    void entropyColumnAt(int x) {
        auto borderCell = [this, x](int y) {
            std::int32_t b[9], c[9], s[9];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    b[i * 3 + j] = QBri(v_, x - 1 + i, y - 1 + j);
                    c[i * 3 + j] = QHue(v_, x - 1 + i, y - 1 + j);
                    s[i * 3 + j] = QSat(v_, x - 1 + i, y - 1 + j);
                }
            const EntropyCell e = entropyOf(b, c, s);
            v_.map_entropy.at(x, y) = static_cast<std::uint16_t>(e.entropy);
            v_.map_entropy_ext.at(x, y) = static_cast<std::uint16_t>(e.ext);
            entEighths(x)[y] = static_cast<std::uint8_t>(e.entropy >> 3);
        };
        if (x == 0 || x == w_ - 1) {
            for (int y = 0; y < h_; ++y)
                borderCell(y);
            return;
        }
        entropyColumn(eighths(0, x - 1), eighths(0, x), eighths(0, x + 1), eighths(1, x - 1),
                      eighths(1, x), eighths(1, x + 1), eighths(2, x - 1), eighths(2, x),
                      eighths(2, x + 1), v_.map_entropy.column(x), v_.map_entropy_ext.column(x),
                      entEighths(x), h_);
        borderCell(0);
        if (h_ > 1)
            borderCell(h_ - 1);
    }

    /// Stage 4 for one column: inner cells with more than three busy neighbours keep their
    /// entropy; border cells get 0.
    void denoiseColumn(int x) {
        std::uint16_t* out = v_.map_entropy_denoise.column(x);
        if (x == 0 || x == w_ - 1) {
            std::fill(out, out + h_, std::uint16_t{0});
            return;
        }
        std::uint8_t* den = denEighths_.data();
        denoiseInner(entEighths(x - 1), entEighths(x), entEighths(x + 1), den, h_);
        den[0] = 0;
        den[h_ - 1] = 0;
        fromEighths(den, out, h_);
    }

    /// Stages 5 and 10 for one column, and the joint (hue, brightness) counts from which
    /// stage 12 and the whole-page hue histogram follow once the hue list is known.
    void countColumn(int x) {
        const std::uint16_t* den = v_.map_entropy_denoise.column(x);
        const std::uint16_t* ent = v_.map_entropy.column(x);
        const std::uint8_t* hue = v_.map_color.column(x);
        const std::uint8_t* bri = v_.map_brightness.column(x);
        const std::uint8_t* sat = v_.map_saturation.column(x);
        // Neighbouring cells often share their values, so counting them into the same bins
        // would chain every increment on the one before through memory; even and odd rows
        // count into separate sets instead, folded together when the sweep ends.
        auto cell = [&](int y, std::uint32_t* joint, Counts& c) {
            const std::uint32_t hv = hue[y], bv = bri[y];
            ++joint[hv << 8 | bv];
            // Added rather than branched on: calm and busy cells alternate unpredictably.
            const std::uint32_t calm = den[y] <= kEntropyThreshold;
            c.calmHue[hv] += calm;
            c.calmBri[bv] += calm;
            c.calmSat[sat[y]] += calm;
            c.quietBri[bv] += ent[y] < kEntropyThreshold;
        };
        std::uint32_t* joint0 = joint_.data();
        std::uint32_t* joint1 = joint0 + kJointSize;
        const int h = h_;
        int y = 0;
        for (; y + 1 < h; y += 2) {
            cell(y, joint0, counts_[0]);
            cell(y + 1, joint1, counts_[1]);
        }
        if (y < h)
            cell(y, joint0, counts_[0]);
    }

    const Bitmap24& page_;
    VisualMaps& v_;
    const int w_, h_;
    std::vector<int> columnOf_;
    std::vector<const RGB32*> rowOf_;
    std::vector<std::uint8_t> planes_;  ///< R, G, B planes of the columns of one block
    std::vector<std::uint8_t> whole_;   ///< scratch of `GreyHueSatCells`
    std::vector<std::uint8_t> eighths_; ///< ring of quantised eighths, see `eighths`
    std::vector<std::uint8_t> entEighths_; ///< ring of entropies in eighths
    std::vector<std::uint8_t> denEighths_; ///< denoised entropy in eighths of one column
    std::vector<std::uint32_t>& joint_; ///< cells per (hue, brightness), hue-major, two sets
    Counts counts_[2];
};

/// Per-value answers of the masks, as 32-bit table entries so that the cell loop can
/// gather them several cells at a time; the answers that depend on the same value share
/// an entry, so each cell gathers three entries.
struct MaskTables {
    /// By hue: bit 0 = mask_background2, bits 1-2 = verdict of mask_color (0 background,
    /// 1 object, 2 = the cell's mask_background5).
    std::array<std::uint32_t, 256> hue;
    /// By brightness: bit 0 = mask_background3, bit 1 = mask_background5, bit 2 = some
    /// chosen_bri3 entry lies within 12.
    std::array<std::uint32_t, 256> bri;
    std::array<std::uint32_t, 256> sat; ///< mask_saturation by saturation
};

/// The cell loop of `writeMasks`, over `cells` cells in memory order.
TILVANE_CELL_LOOP_CLONES
void maskCells(const MaskTables& t, std::size_t cells, const std::uint8_t* __restrict hue,
               const std::uint8_t* __restrict sat, const std::uint8_t* __restrict bri,
               const std::uint16_t* __restrict ext, const std::uint16_t* __restrict den,
               std::uint8_t* __restrict m1, std::uint8_t* __restrict m2,
               std::uint8_t* __restrict m3, std::uint8_t* __restrict m5,
               std::uint8_t* __restrict ms, std::uint8_t* __restrict mc,
               std::uint8_t* __restrict mx) {
    for (std::size_t i = 0; i < cells; ++i) {
        const std::uint32_t hc = t.hue[hue[i]], bc = t.bri[bri[i]];
        const std::uint32_t hueMask = hc & 1u;
        const std::uint32_t verdict = hc >> 1;
        const std::uint32_t bri2Mask = (bc >> 1) & 1u;
        m2[i] = static_cast<std::uint8_t>(hueMask);
        ms[i] = static_cast<std::uint8_t>(t.sat[sat[i]]);
        m3[i] = static_cast<std::uint8_t>(bc & 1u);
        m5[i] = static_cast<std::uint8_t>(bri2Mask);
        // A calm brightness still counts as object where fine detail is strong.
        m1[i] = static_cast<std::uint8_t>((bc >> 2) != 0 ? ext[i] > 20 : 1u);
        mc[i] = static_cast<std::uint8_t>(verdict == 2 ? bri2Mask : verdict);
        mx[i] = static_cast<std::uint8_t>(
            hueMask == 1 ? 1u : (den[i] >= kEntropyThreshold ? bri2Mask : 0u));
    }
}

/// Stages 7, 9, 15, 17 and 18 in one pass over the cells in memory order, from per-value
/// tables built out of the chosen lists.
void writeMasks(VisualMaps& v) {
    const auto nearHue = nearAny<256>(v.chosen_hue, 10);
    const auto nearSat = nearAny<256>(v.chosen_sat, 5);
    const auto nearBri = nearAny<256>(v.chosen_bri, 12);
    const auto nearBri2 = nearAny<256>(v.chosen_bri2, 12);
    const auto nearBri3 = nearAny<256>(v.chosen_bri3, 12);
    MaskTables t{};
    for (std::size_t k = 0; k < 256; ++k) {
        // The first listed hue within 12 decides.
        std::uint32_t verdict = 1;
        for (std::size_t j = 0; j < v.chosen_hue2.size(); ++j)
            if (std::abs(static_cast<int>(k) - static_cast<int>(v.chosen_hue2[j])) <= 12) {
                verdict = v.chosen_hue2_freq[j] >= 75 ? 2 : 0;
                break;
            }
        t.hue[k] = (nearHue[k] ^ 1u) | verdict << 1;
        t.bri[k] = (nearBri[k] ^ 1u) | (nearBri2[k] ^ 1u) << 1 | std::uint32_t{nearBri3[k]} << 2;
        t.sat[k] = nearSat[k] ^ 1u;
    }
    maskCells(t, static_cast<std::size_t>(v.rwidth) * static_cast<std::size_t>(v.rheight),
              v.map_color.data(), v.map_saturation.data(), v.map_brightness.data(),
              v.map_entropy_ext.data(), v.map_entropy_denoise.data(), v.mask_background.data(),
              v.mask_background2.data(), v.mask_background3.data(), v.mask_background5.data(),
              v.mask_saturation.data(), v.mask_color.data(), v.mask_super.data());
}

} // namespace

std::optional<std::string> BuildMaps(const Bitmap24& page, VisualMaps& v) {
    // Stage 1: sizes and arrays.
    v.width = page.width();
    v.height = page.height();
    if (page.isEmpty())
        return std::string(kEmptyPageText);
    v.ratio =
        static_cast<double>(static_cast<long double>(kMapSizeTarget) / std::min(v.width, v.height));
    const long double rw = std::nearbyint(v.width * static_cast<long double>(v.ratio));
    const long double rh = std::nearbyint(v.height * static_cast<long double>(v.ratio));
    if (rw < 1 || rh < 1 || rw * rh > static_cast<long double>(kMaxGridCells))
        return std::string(kThinPageText);
    v.rwidth = static_cast<std::int32_t>(rw);
    v.rheight = static_cast<std::int32_t>(rh);
    v.invratio = static_cast<double>(1 / static_cast<long double>(v.ratio));
    // Every stage writes each cell of its maps, so storage kept from an earlier run of the
    // same grid size needs no clearing. The never-filled mask is zeroed when it is allocated
    // and nothing writes it afterwards, so kept storage is still zero.
    for (WordMap* m : {&v.map_entropy, &v.map_entropy_ext, &v.map_entropy_denoise})
        m->resizeForOverwrite(v.rwidth, v.rheight);
    for (ByteMap* m : {&v.map_brightness, &v.map_color, &v.map_saturation, &v.mask_background,
                       &v.mask_background2, &v.mask_background3, &v.mask_background5,
                       &v.mask_saturation, &v.mask_color, &v.mask_super})
        m->resizeForOverwrite(v.rwidth, v.rheight);
    v.mask_background4.resizeForOverwrite(v.rwidth, v.rheight);
    // Lists are reserved at their largest here, so that the stages after the sweep allocate
    // nothing and cannot fail part way.
    for (auto* list : {&v.chosen_hue, &v.chosen_hue2, &v.chosen_hue2_freq})
        list->clear(), list->reserve(v.background_hue.size());
    for (auto* list : {&v.chosen_sat, &v.chosen_bri, &v.chosen_bri2, &v.chosen_bri3})
        list->clear(), list->reserve(v.background_sat.size());
    v.background_hue.fill(0);
    v.background_hue2.fill(0);
    v.background_sat.fill(0);
    v.background_bri.fill(0);
    v.background_bri2.fill(0);
    v.background_bri3.fill(0);
    ProfileStep("Array setup");

    Counters at;
    int stage = 2;
    try {
        // Stages 2 to 5 run in one sweep; their names are recorded in order when it ends.
        // Kept on the thread: a fresh 256 KiB block would cost page faults on every run.
        static thread_local std::vector<std::uint32_t> joint;
        ColumnSweep(page, v, joint).run();
        ProfileStep("Shrink & HSV map");
        ProfileStep("Entropy map");
        ProfileStep("Denoise entropy map");
        for (std::size_t h = 0; h < 256; ++h) {
            std::uint32_t total = 0;
            for (std::size_t b = 0; b < 256; ++b)
                total += joint[h << 8 | b];
            v.background_hue2[h] = total;
        }
        ProfileStep("Low entropy colors and brightnesses collection");
        stage = 6;

        selectFrequent(
            v.background_hue, [](long double m) { return std::nearbyint(m * 0.8L); }, v.chosen_hue,
            at);
        ProfileStep("Select most frequent color values");
        // The masks of stages 7, 9, 15, 17 and 18 are written together once every list
        // they read is known (see writeMasks below); their names keep their places.
        ProfileStep("Create mask based on top color values");
        stage = 8;

        selectFrequent(
            v.background_sat, [](long double m) { return std::nearbyint(m * 0.9L); }, v.chosen_sat,
            at);
        ProfileStep("Select most frequent sat values");
        ProfileStep("Create mask based on top sat values");
        // Counted during the sweep.
        ProfileStep("Collect common background brightnesses in LOW SAT areas");
        stage = 11;

        selectFrequent(
            v.background_bri3, [](long double m) { return std::trunc(m * 0.9L); }, v.chosen_bri3,
            at);
        ProfileStep("Select most frequent bg bri in LOW SAT areas");

        {
            // Cells whose hue mask is 0 are the cells of a hue near the chosen list.
            const auto nearHue = nearAny<256>(v.chosen_hue, 10);
            for (std::size_t h = 0; h < 256; ++h)
                if (nearHue[h])
                    for (std::size_t b = 0; b < 256; ++b)
                        v.background_bri[b] += joint[h << 8 | b];
        }
        ProfileStep("Collect common background brightnesses");
        stage = 13;

        selectFrequent(
            v.background_bri, [](long double m) { return std::trunc(m * 0.9L); }, v.chosen_bri, at);
        ProfileStep("Select most frequent bg bri");

        selectFrequent(
            v.background_bri2, [](long double m) { return std::trunc(m * 0.8L); }, v.chosen_bri2,
            at);
        ProfileStep("Select most frequent brightnesses");
        ProfileStep("Create mask, mask3 and mask5 based on top brightness lists");
        stage = 16;

        {
            std::uint32_t largest = 0;
            for (std::size_t i = 0; i < v.background_hue2.size(); ++i) {
                at.x = static_cast<long long>(i);
                at.y = largest;
                largest = std::max(largest, v.background_hue2[i]);
            }
            const long double threshold = std::nearbyint(largest * 0.6L);
            for (std::size_t i = 0; i < v.background_hue2.size(); ++i) {
                at.x = static_cast<long long>(i);
                const std::uint32_t count = v.background_hue2[i];
                if (count >= threshold) {
                    v.chosen_hue2.push_back(static_cast<std::uint32_t>(i));
                    const long double share =
                        largest > 0 ? static_cast<long double>(count) / largest * 100 : 0;
                    v.chosen_hue2_freq.push_back(static_cast<std::uint32_t>(std::nearbyint(share)));
                }
            }
        }
        ProfileStep("Select most frequent color values regardless entropy");
        ProfileStep("Create mask based on top color values regardless entropy");
        stage = 18;

        writeMasks(v);
        ProfileStep("Create combined mask");
    } catch (const std::exception&) {
        // Maps that were not finished hold no values of this page. The sweep fills the maps
        // of stages 2 to 4 together, and all masks are written in the last pass.
        const std::pair<int, WordMap*> owners[] = {
            {2, &v.map_entropy}, {2, &v.map_entropy_ext}, {2, &v.map_entropy_denoise}};
        const std::pair<int, ByteMap*> byteOwners[] = {
            {2, &v.map_brightness},    {2, &v.map_color},         {2, &v.map_saturation},
            {18, &v.mask_background2}, {18, &v.mask_saturation},  {18, &v.mask_background},
            {18, &v.mask_background3}, {18, &v.mask_background5}, {18, &v.mask_color},
            {18, &v.mask_super}};
        for (const auto& [owner, map] : owners)
            if (owner >= stage)
                map->fill(0);
        for (const auto& [owner, map] : byteOwners)
            if (owner >= stage)
                map->fill(0);
        return failureText(at.x, at.y);
    }
    return std::nullopt;
}

} // namespace tilvane::detect
