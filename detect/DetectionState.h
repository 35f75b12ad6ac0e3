#pragma once

#include "detect/MapArray.h"
#include "detect/Visual.h"

#include <cstddef>
#include <memory>

namespace tilvane::detect {

namespace enhanced {
struct WorkingMemory;
}

/// What one detection run leaves behind until the next: the recognition state, the grid
/// cells covered by kept splits (`TakenMap`, 1 = covered) and `EdgeMap`, which is allocated
/// with it and never filled. Both maps have the grid size of `Visual`.
struct DetectionState {
    VisualMaps Visual;
    ByteMap TakenMap;
    ByteMap EdgeMap;
    /// The enhanced detector's working maps, kept for the next page (made by its first run).
    std::shared_ptr<enhanced::WorkingMemory> EnhancedMemory;

    /// Bytes held by the state (maps, masks, lists and the record itself).
    std::size_t byteCount() const {
        return Visual.byteCount() + TakenMap.byteCount() + EdgeMap.byteCount() +
               sizeof(DetectionState) - sizeof(VisualMaps);
    }
};

} // namespace tilvane::detect
