#include "detect/BuildMaps.h"

#include "detect/CellLoopClones.h"
#include "detect/MapSweep.h"
#include "detect/MapsDuringDecode.h"
#include "detect/Profiling.h"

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

std::optional<std::string> SizeMaps(int width, int height, VisualMaps& v) {
    v.width = width;
    v.height = height;
    if (width <= 0 || height <= 0)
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
    return std::nullopt;
}

std::optional<std::string> BuildMaps(const Bitmap24& page, VisualMaps& v, MapsDuringDecode* early) {
    // Stage 1: sizes and arrays.
    if (auto failure = SizeMaps(page.width(), page.height(), v))
        return failure;
    ProfileStep("Array setup");

    Counters at;
    int stage = 2;
    try {
        // Stages 2 to 5 run in one sweep, in bands of grid rows on the threads the machine
        // has; their names are recorded in order when it ends. Kept on the thread: a fresh
        // 256 KiB block would cost page faults on every run.
        static thread_local std::vector<std::uint32_t> joint;
        if (!early || !early->take(page, v, joint))
            MapSweep::Run(page, v, DefaultMapThreads(), joint);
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
