#pragma once

#include "detect/MapArray.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tilvane::detect {

/// The recognition state of one detection run: the page reduced to a grid of about 600 cells
/// on its shorter side ("map size" rwidth x rheight), the measurements per cell, the
/// background histograms and the 0/1 masks derived from them (1 = object, 0 = background),
/// and the density grid of the last clustering. Masks, grey level, hue and saturation keep a
/// byte per cell (their values fit one), the detail maps 16 bits and the density maps 32, which
/// keeps the maps of a grid of 600 x 848 cells near 9 MB instead of 31. A value-initialised record
/// is the empty state that `BuildMaps` expects.
struct VisualMaps {
    std::u16string filename;      ///< reserved; detection leaves it empty
    std::int32_t width = 0;       ///< page width in pixels
    std::int32_t height = 0;      ///< page height in pixels
    std::int32_t rwidth = 0;      ///< grid columns
    std::int32_t rheight = 0;     ///< grid rows
    std::int32_t dwidth = 0;      ///< density grid columns (clustering)
    std::int32_t dheight = 0;     ///< density grid rows (clustering)
    double ratio = 0;             ///< grid cells per page pixel
    double invratio = 0;          ///< page pixels per grid cell
    ByteMap map_brightness;       ///< grey level 0..255
    ByteMap map_color;            ///< hue 0..254 (360 degrees = 255)
    ByteMap map_saturation;       ///< saturation in percent 0..100
    WordMap map_entropy;          ///< local detail 0..1984
    WordMap map_entropy_ext;      ///< fine brightness detail 0..1984
    WordMap map_entropy_denoise;  ///< map_entropy without isolated detail
    std::int32_t selectedmap = 0; ///< method number given to new splits; detection leaves 0
    std::array<std::uint32_t, 361> background_hue{};
    std::vector<std::uint32_t> chosen_hue;
    std::array<std::uint32_t, 361> background_hue2{};
    std::vector<std::uint32_t> chosen_hue2;
    std::vector<std::uint32_t> chosen_hue2_freq;
    std::array<std::uint32_t, 256> background_sat{};
    std::vector<std::uint32_t> chosen_sat;
    std::array<std::uint32_t, 256> background_bri{};
    std::vector<std::uint32_t> chosen_bri;
    std::array<std::uint32_t, 256> background_bri2{};
    std::vector<std::uint32_t> chosen_bri2;
    std::array<std::uint32_t, 256> background_bri3{};
    std::vector<std::uint32_t> chosen_bri3;
    ByteMap mask_background;  ///< brightness mask from chosen_bri3 with a detail exception
    ByteMap mask_background2; ///< hue mask from chosen_hue
    ByteMap mask_background3; ///< brightness mask from chosen_bri
    ByteMap mask_background4; ///< allocated, never filled
    ByteMap mask_background5; ///< brightness mask from chosen_bri2; second clustering input
    ByteMap mask_saturation;  ///< saturation mask from chosen_sat
    ByteMap mask_color;       ///< hue mask with brightness fallback; first clustering input
    ByteMap mask_super;       ///< combined mask
    MapArray map_density_o;   ///< density after gap widening (clustering)
    MapArray map_density;     ///< density consumed by the patch search (clustering)

    /// Bytes held by the maps, masks and lists of this record.
    std::size_t byteCount() const;

    /// Returns every field to its initial value except the storage of the maps, which keeps
    /// its size and contents so that `BuildMaps` on a page of the same grid size can rewrite
    /// it without allocating. `BuildMaps` treats such a record like a value-initialised one.
    void resetKeepingStorage();
};

} // namespace tilvane::detect
