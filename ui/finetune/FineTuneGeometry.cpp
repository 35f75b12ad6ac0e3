/*
 * Does the fine-tune dialog's geometry with no widgets involved: the page rectangle copied into
 * each corner view, the clamped screen position of the dialog, and in-place moves and resizes of a
 * split's shape.
 */
#include "FineTuneGeometry.h"

#include <algorithm>
#include <cmath>

namespace tilvane::ui {

namespace {

/// Round (ties to even) into the range of int; corners far off the page stay far off.
int RoundToInt(long double v) {
    // nearbyint follows the current rounding mode. The clamps keep the later long long arithmetic
    // and the int casts in range.
    const long double r = std::nearbyint(v);
    // Written as a negated comparison so that a NaN also takes this branch and yields the low
    // limit.
    if (!(r > -1e9L))
        return -1'000'000'000;
    if (r > 1e9L)
        return 1'000'000'000;
    return static_cast<int>(r);
}

} // namespace

CornerViewCopy CornerViewSource(detect::PointF corner, int viewWidth, int viewHeight, int pageWidth,
                                int pageHeight) {
    const int half = viewWidth / 2;
    // For example, a corner at (50.4, 30) with width 192 gives half = 96, left = Round(-45.6) =
    // -46 and top = -66.
    const int left = RoundToInt(corner.X - half);
    const int top = RoundToInt(corner.Y - half);
    // Clip the view's rectangle [left, left + viewWidth) x [top, top + viewHeight) to the page.
    const long long x0 = std::max<long long>(left, 0);
    const long long y0 = std::max<long long>(top, 0);
    // Continuing the example on a large page: x1 = 146 and y1 = -66 + 191 = 125, so 146 x 125
    // pixels from (0, 0) land at (46, 66) in the view.
    const long long x1 = std::min<long long>(static_cast<long long>(left) + viewWidth, pageWidth);
    const long long y1 = std::min<long long>(static_cast<long long>(top) + viewHeight, pageHeight);
    CornerViewCopy c;
    // This is reached when the view lies wholly off the page; the default copy is empty.
    if (x1 <= x0 || y1 <= y0)
        return c;
    c.srcX = static_cast<int>(x0);
    c.srcY = static_cast<int>(y0);
    c.dstX = static_cast<int>(x0 - left);
    c.dstY = static_cast<int>(y0 - top);
    c.width = static_cast<int>(x1 - x0);
    c.height = static_cast<int>(y1 - y0);
    return c;
}

IntPoint FineTunePosition(const FineTunePlacement& p) {
    int x = std::min(PageToView(p.topRight.X, p.rx) + p.lowerPanelLeft + 4,
                     p.screenWidth - p.dialogWidth);
    int y =
        std::min(PageToView(p.topRight.Y, p.rx) + p.pagePanelTop, p.screenHeight - p.dialogHeight);
    x += p.clientOrigin.X;
    y += p.clientOrigin.Y;
    // A window away from the screen's origin can still push the dialog off its edges.
    x = std::max(std::min(x, p.screenLeft + p.screenWidth - p.dialogWidth), p.screenLeft);
    y = std::max(std::min(y, p.screenTop + p.screenHeight - p.dialogHeight), p.screenTop);
    return {x, y};
}

void NudgeSplit(detect::SplitShape& shape, int dx, int dy, int increment) {
    // The product is formed in long double, so a large increment cannot overflow int.
    const long double mx = static_cast<long double>(dx) * increment;
    const long double my = static_cast<long double>(dy) * increment;
    for (detect::PointF& corner : shape.rotpts) {
        corner.X += mx;
        corner.Y += my;
    }
    shape.centerpt.X += mx;
    shape.centerpt.Y += my;
}

bool ResizeSplit(detect::SplitShape& shape, long double delta) {
    const long double width = shape.width + delta;
    const long double height = shape.height + delta;
    // The negated test also refuses a NaN width or height.
    if (!(width > 0) || !(height > 0))
        return false;
    shape.width = width;
    shape.height = height;
    detect::UpdateCorners(shape);
    return true;
}

} // namespace tilvane::ui
