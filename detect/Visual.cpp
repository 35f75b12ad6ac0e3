/*
 * Bookkeeping for a VisualMaps record: how much memory it holds, and a reset that empties it while
 * its maps keep their allocations.
 */
#include "detect/Visual.h"

namespace tilvane::detect {

std::size_t VisualMaps::byteCount() const {
    // sizeof already covers the fixed histograms and the members themselves, so only heap storage
    // is added, counted by capacity since that is what stays allocated.
    std::size_t bytes = sizeof(VisualMaps) + filename.capacity() * sizeof(char16_t);
    for (const WordMap* m : {&map_entropy, &map_entropy_ext, &map_entropy_denoise})
        bytes += m->byteCount();
    for (const MapArray* m : {&map_density_o, &map_density})
        bytes += m->byteCount();
    for (const ByteMap* m : {&map_brightness, &map_color, &map_saturation, &mask_background,
                             &mask_background2, &mask_background3, &mask_background4,
                             &mask_background5, &mask_saturation, &mask_color, &mask_super})
        bytes += m->byteCount();
    for (const std::vector<std::uint32_t>* v :
         {&chosen_hue, &chosen_hue2, &chosen_hue2_freq, &chosen_sat, &chosen_bri, &chosen_bri2,
          &chosen_bri3})
        bytes += v->capacity() * sizeof(std::uint32_t);
    return bytes;
}

void VisualMaps::resetKeepingStorage() {
    filename.clear();
    width = height = rwidth = rheight = dwidth = dheight = 0;
    ratio = invratio = 0;
    selectedmap = 0;
    // The maps and masks are left untouched; the histograms are zeroed and the lists cleared,
    // which keeps their capacity.
    for (auto* h : {&background_hue, &background_hue2})
        h->fill(0);
    for (auto* h : {&background_sat, &background_bri, &background_bri2, &background_bri3})
        h->fill(0);
    for (auto* v : {&chosen_hue, &chosen_hue2, &chosen_hue2_freq, &chosen_sat, &chosen_bri,
                    &chosen_bri2, &chosen_bri3})
        v->clear();
}

} // namespace tilvane::detect
