#pragma once

#include "output/SamplingKernels.h"

#include <vector>

namespace tilvane::output::sampling {

/// FillRows for a walk whose positions depend on the column alone along one axis and on the
/// row alone along the other (an upright split: no row term in the column positions and no
/// column term in the row positions). Each column's and each row's index and weights are
/// worked out once from the walk's own position terms; the blends are those of FillRows.
/// `columns` is a buffer for the per-column samples.
void FillUpright(core::StampBitmap& out, const Source& src, const Walk& walk,
                 std::vector<AxisSample>& columns, bool exchange, bool flipH, bool flipV,
                 AntiAlias mode);

} // namespace tilvane::output::sampling
