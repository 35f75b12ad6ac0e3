/*
 * Gives the debug viewer its list of detection maps and turns one of them into a grey image.
 * DebugMapEntries supplies each list item's text and scale. DebugMap returns the state's map at
 * the same index as a typed pointer in a variant, and ShowMapArray dispatches on the cell type to
 * one template that scales each cell to a grey level. The two lists are matched only by position,
 * so an entry added to one must be added to the other at the same index.
 */
#include "DebugMaps.h"

#include "detect/DetectionState.h"

#include <algorithm>
#include <cstdint>

namespace tilvane::ui {

const QList<DebugMapEntry>& DebugMapEntries() {
    // The function-local static is built once on the first call, and the returned reference stays
    // valid for the rest of the program.
    static const QList<DebugMapEntry> entries = {
        {QStringLiteral("map: brightness"), 255},
        {QStringLiteral("map: color"), 255},
        {QStringLiteral("map: saturation"), 100},
        {QStringLiteral("map: entropy"), 200},
        {QStringLiteral("map: entropy_ext"), 200},
        {QStringLiteral("map: entropy_denoise"), 200},
        {QStringLiteral("mask: background (bri gray)"), 1},
        {QStringLiteral("mask: background2 (col)"), 1},
        {QStringLiteral("mask: background3 (bri)"), 1},
        {QStringLiteral("mask: background5 (bri2)"), 1},
        {QStringLiteral("mask: color no entropy"), 1},
        {QStringLiteral("mask: combined"), 1},
        {QStringLiteral("mask: saturation"), 1},
        {QStringLiteral("mask: super (ranged)"), 5},
        {QStringLiteral("edges"), 1},
        {QStringLiteral("taken"), 1},
        {QStringLiteral("density original"), 37},
        {QStringLiteral("density used"), 37},
    };
    return entries;
}

DebugMapRef DebugMap(const detect::DetectionState& state, int index) {
    const detect::VisualMaps& v = state.Visual;
    // The order of this array must follow DebugMapEntries. Each address converts to the variant
    // alternative of its own cell type.
    const DebugMapRef maps[] = {
        &v.map_brightness,   &v.map_color,           &v.map_saturation,  &v.map_entropy,
        &v.map_entropy_ext,  &v.map_entropy_denoise, &v.mask_background, &v.mask_background2,
        &v.mask_background3, &v.mask_background5,    &v.mask_color,      &v.mask_background4,
        &v.mask_saturation,  &v.mask_super,          &state.EdgeMap,     &state.TakenMap,
        &v.map_density_o,    &v.map_density,
    };
    // An empty variant holds std::monostate, which ShowMapArray turns into a null image.
    if (index < 0 || index >= static_cast<int>(std::size(maps)))
        return {};
    return maps[index];
}

namespace {

template <typename T>
QImage ShowCells(const detect::VisualMaps& visual, const detect::BasicMapArray<T>& map, int scale) {
    // A map with fewer columns than the full grid is taken to be a density map and is drawn on the
    // dwidth by dheight grid.
    const bool density = map.width() < visual.rwidth;
    const int w = density ? visual.dwidth : visual.rwidth;
    const int h = density ? visual.dheight : visual.rheight;
    // Returns a null image for an empty grid or a scale of zero or less; the scale check also
    // prevents a division by zero.
    if (w <= 0 || h <= 0 || scale <= 0)
        return {};
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(Qt::black);
    // Only the cells the map really has are read; a map smaller than its grid stays black
    // where it has no cells.
    const int mw = std::min(w, map.width());
    const int mh = std::min(h, map.height());
    for (int y = 0; y < mh; ++y) {
        std::uint8_t* row = image.scanLine(y);
        for (int x = 0; x < mw; ++x) {
            // Example: a value of 100 at scale 200 gives 127.5, which is truncated to 127. A value
            // of 300 at scale 255 gives 300, which the mask below keeps as 44.
            const long double level = static_cast<long double>(map.at(x, y)) / scale * 255;
            const auto grey = static_cast<std::uint8_t>(static_cast<std::int64_t>(level) & 0xFF);
            // RGB888 stores three bytes per pixel, so the same grey is written to red, green and
            // blue starting at byte 3 * x.
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = grey;
        }
    }
    return image;
}

} // namespace

QImage ShowMapArray(const detect::VisualMaps& visual, const detect::MapArray& map, int scale) {
    return ShowCells(visual, map, scale);
}

QImage ShowMapArray(const detect::VisualMaps& visual, const detect::WordMap& map, int scale) {
    return ShowCells(visual, map, scale);
}

QImage ShowMapArray(const detect::VisualMaps& visual, const detect::ByteMap& map, int scale) {
    return ShowCells(visual, map, scale);
}

QImage ShowMapArray(const detect::VisualMaps& visual, const DebugMapRef& map, int scale) {
    // Each alternative is dereferenced to reach the matching typed template. std::monostate
    // matches none of them and falls through to a null image.
    if (const auto* wide = std::get_if<const detect::MapArray*>(&map))
        return ShowCells(visual, **wide, scale);
    if (const auto* words = std::get_if<const detect::WordMap*>(&map))
        return ShowCells(visual, **words, scale);
    if (const auto* bytes = std::get_if<const detect::ByteMap*>(&map))
        return ShowCells(visual, **bytes, scale);
    return {};
}

} // namespace tilvane::ui
