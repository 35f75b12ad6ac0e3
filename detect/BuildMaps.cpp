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

/// Every bin whose count reaches the threshold derived from the largest count, ascending.
template <std::size_t N, typename ThresholdOf>
std::vector<std::uint32_t> selectFrequent(const std::array<std::uint32_t, N>& hist,
                                          ThresholdOf thresholdOf, Counters& at) {
    std::uint32_t largest = 0;
    for (std::size_t i = 0; i < N; ++i) {
        at.x = static_cast<long long>(i);
        at.y = largest;
        largest = std::max(largest, hist[i]);
    }
    const long double threshold = thresholdOf(static_cast<long double>(largest));
    std::vector<std::uint32_t> chosen;
    for (std::size_t i = 0; i < N; ++i) {
        at.x = static_cast<long long>(i);
        if (hist[i] >= threshold)
            chosen.push_back(static_cast<std::uint32_t>(i));
    }
    return chosen;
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

/// Remembers the hue and saturation of recently seen colours. A page holds few colours
/// compared with its cells (the background and its noise, the inks of the stamps), so most
/// cells skip the conversion. The entries are pure functions of the colour, so the cache
/// may live across runs.
class HueSatCache {
public:
    THueSat lookup(TRGB32 p) {
        const std::uint32_t key = (std::uint32_t{p.R} << 16 | std::uint32_t{p.G} << 8 | p.B) |
                                  0x1000000u; // never 0, so an empty slot never matches
        std::uint64_t& slot = slots_[(key * 2654435761u) >> (32 - kBits)];
        if (static_cast<std::uint32_t>(slot >> 16) == key)
            return THueSat{static_cast<std::uint8_t>(slot >> 8), static_cast<std::uint8_t>(slot)};
        const THueSat hs = HueSatCell(p.R, p.G, p.B);
        slot = std::uint64_t{key} << 16 | std::uint64_t{hs.hue} << 8 | hs.sat;
        return hs;
    }

private:
    static constexpr int kBits = 16;
    std::vector<std::uint64_t> slots_ = std::vector<std::uint64_t>(std::size_t{1} << kBits, 0);
};

/// Stage 2: nearest-neighbour sampling of the page into brightness, hue and saturation.
void shrinkAndConvert(const Bitmap24& page, TVisual& v) {
    const long double inv = v.invratio;
    std::vector<int> columnOf(static_cast<std::size_t>(v.rwidth));
    for (int x = 0; x < v.rwidth; ++x)
        columnOf[static_cast<std::size_t>(x)] =
            std::min(static_cast<int>(x * inv), page.width() - 1);

    static thread_local HueSatCache cache;
    const std::size_t stride = static_cast<std::size_t>(v.rheight);
    std::uint32_t* bri = v.map_brightness.data();
    std::uint32_t* hue = v.map_color.data();
    std::uint32_t* sat = v.map_saturation.data();
    // Bands of 16 grid rows: the 16 page rows of a band stay in cache while the cells of
    // each column are written one after the other, so both sides are walked in memory order.
    constexpr int kBand = 16;
    const TRGB32* rows[kBand];
    for (int y0 = 0; y0 < v.rheight; y0 += kBand) {
        const int n = std::min(kBand, v.rheight - y0);
        for (int k = 0; k < n; ++k)
            rows[k] = page.row(std::min(static_cast<int>((y0 + k) * inv), page.height() - 1));
        for (int x = 0; x < v.rwidth; ++x) {
            const int column = columnOf[static_cast<std::size_t>(x)];
            const std::size_t base = static_cast<std::size_t>(x) * stride + static_cast<std::size_t>(y0);
            for (int k = 0; k < n; ++k) {
                const TRGB32 p = rows[k][column];
                const THueSat hs = cache.lookup(p);
                bri[base + static_cast<std::size_t>(k)] =
                    (static_cast<std::uint32_t>(p.R) + p.G + p.B) / 3;
                hue[base + static_cast<std::size_t>(k)] = hs.hue;
                sat[base + static_cast<std::size_t>(k)] = hs.sat;
            }
        }
    }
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

/// Entropy of the inner cells 1..h-2 of one column from the columns left of it, itself and
/// right of it. Plain restrict pointers so that the loop over y vectorises.
void entropyColumn(const std::uint32_t* __restrict Bl, const std::uint32_t* __restrict Bm,
                   const std::uint32_t* __restrict Br, const std::uint32_t* __restrict Cl,
                   const std::uint32_t* __restrict Cm, const std::uint32_t* __restrict Cr,
                   const std::uint32_t* __restrict Sl, const std::uint32_t* __restrict Sm,
                   const std::uint32_t* __restrict Sr, std::uint32_t* __restrict ent,
                   std::uint32_t* __restrict ext, int h) {
    for (int y = 1; y < h - 1; ++y) {
        const std::int32_t b = static_cast<std::int32_t>(Bm[y] & kQuantMask);
        const std::int32_t c = static_cast<std::int32_t>(Cm[y] & kQuantMask);
        const std::int32_t s = static_cast<std::int32_t>(Sm[y] & kQuantMask);
        std::int32_t eb = 0, ex = 0, ec = 0, es = 0;
        auto add = [&](std::uint32_t nb, std::uint32_t nc, std::uint32_t ns) {
            const std::int32_t db = b - static_cast<std::int32_t>(nb & kQuantMask);
            eb += Contrast(db, kBriStep);
            ex += Contrast(db, kFineBriStep);
            ec += Contrast(c - static_cast<std::int32_t>(nc & kQuantMask), kHueStep);
            es += Contrast(s - static_cast<std::int32_t>(ns & kQuantMask), kSatStep);
        };
        add(Bl[y - 1], Cl[y - 1], Sl[y - 1]);
        add(Bm[y - 1], Cm[y - 1], Sm[y - 1]);
        add(Br[y - 1], Cr[y - 1], Sr[y - 1]);
        add(Bl[y], Cl[y], Sl[y]);
        add(Br[y], Cr[y], Sr[y]);
        add(Bl[y + 1], Cl[y + 1], Sl[y + 1]);
        add(Bm[y + 1], Cm[y + 1], Sm[y + 1]);
        add(Br[y + 1], Cr[y + 1], Sr[y + 1]);
        const std::int32_t calm = eb > es ? eb : es;
        ent[y] = static_cast<std::uint32_t>(s < kLowSatGate ? calm : (ec > calm ? ec : calm));
        ext[y] = static_cast<std::uint32_t>(ex);
    }
}

/// Stage 3: contrast sums over the eight neighbours on the quantised maps. Inner cells read
/// their neighbours directly; only the border cells go through the clamping readers.
void entropy(TVisual& v) {
    const int w = v.rwidth, h = v.rheight;
    for (int x = 1; x + 1 < w; ++x)
        entropyColumn(v.map_brightness.column(x - 1), v.map_brightness.column(x),
                      v.map_brightness.column(x + 1), v.map_color.column(x - 1),
                      v.map_color.column(x), v.map_color.column(x + 1),
                      v.map_saturation.column(x - 1), v.map_saturation.column(x),
                      v.map_saturation.column(x + 1), v.map_entropy.column(x),
                      v.map_entropy_ext.column(x), h);
    auto borderCell = [&v](int x, int y) {
        std::int32_t b[9], c[9], s[9];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                b[i * 3 + j] = QBri(v, x - 1 + i, y - 1 + j);
                c[i * 3 + j] = QHue(v, x - 1 + i, y - 1 + j);
                s[i * 3 + j] = QSat(v, x - 1 + i, y - 1 + j);
            }
        const EntropyCell e = entropyOf(b, c, s);
        v.map_entropy.at(x, y) = e.entropy;
        v.map_entropy_ext.at(x, y) = e.ext;
    };
    for (int x = 0; x < w; ++x) {
        const bool edgeColumn = x == 0 || x == w - 1;
        for (int y = 0; y < h; y += (edgeColumn || y == h - 1) ? 1 : std::max(h - 1 - y, 1))
            borderCell(x, y);
    }
}

/// Stage 4: keeps the entropy of inner cells with more than three busy neighbours.
void denoise(TVisual& v) {
    const int w = v.rwidth, h = v.rheight;
    for (int x = 1; x + 1 < w; ++x) {
        const std::uint32_t* left = v.map_entropy.column(x - 1);
        const std::uint32_t* mid = v.map_entropy.column(x);
        const std::uint32_t* right = v.map_entropy.column(x + 1);
        std::uint32_t* out = v.map_entropy_denoise.column(x);
        for (int y = 1; y + 1 < h; ++y) {
            const int busy = (left[y - 1] >= kEntropyThreshold) + (left[y] >= kEntropyThreshold) +
                             (left[y + 1] >= kEntropyThreshold) + (mid[y - 1] >= kEntropyThreshold) +
                             (mid[y + 1] >= kEntropyThreshold) +
                             (right[y - 1] >= kEntropyThreshold) +
                             (right[y] >= kEntropyThreshold) + (right[y + 1] >= kEntropyThreshold);
            out[y] = busy > 3 ? mid[y] : 0;
        }
    }
    // Border cells stay 0 from the allocation; written again for a reused record.
    for (int x = 0; x < w; ++x) {
        v.map_entropy_denoise.at(x, 0) = 0;
        v.map_entropy_denoise.at(x, h - 1) = 0;
    }
    for (int y = 0; y < h; ++y) {
        v.map_entropy_denoise.at(0, y) = 0;
        v.map_entropy_denoise.at(w - 1, y) = 0;
    }
}

} // namespace

