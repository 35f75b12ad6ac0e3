#pragma once

#include "detect/MapArray.h"
#include "detect/Visual.h"

#include <cstddef>

namespace tilvane::detect {

/// What one detection run leaves behind until the next: the recognition state, the grid
/// cells covered by kept splits (`TakenMap`, 1 = covered) and `EdgeMap`, which is allocated
/// with it and never filled. Both maps have the grid size of `Visual`.
struct DetectionState {
    VisualMaps Visual;
    ByteMap TakenMap;
    ByteMap EdgeMap;

    /// Bytes held by the state (maps, masks, lists and the record itself).
    std::size_t byteCount() const {
        return Visual.byteCount() + TakenMap.byteCount() + EdgeMap.byteCount() +
               sizeof(DetectionState) - sizeof(VisualMaps);
    }
};

} // namespace tilvane::detect
