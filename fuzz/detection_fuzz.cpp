// Detection on small pages of any size: a background, a few rectangles and noise from the
// input. Every shape found is a real rectangle: finite, of positive size, centred within reach
// of the page.
#include "detect/DetectSplits.h"
#include "fuzz/FuzzCheck.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tilvane::detect;
    tilvane::fuzz::InputReader in(data, size);
    const int w = in.range(1, 240);
    const int h = in.range(1, 240);
    const RGB32 background{in.byte(), in.byte(), in.byte()};
    Bitmap24 page(w, h, background);
    const int rectangles = in.byte() % 8;
    for (int r = 0; r < rectangles; ++r) {
        const int x0 = in.range(0, w - 1), y0 = in.range(0, h - 1);
        const int x1 = std::min(w, x0 + in.range(1, w)), y1 = std::min(h, y0 + in.range(1, h));
        const RGB32 colour{in.byte(), in.byte(), in.byte()};
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                page.setPixel(x, y, colour);
    }
    // What is left of the input is laid over the pixels as noise, from the top left.
    std::uint8_t* bits = page.bits();
    for (std::size_t i = 0; i < in.restSize() && i < page.byteCount(); ++i)
        bits[i] ^= in.rest()[i];

    DetectionState state;
    std::optional<std::string> failure;
    const std::vector<SplitShape> shapes = DetectSplitShapes(page, state, {}, &failure);
    const long double reach = static_cast<long double>(w) + h;
    for (const SplitShape& s : shapes) {
        FUZZ_CHECK(std::isfinite(s.centerpt.X) && std::isfinite(s.centerpt.Y) &&
                       std::isfinite(s.width) && std::isfinite(s.height) &&
                       std::isfinite(s.rotangle),
                   "a shape is finite");
        FUZZ_CHECK(s.width > 0 && s.height > 0, "a shape has a positive size");
        FUZZ_CHECK(s.centerpt.X >= -reach && s.centerpt.X <= w + reach && s.centerpt.Y >= -reach &&
                       s.centerpt.Y <= h + reach,
                   "a shape lies within reach of the page");
        for (const PointF& p : s.rotpts)
            FUZZ_CHECK(std::isfinite(p.X) && std::isfinite(p.Y), "a corner is finite");
    }
    return 0;
}
