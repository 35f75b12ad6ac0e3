#include "ZoomSizes.h"

#include <algorithm>
#include <cmath>

namespace tilvane::ui {

namespace {

int Side(long double v) {
    const long double t = std::trunc(v);
    if (!(t > 0))
        return 0;
    return t >= kMaxZoomSide ? kMaxZoomSide : static_cast<int>(t);
}

} // namespace

ZoomSize ZoomedSize(ZoomMode mode, int bitmapWidth, int bitmapHeight, int clientWidth,
                    int clientHeight, int percent) {
    if (bitmapWidth <= 0 || bitmapHeight <= 0)
        return {};
    // The operands in the order the sizes have always been computed: the ratio first, so
    // that the extended-precision rounding (and with it the truncated size) is the same.
    const long double W = bitmapWidth;
    const long double H = bitmapHeight;
    switch (mode) {
    case ZoomMode::zm100:
        return {bitmapWidth, bitmapHeight, false};
    case ZoomMode::zmFitWidth: {
        const int w = std::max(clientWidth - 20, 0);
        return {Side(w), Side(H * (w / W)), true};
    }
    case ZoomMode::zmFitHeight: {
        const int h = std::max(clientHeight - 20, 0);
        return {Side(W * (h / H)), Side(h), true};
    }
    case ZoomMode::zmPercent: {
        const long double p = percent;
        return {Side(W * p / 100), Side(H * p / 100), true};
    }
    }
    return {};
}

} // namespace tilvane::ui
