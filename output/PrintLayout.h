#pragma once

#include <vector>

namespace tilvane::output {

/// Where one stamp goes on paper, in millimetres from the top-left corner of the sheet's
/// printable area; the file name is written in the band of LayoutParams::labelHeight below it.
struct PrintPlacement {
    int sheet = 0; ///< from 0
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool fits = true; ///< false for a stamp larger than a sheet: alone on its sheet, cut off
};

struct PrintLayoutParams {
    double areaWidth = 0;   ///< printable width in mm
    double areaHeight = 0;  ///< printable height in mm
    double gap = 5;         ///< between stamps, across and down, in mm
    double labelHeight = 5; ///< the band under a stamp for its file name, in mm
};

/// Lays stamps of the given sizes (mm, as printed: width x height) out in rows, in list
/// order, as many per sheet as fit: a stamp that does not fit beside the last one in its row
/// starts a new row, a row that does not fit below the last one starts a new sheet. Each
/// stamp's place keeps its own size (1:1); rows are as high as their highest stamp and label.
std::vector<PrintPlacement> LayOutForPrint(const std::vector<std::pair<double, double>>& sizes,
                                           const PrintLayoutParams& params);

} // namespace tilvane::output
