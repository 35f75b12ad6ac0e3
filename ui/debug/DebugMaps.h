#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include "detect/MapArray.h"

#include <variant>

namespace tilvane::detect {
struct DetectionState;
struct VisualMaps;
} // namespace tilvane::detect

namespace tilvane::ui {

/// The maps and masks of the last detection run that the debug viewer offers, in the order
/// of its list, with their item texts and scales.
struct DebugMapEntry {
    QString text;
    int scale;
};
const QList<DebugMapEntry>& DebugMapEntries();

/// One of the state's maps, whichever cell type it keeps.
using DebugMapRef = std::variant<std::monostate, const detect::MapArray*, const detect::WordMap*,
                                 const detect::ByteMap*>;

/// The map of entry `index` of the list in `state` (empty for an index outside the list).
DebugMapRef DebugMap(const detect::DetectionState& state, int index);

/// A map as a grey picture: every cell (x, y) becomes a pixel of level Trunc(value / scale *
/// 255), of which only the low 8 bits count (values above the scale wrap). A map with fewer
/// columns than the grid is a density map and takes the density grid's size. Null for an
/// empty reference.
QImage ShowMapArray(const detect::VisualMaps& visual, const detect::MapArray& map, int scale);
QImage ShowMapArray(const detect::VisualMaps& visual, const detect::WordMap& map, int scale);
QImage ShowMapArray(const detect::VisualMaps& visual, const detect::ByteMap& map, int scale);
QImage ShowMapArray(const detect::VisualMaps& visual, const DebugMapRef& map, int scale);

} // namespace tilvane::ui
