#include "detect/SplitFitting.h"

#include <algorithm>
#include <cmath>

namespace tilvane::detect {

namespace {

constexpr int kCellSize = 3;

/// The sample grid of a shape on the map grid: rows i = 0..lastRow, columns j = 0..lastColumn,
/// sample (i, j) at grid column Trunc(j*D - i*C + R0.X*r), row Trunc(i*A - j*B + R0.Y*r).
class SampleGrid {
public:
    SampleGrid(const TVisual& v, const TSplitShape& s)
        : r_(v.ratio), lastX_(v.rwidth - 1), lastY_(v.rheight - 1) {
        const auto& R = s.rotpts;
        a_ = static_cast<double>((R[1].X - R[0].X) / s.width);
        b_ = static_cast<double>((R[2].X - R[0].X) / s.height);
        c_ = static_cast<double>((R[3].Y - R[2].Y) / s.width);
        d_ = static_cast<double>((R[2].Y - R[0].Y) / s.height);
        x0_ = R[0].X * r_;
        y0_ = R[0].Y * r_;
        // A shape many times the page would only repeat clamped samples; the cap keeps the
        // work bounded for such input.
        const long double cap = 10.0L * (std::max(v.rwidth, v.rheight) + 1);
        lastRow_ = lastIndex(s.height * r_, cap);
        lastColumn_ = lastIndex(s.width * r_, cap);
    }

    int lastRow() const { return lastRow_; }
    int lastColumn() const { return lastColumn_; }

    int column(int i, int j) const {
        return clampTrunc(static_cast<long double>(j) * d_ - static_cast<long double>(i) * c_ + x0_,
                          lastX_);
    }
    int row(int i, int j) const {
        return clampTrunc(static_cast<long double>(i) * a_ - static_cast<long double>(j) * b_ + y0_,
                          lastY_);
    }

private:
    static int lastIndex(long double extent, long double cap) {
        if (!(extent >= 0))
            return -1; // negative or not a number: no samples
        return static_cast<int>(std::min(extent, cap));
    }
    /// Trunc, then a negative index becomes 0 and one beyond `last` becomes `last`.
    static int clampTrunc(long double value, int last) {
        if (!(value >= 1))
            return 0; // also catches NaN from a shape of zero size
        if (value >= last)
            return std::max(last, 0);
        return static_cast<int>(value);
    }

    long double r_;
    int lastX_, lastY_;
    double a_ = 0, b_ = 0, c_ = 0, d_ = 0;
    long double x0_ = 0, y0_ = 0;
    int lastRow_ = -1, lastColumn_ = -1;
};

bool gridMatches(const TVisual& v, const TMapArray& taken) {
    return v.rwidth > 0 && v.rheight > 0 && taken.width() == v.rwidth &&
           taken.height() == v.rheight;
}

} // namespace

std::int32_t CoveragePercent(const TVisual& visual, const TMapArray& taken,
                             const TSplitShape& shape, std::int32_t limit) {
    if (!gridMatches(visual, taken))
        return 0;
    const SampleGrid grid(visual, shape);
    long long count = 0;
    long long rows = 0;
    for (int i = 0; i <= grid.lastRow(); ++i) {
        for (int j = 0; j <= grid.lastColumn(); ++j)
            count += taken.at(grid.column(i, j), grid.row(i, j)) == 1;
        if (limit >= 0 && count >= limit)
            return 100;
        ++rows;
    }
    if (rows == 0)
        return 0;
    return static_cast<std::int32_t>(
        std::nearbyint(static_cast<long double>(count) / rows * 100));
}

void MarkCovered(const TVisual& visual, TMapArray& taken, const TSplitShape& shape) {
    if (!gridMatches(visual, taken))
        return;
    const SampleGrid grid(visual, shape);
    for (int i = 0; i <= grid.lastRow(); ++i)
        for (int j = 0; j <= grid.lastColumn(); ++j)
            taken.at(grid.column(i, j), grid.row(i, j)) = 1;
}

TSplitShape ShapeFromCluster(const TCluster& c, double invratio) {
    const long double inv = invratio;
    TSplitShape s;
    s.centerpt.X = kCellSize * c.x * inv;
    s.centerpt.Y = kCellSize * c.y * inv;
    s.width = static_cast<long double>(kCellSize * c.wid) * inv;
    s.height = static_cast<long double>(kCellSize * c.hei) * inv;
    s.rotangle = 0;
    UpdateCorners(s);
    return s;
}

std::vector<TSplitShape> AddClusterSplits(TDetectionState& state, const TMapArray& mask) {
    const TClusters clusters = ClusterObjects(state.Visual, mask, state.TakenMap);
    std::vector<TSplitShape> kept;
    for (const TCluster& c : clusters) {
        const TSplitShape s = ShapeFromCluster(c, state.Visual.invratio);
        if (CoveragePercent(state.Visual, state.TakenMap, s, kCoverageEarlyStop) < kCoverageLimit) {
            MarkCovered(state.Visual, state.TakenMap, s);
            kept.push_back(s);
        }
    }
    return kept;
}

void GrowSplit(TSplitShape& shape, int pageWidth, int pageHeight) {
    shape.width = shape.width + std::nearbyint(static_cast<long double>(pageWidth) / 35);
    shape.height = shape.height + std::nearbyint(static_cast<long double>(pageHeight) / 30);
    UpdateCorners(shape);
}

} // namespace tilvane::detect
