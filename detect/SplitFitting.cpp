#include "detect/SplitFitting.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace tilvane::detect {

namespace {

constexpr int kCellSize = 3;

/// The sample grid of a shape on the map grid: rows i = 0..lastRow, columns j = 0..lastColumn,
/// sample (i, j) at grid column Trunc(j*D - i*C + R0.X*r), row Trunc(i*A - j*B + R0.Y*r).
class SampleGrid {
  public:
    SampleGrid(const VisualMaps& v, const SplitShape& s)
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

    /// True when the grid column of a sample depends on j alone and its row on i alone, so
    /// that sample (i, j) lies at (column(0, j), row(i, 0)). That holds exactly when B and C
    /// are zero: i * C and j * B are then zero for every i and j, and subtracting a zero
    /// leaves the other term unchanged to the last bit, so the long double sums are the
    /// same as in the general formula. Every upright shape has B = C = 0.
    bool separable() const { return b_ == 0 && c_ == 0; }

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

bool gridMatches(const VisualMaps& v, const ByteMap& taken) {
    return v.rwidth > 0 && v.rheight > 0 && taken.width() == v.rwidth &&
           taken.height() == v.rheight;
}

/// The sample rows and columns of a separable grid, each evaluated once.
struct SeparableGrid {
    std::vector<int> rows;    ///< grid row of sample row i
    std::vector<int> columns; ///< grid column of sample column j

    explicit SeparableGrid(const SampleGrid& g) {
        rows.resize(static_cast<std::size_t>(g.lastRow() + 1));
        columns.resize(static_cast<std::size_t>(g.lastColumn() + 1));
        for (int i = 0; i <= g.lastRow(); ++i)
            rows[static_cast<std::size_t>(i)] = g.row(i, 0);
        for (int j = 0; j <= g.lastColumn(); ++j)
            columns[static_cast<std::size_t>(j)] = g.column(0, j);
    }
};

/// CoveragePercent of a separable grid. The covered samples of every row are counted
/// column by column, so that the taken map is read in memory order; the early stop then
/// walks the running total row by row as the general form does, so the answer is the same.
std::int32_t separableCoverage(const ByteMap& taken, const SampleGrid& g, std::int32_t limit) {
    const SeparableGrid sg(g);
    if (sg.rows.empty())
        return 0;
    std::vector<std::int32_t> perRow(sg.rows.size(), 0);
    const int* rows = sg.rows.data();
    std::int32_t* counts = perRow.data();
    const std::size_t n = sg.rows.size();
    for (int column : sg.columns) {
        const std::uint8_t* cells = taken.column(column);
        for (std::size_t i = 0; i < n; ++i)
            counts[i] += cells[rows[i]] == 1;
    }
    long long count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        count += counts[i];
        if (limit >= 0 && count >= limit)
            return 100;
    }
    return static_cast<std::int32_t>(
        std::nearbyint(static_cast<long double>(count) / static_cast<long double>(n) * 100));
}

} // namespace

std::int32_t CoveragePercent(const VisualMaps& visual, const ByteMap& taken,
                             const SplitShape& shape, std::int32_t limit) {
    if (!gridMatches(visual, taken))
        return 0;
    const SampleGrid grid(visual, shape);
    if (grid.separable())
        return separableCoverage(taken, grid, limit);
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
    return static_cast<std::int32_t>(std::nearbyint(static_cast<long double>(count) / rows * 100));
}

void MarkCovered(const VisualMaps& visual, ByteMap& taken, const SplitShape& shape) {
    if (!gridMatches(visual, taken))
        return;
    const SampleGrid grid(visual, shape);
    if (grid.separable()) {
        const SeparableGrid sg(grid);
        for (int column : sg.columns) {
            std::uint8_t* cells = taken.column(column);
            for (int row : sg.rows)
                cells[row] = 1;
        }
        return;
    }
    for (int i = 0; i <= grid.lastRow(); ++i)
        for (int j = 0; j <= grid.lastColumn(); ++j)
            taken.at(grid.column(i, j), grid.row(i, j)) = 1;
}

SplitShape ShapeFromCluster(const Cluster& c, double invratio) {
    const long double inv = invratio;
    SplitShape s;
    s.centerpt.X = kCellSize * c.x * inv;
    s.centerpt.Y = kCellSize * c.y * inv;
    s.width = static_cast<long double>(kCellSize * c.wid) * inv;
    s.height = static_cast<long double>(kCellSize * c.hei) * inv;
    s.rotangle = 0;
    UpdateCorners(s);
    return s;
}

std::vector<SplitShape> AddClusterSplits(DetectionState& state, const ByteMap& mask) {
    const Clusters clusters = ClusterObjects(state.Visual, mask, state.TakenMap);
    std::vector<SplitShape> kept;
    for (const Cluster& c : clusters) {
        const SplitShape s = ShapeFromCluster(c, state.Visual.invratio);
        if (CoveragePercent(state.Visual, state.TakenMap, s, kCoverageEarlyStop) < kCoverageLimit) {
            MarkCovered(state.Visual, state.TakenMap, s);
            kept.push_back(s);
        }
    }
    return kept;
}

void GrowSplit(SplitShape& shape, int pageWidth, int pageHeight) {
    shape.width = shape.width + std::nearbyint(static_cast<long double>(pageWidth) / 35);
    shape.height = shape.height + std::nearbyint(static_cast<long double>(pageHeight) / 30);
    UpdateCorners(shape);
}

} // namespace tilvane::detect
