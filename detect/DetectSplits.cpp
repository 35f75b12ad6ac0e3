#include "detect/DetectSplits.h"

#include "detect/BuildMaps.h"
#include "detect/SplitFitting.h"

namespace tilvane::detect {

std::vector<SplitShape> DetectSplitShapes(const Bitmap24& page, DetectionState& state,
                                          const std::function<void(int percent)>& progress,
                                          std::optional<std::string>* failure,
                                          MapsDuringDecode* early) {
    // A fresh state, but the map storage of the previous run is reused: BuildMaps rewrites
    // every cell, and a new allocation would cost a page fault per 4 KiB on every run.
    state.Visual.resetKeepingStorage();
    std::optional<std::string> problem = BuildMaps(page, state.Visual, early);
    if (failure)
        *failure = std::move(problem);

    state.TakenMap.resizeForOverwrite(state.Visual.rwidth, state.Visual.rheight);
    state.TakenMap.fill(0);
    state.EdgeMap.resizeForOverwrite(state.Visual.rwidth, state.Visual.rheight); // never written

    if (progress)
        progress(48);
    std::vector<SplitShape> shapes = AddClusterSplits(state, state.Visual.mask_color);
    if (progress)
        progress(75);
    std::vector<SplitShape> more = AddClusterSplits(state, state.Visual.mask_background5);
    shapes.insert(shapes.end(), more.begin(), more.end());
    return shapes;
}

} // namespace tilvane::detect