std::optional<std::string> BuildMaps(const Bitmap24& page, TVisual& v) {
    // Stage 1: sizes and arrays.
    v.width = page.width();
    v.height = page.height();
    if (page.isEmpty())
        return failureText(0, 0);
    v.ratio = static_cast<double>(static_cast<long double>(kMapSizeTarget) /
                                  std::min(v.width, v.height));
    const long double rw = std::nearbyint(v.width * static_cast<long double>(v.ratio));
    const long double rh = std::nearbyint(v.height * static_cast<long double>(v.ratio));
    if (rw < 1 || rh < 1 || rw * rh > static_cast<long double>(kMaxGridCells))
        return failureText(0, 0);
    v.rwidth = static_cast<std::int32_t>(rw);
    v.rheight = static_cast<std::int32_t>(rh);
    v.invratio = static_cast<double>(1 / static_cast<long double>(v.ratio));
    // Every stage writes each cell of its maps, so storage kept from an earlier run of the
    // same grid size needs no clearing. The never-filled mask is zeroed when it is allocated
    // and nothing writes it afterwards, so kept storage is still zero.
    for (TMapArray* m : {&v.map_brightness, &v.map_color, &v.map_saturation, &v.map_entropy,
                         &v.map_entropy_ext, &v.map_entropy_denoise, &v.mask_background,
                         &v.mask_background2, &v.mask_background3, &v.mask_background5,
                         &v.mask_saturation, &v.mask_color, &v.mask_super})
        m->resizeForOverwrite(v.rwidth, v.rheight);
    v.mask_background4.resizeForOverwrite(v.rwidth, v.rheight);
    for (auto* list : {&v.chosen_hue, &v.chosen_hue2, &v.chosen_hue2_freq, &v.chosen_sat,
                       &v.chosen_bri, &v.chosen_bri2, &v.chosen_bri3})
        list->clear();
    v.background_hue.fill(0);
    v.background_hue2.fill(0);
    v.background_sat.fill(0);
    v.background_bri.fill(0);
    v.background_bri2.fill(0);
    v.background_bri3.fill(0);
    ProfileStep("Array setup");

    const std::size_t cells = static_cast<std::size_t>(v.rwidth) * v.rheight;
    Counters at;
    int stage = 2;
    try {
        shrinkAndConvert(page, v);
        ProfileStep("Shrink & HSV map");
        stage = 3;

        entropy(v);
        ProfileStep("Entropy map");
        stage = 4;

        denoise(v);
        ProfileStep("Denoise entropy map");
        stage = 5;

        {
            const std::uint32_t* den = v.map_entropy_denoise.data();
            const std::uint32_t* hue = v.map_color.data();
            const std::uint32_t* bri = v.map_brightness.data();
            const std::uint32_t* sat = v.map_saturation.data();
            for (std::size_t i = 0; i < cells; ++i) {
                if (den[i] <= kEntropyThreshold) {
                    ++v.background_hue[hue[i]];
                    ++v.background_bri2[bri[i]];
                    ++v.background_sat[sat[i]];
                }
                ++v.background_hue2[hue[i]];
            }
        }
        ProfileStep("Low entropy colors and brightnesses collection");

        v.chosen_hue = selectFrequent(
            v.background_hue, [](long double m) { return std::nearbyint(m * 0.8L); }, at);
        ProfileStep("Select most frequent color values");

        {
            const auto near = nearAny<256>(v.chosen_hue, 10);
            const std::uint32_t* hue = v.map_color.data();
            std::uint32_t* out = v.mask_background2.data();
            for (std::size_t i = 0; i < cells; ++i)
                out[i] = near[hue[i]] ^ 1u;
        }
        ProfileStep("Create mask based on top color values");
        stage = 8;

        v.chosen_sat = selectFrequent(
            v.background_sat, [](long double m) { return std::nearbyint(m * 0.9L); }, at);
        ProfileStep("Select most frequent sat values");

        {
            const auto near = nearAny<256>(v.chosen_sat, 5);
            const std::uint32_t* sat = v.map_saturation.data();
            std::uint32_t* out = v.mask_saturation.data();
            for (std::size_t i = 0; i < cells; ++i)
                out[i] = near[sat[i]] ^ 1u;
        }
        ProfileStep("Create mask based on top sat values");
        stage = 10;

        {
            const std::uint32_t* ent = v.map_entropy.data();
            const std::uint32_t* bri = v.map_brightness.data();
            for (std::size_t i = 0; i < cells; ++i)
                if (ent[i] < kEntropyThreshold)
                    ++v.background_bri3[bri[i]];
        }
        ProfileStep("Collect common background brightnesses in LOW SAT areas");

        v.chosen_bri3 = selectFrequent(
            v.background_bri3, [](long double m) { return std::trunc(m * 0.9L); }, at);
        ProfileStep("Select most frequent bg bri in LOW SAT areas");

        {
            const std::uint32_t* mask2 = v.mask_background2.data();
            const std::uint32_t* bri = v.map_brightness.data();
            for (std::size_t i = 0; i < cells; ++i)
                if (mask2[i] == 0)
                    ++v.background_bri[bri[i]];
        }
        ProfileStep("Collect common background brightnesses");

        v.chosen_bri = selectFrequent(
            v.background_bri, [](long double m) { return std::trunc(m * 0.9L); }, at);
        ProfileStep("Select most frequent bg bri");

        v.chosen_bri2 = selectFrequent(
            v.background_bri2, [](long double m) { return std::trunc(m * 0.8L); }, at);
        ProfileStep("Select most frequent brightnesses");

        {
            const auto near1 = nearAny<256>(v.chosen_bri, 12);
            const auto near2 = nearAny<256>(v.chosen_bri2, 12);
            const auto near3 = nearAny<256>(v.chosen_bri3, 12);
            const std::uint32_t* bri = v.map_brightness.data();
            const std::uint32_t* ext = v.map_entropy_ext.data();
            std::uint32_t* m3 = v.mask_background3.data();
            std::uint32_t* m5 = v.mask_background5.data();
            std::uint32_t* m1 = v.mask_background.data();
            for (std::size_t i = 0; i < cells; ++i) {
                const std::uint32_t b = bri[i];
                m3[i] = near1[b] ^ 1u;
                m5[i] = near2[b] ^ 1u;
                // A calm brightness still counts as object where fine detail is strong.
                m1[i] = near3[b] ? static_cast<std::uint32_t>(ext[i] > 20) : 1u;
            }
        }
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

        {
            // Per hue: 0 = background, 1 = object, 2 = judged by the brightness mask.
            std::array<std::uint8_t, 256> verdict{};
            for (int h = 0; h < 256; ++h) {
                verdict[static_cast<std::size_t>(h)] = 1;
                for (std::size_t k = 0; k < v.chosen_hue2.size(); ++k)
                    if (std::abs(h - static_cast<int>(v.chosen_hue2[k])) <= 12) {
                        verdict[static_cast<std::size_t>(h)] = v.chosen_hue2_freq[k] >= 75 ? 2 : 0;
                        break;
                    }
            }
            const std::uint32_t* hue = v.map_color.data();
            const std::uint32_t* m5 = v.mask_background5.data();
            std::uint32_t* out = v.mask_color.data();
            for (std::size_t i = 0; i < cells; ++i) {
                const std::uint8_t d = verdict[hue[i]];
                out[i] = d == 2 ? m5[i] : d;
            }
        }
        ProfileStep("Create mask based on top color values regardless entropy");
        stage = 18;

        {
            const std::uint32_t* m2 = v.mask_background2.data();
            const std::uint32_t* m5 = v.mask_background5.data();
            const std::uint32_t* den = v.map_entropy_denoise.data();
            std::uint32_t* out = v.mask_super.data();
            for (std::size_t i = 0; i < cells; ++i)
                out[i] = m2[i] == 1 ? 1u : (den[i] >= kEntropyThreshold ? m5[i] : 0u);
        }
        ProfileStep("Create combined mask");
    } catch (const std::exception&) {
        // Maps of the stages that did not finish hold no values of this page.
        const std::pair<int, TMapArray*> owners[] = {
            {2, &v.map_brightness},     {2, &v.map_color},        {2, &v.map_saturation},
            {3, &v.map_entropy},        {3, &v.map_entropy_ext},  {4, &v.map_entropy_denoise},
            {7, &v.mask_background2},   {9, &v.mask_saturation},  {15, &v.mask_background},
            {15, &v.mask_background3},  {15, &v.mask_background5}, {17, &v.mask_color},
            {18, &v.mask_super}};
        for (const auto& [owner, map] : owners)
            if (owner >= stage)
                map->fill(0);
        return failureText(at.x, at.y);
    }
    return std::nullopt;
}

} // namespace tilvane::detect
