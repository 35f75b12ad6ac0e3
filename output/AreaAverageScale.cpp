#include "AreaAverageScale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tilvane::output {

using detect::Bitmap24;
using detect::RGB32;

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

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// The row sums run over every byte of a large page: vectorised with the full cost model, and
// with AVX2 where the processor has it.
#define TILVANE_ROW_SUM_CLONES __attribute__((target_clones("avx2", "default"), optimize("O3")))
#else
#define TILVANE_ROW_SUM_CLONES
#endif

/// acc[i] = w * in[i] for the first row of a span, acc[i] += w * in[i] for the others.
TILVANE_ROW_SUM_CLONES
void StartRow(float* __restrict acc, const std::uint8_t* __restrict in, float w, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        acc[i] = w * static_cast<float>(in[i]);
}

TILVANE_ROW_SUM_CLONES
void AddRow(float* __restrict acc, const std::uint8_t* __restrict in, float w, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        acc[i] += w * static_cast<float>(in[i]);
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
    std::vector<float> ys32(ys.weights.begin(), ys.weights.end());

    // Vertical pass first: the rows of the source that one output row covers are summed
    // at full width into one floating row, a loop over contiguous bytes that vectorises;
    // then that row is reduced horizontally. Every source byte is read once, and the
    // floating row is the only buffer besides the result.
    const std::size_t srcRow = source.rowBytes();
    std::vector<float> column(srcRow);
    Bitmap24 result(width, height);
    for (int y = 0; y < height; ++y) {
        const Span& span = ys.spans[static_cast<std::size_t>(y)];
        const float* w = ys32.data() + span.weightIndex;
        float* acc = column.data();
        StartRow(acc, source.bits() + srcRow * static_cast<std::size_t>(span.first), w[0], srcRow);
        for (int k = 1; k < span.count; ++k)
            AddRow(acc, source.bits() + srcRow * static_cast<std::size_t>(span.first + k), w[k],
                   srcRow);
        std::uint8_t* out = reinterpret_cast<std::uint8_t*>(result.row(y));
        for (int x = 0; x < width; ++x) {
            const Span& sx = xs.spans[static_cast<std::size_t>(x)];
            const double* wx = xs.weights.data() + sx.weightIndex;
            const float* in = acc + 3 * static_cast<std::size_t>(sx.first);
            double b = 0, g = 0, r = 0;
            for (int k = 0; k < sx.count; ++k) {
                b += wx[k] * in[3 * k];
                g += wx[k] * in[3 * k + 1];
                r += wx[k] * in[3 * k + 2];
            }
            out[3 * x] = ToByte(b);
            out[3 * x + 1] = ToByte(g);
            out[3 * x + 2] = ToByte(r);
        }
    }
    return result;
}

} // namespace tilvane::output
