/*
 * Finds the frame of the stamp under a page point. The enhanced stamp search gets a size hint
 * taken from the page's existing splits.
 */
#include "FrameAtPoint.h"

#include "detect/enhanced/StampAtPoint.h"

#include <algorithm>
#include <vector>

namespace tilvane::output {

namespace {

constexpr double kGuessMillimetres = 35;
constexpr double kMillimetresPerInch = 25.4;
constexpr int kDefaultDpi = 300;

} // namespace

double TypicalStampSide(const core::PageDocument& doc) {
    std::vector<double> sides;
    for (const core::StampFrame& f : doc.Splits)
        if (f.width > 0 && f.height > 0)
            sides.push_back(static_cast<double>(std::max(f.width, f.height)));
    if (!sides.empty()) {
        const auto middle = sides.begin() + static_cast<std::ptrdiff_t>(sides.size() / 2);
        // For an even count this picks the upper of the two middle values: sides 100, 200, 300 and
        // 400 give 300.
        std::nth_element(sides.begin(), middle, sides.end());
        return *middle;
    }
    const int dpi = doc.PageDPI > 0 ? doc.PageDPI : kDefaultDpi;
    // 35 mm at 300 DPI gives 35 × 300 / 25.4 ≈ 413 pixels.
    return kGuessMillimetres * dpi / kMillimetresPerInch;
}

std::optional<detect::SplitShape> FrameAtPoint(const core::PageDocument& doc, detect::PointF at) {
    return detect::enhanced::FindStampAt(doc.PageBitmap, at, TypicalStampSide(doc));
}

} // namespace tilvane::output
