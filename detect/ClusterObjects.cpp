#include "detect/ClusterObjects.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace tilvane::detect {

namespace {

constexpr int kCellSize = 3;
constexpr std::uint32_t kDensityThreshold = 27;
constexpr std::uint32_t kSeedThreshold = 108;
constexpr int kDepthLimit = 9990;
constexpr long double kLargestArea = 0.5L;
constexpr long double kSmallestArea = 0.002L;
constexpr double kLargestSideRatio = 5.0;
constexpr long double kSmallestSide = 0.05L;

constexpr std::array<std::pair<int, int>, 8> kNeighbours{
    {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};

struct Cell {
    std::int32_t c;
    std::int32_t r;
};

/// The patch fill. It behaves exactly like a depth-first recursion with one level per
/// cell, including the depth limit, but keeps its frames on the heap so that a page-sized
/// patch cannot exhaust the call stack.
class PatchFiller {
  public:
    PatchFiller(const MapArray& density, MapArray& visited, std::vector<Cell>& cells)
        : density_(density), visited_(visited), cells_(cells) {}

    /// Fills from `start` at depth 0. Returns the answer of the last call one level below
    /// the start (true when that branch stopped at the depth limit), false when none.
    bool fill(Cell start) {
        frames_.clear();
        enter(start);
        bool returned = false;
        while (!frames_.empty()) {
            Frame& f = frames_.back();
            if (f.next == kNeighbours.size()) {
                returned = f.result;
                frames_.pop_back();
                if (!frames_.empty())
                    frames_.back().result = returned;
                continue;
            }
            const auto [dc, dr] = kNeighbours[f.next++];
            const Cell q{std::clamp(f.cell.c + dc, 0, density_.width() - 1),
                         std::clamp(f.cell.r + dr, 0, density_.height() - 1)};
            if (density_.at(q.c, q.r) >= kDensityThreshold && visited_.at(q.c, q.r) == 0) {
                // The frame being entered has depth frames_.size().
                if (static_cast<int>(frames_.size()) >= kDepthLimit)
                    f.result = true;
                else
                    enter(q);
            }
        }
        return returned;
    }

  private:
    struct Frame {
        Cell cell;
        std::size_t next;
        bool result;
    };

    void enter(Cell p) {
        cells_.push_back(p);
        visited_.at(p.c, p.r) = 1;
        frames_.push_back(Frame{p, 0, false});
    }

    const MapArray& density_;
    MapArray& visited_;
    std::vector<Cell>& cells_;
    std::vector<Frame> frames_;
};

/// The first density cell, columns outer, whose 2 x 2 block sums to the seed threshold,
/// scanning from `seed` onwards. Density cells only ever fall between two searches, so every
/// block before the previous seed still fails and the scan may resume there.
bool findSeed(const MapArray& d, Cell& seed) {
    for (int x = seed.c; x + 1 < d.width(); ++x) {
        const std::uint32_t* a = d.column(x);
        const std::uint32_t* b = d.column(x + 1);
        for (int y = x == seed.c ? seed.r : 0; y + 1 < d.height(); ++y)
            if (a[y] + b[y] + a[y + 1] + b[y + 1] >= kSeedThreshold) {
                seed = Cell{x, y};
                return true;
            }
    }
    return false;
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TILVANE_CLUSTER_LOOP_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TILVANE_CLUSTER_LOOP_CLONES
#endif

/// Per row, the sum of the pairs of three neighbouring window columns: the mask columns
/// m0..m3 weighted 1, 2, 2, 1.
TILVANE_CLUSTER_LOOP_CLONES
void windowColumnSums(const std::uint8_t* __restrict m0, const std::uint8_t* __restrict m1,
                      const std::uint8_t* __restrict m2, const std::uint8_t* __restrict m3,
                      std::uint32_t* __restrict sum, int n) {
    for (int y = 0; y < n; ++y)
        sum[y] = static_cast<std::uint32_t>(m0[y] + 2 * (m1[y] + m2[y]) + m3[y]);
}

} // namespace

Clusters ClusterObjects(VisualMaps& v, const ByteMap& mask, const ByteMap& taken) {
    Clusters clusters;
    const int rw = v.rwidth, rh = v.rheight;
    v.dwidth = rw / kCellSize + 1;
    v.dheight = rh / kCellSize + 1;
    const int dw = v.dwidth, dh = v.dheight;
    v.map_density.resize(dw, dh);
    v.map_density_o.resize(dw, dh);
    if (mask.width() != rw || mask.height() != rh || taken.width() != rw || taken.height() != rh)
        return clusters;

    MapArray& dens_o = v.map_density_o;
    MapArray& dens = v.map_density;

    // Each density cell sums the nine overlapping 2 x 2 windows that start inside it. The
    // window at row y is pair[y] + pair[y + 1], with pair the sum of two neighbouring mask
    // columns; the pairs of the (up to) three window columns of a density column are summed
    // first, so the rows are folded once per density column rather than once per grid column.
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(rh));
    const int last = rh - 2; // last row that starts a window
    for (int dx = 0; dx < dw; ++dx) {
        const int x0 = kCellSize * dx;
        const int x1 = std::min(x0 + kCellSize - 1, rw - 2); // last window column
        if (x0 <= x1) {
            if (x1 - x0 + 1 == kCellSize)
                windowColumnSums(mask.column(x0), mask.column(x0 + 1), mask.column(x0 + 2),
                                 mask.column(x0 + 3), sums.data(), rh);
            else
                for (int y = 0; y < rh; ++y) {
                    std::uint32_t total = 0;
                    for (int x = x0; x <= x1; ++x)
                        total += mask.at(x, y) + mask.at(x + 1, y);
                    sums[static_cast<std::size_t>(y)] = total;
                }
            const std::uint32_t* sum = sums.data();
            std::uint32_t* out = dens_o.column(dx);
            int y = 0, i = 0;
            for (; y + 2 <= last; y += kCellSize, ++i)
                out[i] += sum[y] + 2 * (sum[y + 1] + sum[y + 2]) + sum[y + 3];
            for (; y <= last; ++y)
                out[y / kCellSize] += sum[y] + sum[y + 1];
        }
        // Areas under existing splits yield nothing; the last column and row are not tested.
        if (dx + 1 < dw) {
            const std::uint8_t* t = taken.column(x0);
            std::uint32_t* out = dens_o.column(dx);
            for (int y = 0; y + 1 < dh; ++y)
                if (t[kCellSize * y] == 1)
                    out[y] = 0;
        }
    }

    dens = dens_o;

    // Cut gaps three or more density cells high open; reads the unchanged copy only.
    for (int x = 1; x + 1 < dw; ++x)
        for (int y = 3; y + 4 <= dh; ++y)
            if (dens_o.at(x, y - 1) < kDensityThreshold && dens_o.at(x, y) < kDensityThreshold &&
                dens_o.at(x, y + 1) < kDensityThreshold) {
                dens.at(x, y - 3) = 0;
                dens.at(x, y - 2) = 0;
                dens.at(x, y + 2) = 0;
                dens.at(x, y + 3) = 0;
                dens.at(x - 1, y - 2) = 0;
                dens.at(x + 1, y - 2) = 0;
                dens.at(x - 1, y + 2) = 0;
                dens.at(x + 1, y + 2) = 0;
            }

    dens_o = dens;

    // Kept on the thread and cleared here: a fresh map would cost page faults on every call.
    static thread_local MapArray visited;
    visited.resize(dw, dh);
    std::vector<Cell> cells;
    PatchFiller filler(dens, visited, cells);
    const long double gridArea = static_cast<long double>(dw) * dh;
    Cell seed{0, 0};
    while (findSeed(dens, seed)) {
        // Only the cells of the previous patch were marked.
        for (const Cell& p : cells)
            visited.at(p.c, p.r) = 0;
        cells.clear();
        // A fill that stopped at the depth limit continues from the last collected cell.
        bool stopped = filler.fill(seed);
        while (stopped)
            stopped = filler.fill(cells.back());

        int minC = 10000, minR = 10000, maxC = -10000, maxR = -10000;
        for (const Cell& p : cells) {
            dens.at(p.c, p.r) = 0;
            dens.at(std::max(p.c - 1, 0), p.r) = 0;
            dens.at(std::min(p.c + 1, dw - 1), p.r) = 0;
            minC = std::min(minC, p.c);
            maxC = std::max(maxC, p.c);
            minR = std::min(minR, p.r);
            maxR = std::max(maxR, p.r);
        }

        const int w = maxC - minC;
        const int h = maxR - minR;
        const long double area = static_cast<long double>(w) * h / gridArea;
        if (!(area <= kLargestArea))
            continue;
        if (!(area >= kSmallestArea))
            continue; // also guarantees w > 0 and h > 0 for the divisions below
        if (!(static_cast<long double>(w) / h <= kLargestSideRatio))
            continue;
        if (!(static_cast<long double>(h) / w <= kLargestSideRatio))
            continue;
        if (!(static_cast<long double>(w) / dw >= kSmallestSide))
            continue;
        if (!(static_cast<long double>(h) / dh >= kSmallestSide))
            continue;

        Cluster cluster;
        cluster.x = static_cast<long double>(minC + maxC) / 2;
        cluster.y = static_cast<long double>(minR + maxR) / 2;
        cluster.wid = w;
        cluster.hei = h;
        cluster.angle = 0;
        clusters.push_back(cluster);
    }
    return clusters;
}

} // namespace tilvane::detect
