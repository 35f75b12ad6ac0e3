#pragma once

#include "core/PageDocument.h"
#include "core/StampFrame.h"

#include <QString>

#include <vector>

namespace tilvane::output {

/// Why each split needs a look after detection, in the order of `frames`. Page pixels, x to
/// the right and y downwards; the outline is taken from centre, size and angle (as drawn).
///
/// - PageEdge: a corner lies on the first or last pixel row or column of the page, or beyond.
/// - Overlap: the intersection with another split is more than 5 % of the smaller one's
///   area (both are marked).
/// - AspectRatio: the longer side is more than four times the shorter (or a side is not
///   positive).
/// - SmallArea, LargeArea: the area is less than a third, or more than three times, the
///   median area of the page's splits.
///
/// - Disagreement (only with `crossCheck`, the shapes a second detector found on the same
///   page): no shape of it shares at least half of the union of its outline with the split's
///   (intersection over union), so the two detectors disagree about this stamp.
///
/// Nothing is marked without a page (a side not positive). Pairs are tested by their
/// bounding boxes first, so a page of 100 splits takes well under a millisecond.
std::vector<core::CheckReason>
FrameChecks(const std::vector<core::StampFrame>& frames, int pageWidth, int pageHeight,
            const std::vector<detect::SplitShape>* crossCheck = nullptr);

/// Intersection over union of two splits' turned outlines (0 when either has no area).
long double OutlineIoU(const detect::SplitShape& a, const detect::SplitShape& b);

/// Sets the `check` field of every split of the page from FrameChecks.
void MarkFramesToCheck(core::PageDocument& doc,
                       const std::vector<detect::SplitShape>* crossCheck = nullptr);

/// How many splits carry a reason.
int CountFramesToCheck(const std::vector<core::StampFrame>& frames);

/// The next split after `from` (wrapping round, `from` itself last) that carries a reason;
/// -1 when none does. `from` may be -1.
int NextFrameToCheck(const std::vector<core::StampFrame>& frames, int from);

/// The reasons in plain words for the stamp's info popup, e.g. "Check: touches the page
/// edge"; several are joined with ", ". Empty for none.
QString CheckNote(core::CheckReason reasons);

/// The stamp count label: "count: 12", or "count: 12 (2 to check)" when some need a look.
QString StampCountText(int count, int toCheck);

} // namespace tilvane::output
