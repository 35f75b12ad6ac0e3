#pragma once

#include "detect/SplitGeometry.h"
#include "tests/support/pagegen/ScenarioPages.h"

#include <vector>

namespace tilvane::pagegen {

/// Intersection over union of a true item and a found shape, both turned rectangles,
/// computed exactly on their outlines (0 when either has no area).
double RotatedIoU(const TrueItem& truth, const detect::SplitShape& found);

/// The share of a true item's area that a found shape covers (0 when either has no area): a
/// box on the printed design alone covers too little of the stamp's paper.
double RotatedCover(const TrueItem& truth, const detect::SplitShape& found);

struct ItemMatch {
    int truth = -1;
    int found = -1;
    double iou = 0;
};

/// One-to-one matching: pairs are taken greedily by falling IoU, each item and each shape
/// at most once, and only pairs reaching `minIoU`.
std::vector<ItemMatch> MatchItems(const std::vector<TrueItem>& truth,
                                  const std::vector<detect::SplitShape>& found, double minIoU);

/// The difference of two rectangle angles in degrees, taken modulo a quarter turn (a
/// rectangle turned by 90 degrees is the same rectangle), in [0, 45].
double AngleError(double a, double b);

} // namespace tilvane::pagegen
