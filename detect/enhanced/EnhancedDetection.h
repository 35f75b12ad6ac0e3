#pragma once

#include "detect/Bitmap24.h"
#include "detect/SplitGeometry.h"

#include <functional>
#include <memory>
#include <vector>

namespace tilvane::detect::enhanced {

/// Finds the stamps on a page with the enhanced detector, the opt-in alternative to
/// DetectSplitShapes for pages the standard detector handles poorly: light, dark and coloured
/// album pages, pale stamps on white, stamps down to about 12 mm on an A4 page, stamps
/// separated by gaps of a pixel or two, stockbook strips, uneven lighting, and tilted stamps.
///
/// Returns one shape per item (a single stamp, a block or a souvenir sheet), in page pixels
/// (x to the right, y downwards): the smallest turned rectangle around the item's paper with
/// its perforation teeth, its angle in degrees in [0, 45] or (315, 360) (positive is
/// clockwise on the screen), width and height the sides nearest to horizontal and vertical.
/// The shapes need no growing. Order: as found, top to bottom of the outline; callers sort.
/// `progress` (may be empty) hears 48 when the page has been classified and 75 at the end.
///
/// Never fails: an empty page, a page of one colour and pages too narrow to hold a stamp give
/// no shapes. Memory stays within a small multiple of the page's own size divided by the
/// grid cell area (a few megabytes for any accepted page).
std::vector<SplitShape> DetectEnhancedSplitShapes(const Bitmap24& page,
                                                  const std::function<void(int percent)>& progress);

/// The detector's working maps, kept between pages (see WorkingMemory.h).
struct WorkingMemory;
std::shared_ptr<WorkingMemory> NewWorkingMemory();

/// The same, with its working maps in `memory` (may be null): the pages after the first find
/// them in place instead of allocating and faulting in some megabytes of fresh memory each
/// time, which cost more than half of the detector's time on some runs. `memory` must not be
/// used by two detections at once.
std::vector<SplitShape> DetectEnhancedSplitShapes(const Bitmap24& page,
                                                  const std::function<void(int percent)>& progress,
                                                  WorkingMemory* memory);

} // namespace tilvane::detect::enhanced
