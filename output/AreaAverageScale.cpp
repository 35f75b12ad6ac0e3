#include "AreaAverageScale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tilvane::output {

using detect::Bitmap24;
using detect::TRGB32;

namespace {

/// The source pixels covered by one output pixel along one axis, with their coverage
/// weights normalised to a sum of 1.
struct Span {
    int first = 0;
    int count = 0;
    std::size_t weightIndex = 0;
};

struct AxisMap {
    std::vector<Span> spans;
    std::vector<double> weights;
};

AxisMap BuildAxis(int sourceSize, int targetSize) {
    AxisMap map;
    map.spans.resize(static_cast<std::size_t>(targetSize));
    const double scale = static_cast<double>(sourceSize) / targetSize;
    for (int i = 0; i < targetSize; ++i) {
        const double lo = i * scale;
        const double hi = std::min(static_cast<double>(sourceSize), (i + 1) * scale);
        int first = std::clamp(static_cast<int>(std::floor(lo)), 0, sourceSize - 1);
        int last = std::clamp(static_cast<int>(std::ceil(hi)) - 1, first, sourceSize - 1);
        Span& span = map.spans[static_cast<std::size_t>(i)];
        span.first = first;
        span.count = last - first + 1;
        span.weightIndex = map.weights.size();
        double total = 0;
        for (int j = first; j <= last; ++j) {
            const double cover = std::min(hi, j + 1.0) - std::max(lo, static_cast<double>(j));
            const double w = std::max(cover, 0.0);
            map.weights.push_back(w);
            total += w;
        }
        if (total <= 0) {
            // Rounding left no coverage: take the nearest pixel alone.
            std::fill(map.weights.begin() + static_cast<std::ptrdiff_t>(span.weightIndex),
                      map.weights.end(), 0.0);
            map.weights[span.weightIndex] = 1.0;
            total = 1.0;
        }
        for (std::size_t k = span.weightIndex; k < map.weights.size(); ++k)
            map.weights[k] /= total;
    }
    return map;
}

std::uint8_t ToByte(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0));
}

} // namespace

Bitmap24 AreaAverageScale(const Bitmap24& source, int width, int height) {
    if (source.isEmpty() || width <= 0 || height <= 0 || !Bitmap24::sizeAllowed(width, height))
        return Bitmap24();
    if (width == source.width() && height == source.height())
        return source;

    const AxisMap xs = BuildAxis(source.width(), width);
    const AxisMap ys = BuildAxis(source.height(), height);

    // Horizontal pass into floating rows, then the vertical pass row by row.
    const std::size_t tmpRow = static_cast<std::size_t>(width) * 3;
    // Every element is written before it is read, so a buffer kept from the last call serves
    // without clearing; large leftovers are dropped so one big stamp does not pin memory.
    thread_local std::vector<float> tmp;
    const std::size_t tmpSize = tmpRow * static_cast<std::size_t>(source.height());
    if (tmp.capacity() > (16u << 20) && tmp.capacity() > 4 * tmpSize)
        std::vector<float>().swap(tmp);
    if (tmp.size() < tmpSize)
        tmp.resize(tmpSize);
    for (int y = 0; y < source.height(); ++y) {
        const TRGB32* src = source.row(y);
        float* out = tmp.data() + tmpRow * static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x) {
            const Span& span = xs.spans[static_cast<std::size_t>(x)];
            const double* w = xs.weights.data() + span.weightIndex;
            double b = 0, g = 0, r = 0;
            for (int k = 0; k < span.count; ++k) {
                const TRGB32 p = src[span.first + k];
                b += w[k] * p.B;
                g += w[k] * p.G;
                r += w[k] * p.R;
            }
            out[3 * x] = static_cast<float>(b);
            out[3 * x + 1] = static_cast<float>(g);
            out[3 * x + 2] = static_cast<float>(r);
        }
    }

    Bitmap24 result(width, height);
    std::vector<double> acc(tmpRow);
    for (int y = 0; y < height; ++y) {
        const Span& span = ys.spans[static_cast<std::size_t>(y)];
        const double* w = ys.weights.data() + span.weightIndex;
        std::fill(acc.begin(), acc.end(), 0.0);
        for (int k = 0; k < span.count; ++k) {
            const float* in = tmp.data() + tmpRow * static_cast<std::size_t>(span.first + k);
            for (std::size_t i = 0; i < tmpRow; ++i)
                acc[i] += w[k] * in[i];
        }
        std::uint8_t* out = reinterpret_cast<std::uint8_t*>(result.row(y));
        for (std::size_t i = 0; i < tmpRow; ++i)
            out[i] = ToByte(acc[i]);
    }
    return result;
}

} // namespace tilvane::output
