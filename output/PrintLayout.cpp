#include "PrintLayout.h"

#include <algorithm>

namespace tilvane::output {

std::vector<PrintPlacement> LayOutForPrint(const std::vector<std::pair<double, double>>& sizes,
                                           const PrintLayoutParams& p) {
    std::vector<PrintPlacement> out;
    out.reserve(sizes.size());
    int sheet = 0;
    double x = 0;        // next free place in the row
    double rowTop = 0;   // top of the current row
    double rowHeight = 0; // highest stamp and label of the row so far
    bool sheetEmpty = true;
    for (const auto& [w, h] : sizes) {
        const double needed = h + p.labelHeight;
        const bool fits = w <= p.areaWidth && needed <= p.areaHeight;
        if (x > 0 && x + w > p.areaWidth) {
            // A new row below this one.
            rowTop += rowHeight + p.gap;
            x = 0;
            rowHeight = 0;
        }
        if (!sheetEmpty && (rowTop + needed > p.areaHeight || !fits)) {
            ++sheet;
            rowTop = 0;
            x = 0;
            rowHeight = 0;
        }
        out.push_back({sheet, x, rowTop, w, h, fits});
        sheetEmpty = false;
        x += w + p.gap;
        rowHeight = std::max(rowHeight, needed);
        if (!fits) {
            // Nothing shares a sheet with a stamp larger than it.
            x = p.areaWidth + 1;
            rowTop = p.areaHeight + 1;
        }
    }
    return out;
}

} // namespace tilvane::output
