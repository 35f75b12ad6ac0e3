#include "detect/enhanced/PageBackground.h"

#include "detect/enhanced/HistogramMedian.h"

#include "detect/enhanced/BackgroundDistance.h"
#include "detect/enhanced/LargeMats.h"
#include "detect/enhanced/RowBands.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace tilvane::detect::enhanced {

namespace {

/// Working cells along the longer side are kept near this number.
constexpr int kCellsAlongLongSide = 1000;
/// Background regions along the longer side.
constexpr int kRegionsAlongLongSide = 36;
/// Below this sum of B, G and R a background is dark: lighting changes it little in absolute
/// terms, and colour ratios there are mostly noise.
constexpr int kDarkSum = 180;
/// A region needs this share of background-like samples to speak for itself.
constexpr double kMinRegionShare = 0.25;
/// Largest difference per channel from the lit dominant colour: shadows and lamps scale the
/// colour, while the off-white paper of stamps and sheets shifts its tint by more than this.
constexpr double kTint = 8;
/// Largest L1 difference of a region's colour from the smooth lighting of the page.
constexpr double kMaxStray = 12;
/// Grids of more cells than this estimate the background from every second cell.
constexpr std::size_t kThinningCells = 250'000;
/// Lowest and highest threshold on the L1 distance of one pixel to the background.
constexpr int kMinThreshold = 12;
constexpr int kMaxThreshold = 150;

struct Colour {
    int b = 0, g = 0, r = 0;
};

/// The most frequent colour of the samples (16 levels per channel), averaged over its bin.
Colour DominantColour(const cv::Mat& samples) {
    // The counts alone fit the processor's first cache; the winning bin's sums take a second
    // pass.
    std::vector<std::uint32_t> counts(4096, 0);
    auto binOf = [](const std::uint8_t* p) {
        return static_cast<std::size_t>((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
    };
    for (int y = 0; y < samples.rows; ++y) {
        const std::uint8_t* p = samples.ptr<std::uint8_t>(y);
        for (int x = 0; x < samples.cols; ++x, p += 3)
            ++counts[binOf(p)];
    }
    const std::size_t most =
        static_cast<std::size_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    long long n = 0, sb = 0, sg = 0, sr = 0;
    for (int y = 0; y < samples.rows; ++y) {
        const std::uint8_t* p = samples.ptr<std::uint8_t>(y);
        for (int x = 0; x < samples.cols; ++x, p += 3)
            if (binOf(p) == most)
                ++n, sb += p[0], sg += p[1], sr += p[2];
    }
    n = std::max(1LL, n);
    return Colour{static_cast<int>(sb / n), static_cast<int>(sg / n), static_cast<int>(sr / n)};
}

/// Whether a sample could be the dominant background under other lighting: on a light page
/// the same colour scaled by 0.5 to 1.15 (shadows, uneven lamps), within kTint;
/// on a dark page simply near it.
class BackgroundLikeness {
  public:
    explicit BackgroundLikeness(Colour c) : c_(c), sum_(c.b + c.g + c.r) {
        if (sum_ < kDarkSum)
            return;
        // Per sum of B, G and R the range of each channel that passes, found once by the
        // test itself, so that each sample costs a few comparisons.
        const int colour[3] = {c.b, c.g, c.r};
        for (int s = 0; s < 766; ++s) {
            Ranges& r = ranges_[static_cast<std::size_t>(s)];
            if (s * 100 < sum_ * 50 || s * 100 > sum_ * 115)
                continue;
            const double scale = static_cast<double>(s) / sum_;
            r.any = true;
            for (int ch = 0; ch < 3; ++ch) {
                const double expected = scale * colour[ch];
                auto passes = [&](int v) { return std::fabs(v - expected) <= kTint; };
                const int from = std::clamp(static_cast<int>(expected - kTint) - 1, 0, 255);
                const int to = std::clamp(static_cast<int>(expected + kTint) + 2, 0, 255);
                int lo = from;
                while (lo <= to && !passes(lo))
                    ++lo;
                int hi = lo;
                while (hi + 1 <= to && passes(hi + 1))
                    ++hi;
                if (lo > to)
                    r.any = false;
                r.lo[ch] = lo, r.hi[ch] = hi;
            }
        }
    }
    bool operator()(const std::uint8_t* p) const {
        if (sum_ < kDarkSum)
            return std::abs(p[0] - c_.b) <= 45 && std::abs(p[1] - c_.g) <= 45 &&
                   std::abs(p[2] - c_.r) <= 45;
        const Ranges& r = ranges_[static_cast<std::size_t>(p[0] + p[1] + p[2])];
        // Bitwise: the samples of a page flip these tests too often to branch on each.
        return r.any & (p[0] >= r.lo[0]) & (p[0] <= r.hi[0]) & (p[1] >= r.lo[1]) &
               (p[1] <= r.hi[1]) & (p[2] >= r.lo[2]) & (p[2] <= r.hi[2]);
    }

  private:
    struct Ranges {
        bool any = false;
        int lo[3] = {}, hi[3] = {};
    };
    Colour c_;
    int sum_;
    std::array<Ranges, 766> ranges_{};
};

/// Lamps and shadows change the light of a page smoothly; a flat off-white item (a souvenir
/// sheet, a large block) covering whole regions does not follow that. Fits a quadratic
/// surface per channel to the known regions and forgets those that stray from it by more
/// than kMaxStray over B, G and R (three rounds, each fit without the regions dropped before).
void DropUnevenRegions(const cv::Mat& regions, std::vector<std::uint8_t>& known, int nx, int ny) {
    for (int round = 0; round < 3; ++round) {
        cv::Mat a(0, 6, CV_64F), rhs(0, 3, CV_64F);
        for (int ry = 0; ry < ny; ++ry)
            for (int rx = 0; rx < nx; ++rx) {
                if (!known[static_cast<std::size_t>(ry * nx + rx)])
                    continue;
                const double u = (rx + 0.5) / nx, v = (ry + 0.5) / ny;
                const double terms[6] = {1, u, v, u * u, u * v, v * v};
                a.push_back(cv::Mat(1, 6, CV_64F, const_cast<double*>(terms)).clone());
                const std::uint8_t* p = regions.ptr<std::uint8_t>(ry) + 3 * rx;
                const double colour[3] = {double(p[0]), double(p[1]), double(p[2])};
                rhs.push_back(cv::Mat(1, 3, CV_64F, const_cast<double*>(colour)).clone());
            }
        if (a.rows < 12)
            return;
        cv::Mat coefficients;
        if (!cv::solve(a, rhs, coefficients, cv::DECOMP_SVD))
            return;
        bool dropped = false;
        for (int ry = 0; ry < ny; ++ry)
            for (int rx = 0; rx < nx; ++rx) {
                std::uint8_t& isKnown = known[static_cast<std::size_t>(ry * nx + rx)];
                if (!isKnown)
                    continue;
                const double u = (rx + 0.5) / nx, v = (ry + 0.5) / ny;
                const double terms[6] = {1, u, v, u * u, u * v, v * v};
                const std::uint8_t* p = regions.ptr<std::uint8_t>(ry) + 3 * rx;
                double stray = 0;
                for (int c = 0; c < 3; ++c) {
                    double fit = 0;
                    for (int t = 0; t < 6; ++t)
                        fit += terms[t] * coefficients.at<double>(t, c);
                    stray += std::fabs(p[c] - fit);
                }
                if (stray > kMaxStray) {
                    isKnown = 0;
                    dropped = true;
                }
            }
        if (!dropped)
            return;
    }
}

/// Region colours: the median of the background-like samples of each region, or unknown.
/// Unknown regions take the mean of their known neighbours, ring after ring; with no known
/// region at all every region takes the dominant colour.
cv::Mat RegionColours(const cv::Mat& samples, const cv::Mat& like, Colour dominant, int nx,
                      int ny) {
    cv::Mat regions(ny, nx, CV_8UC3);
    std::vector<std::uint8_t> known(static_cast<std::size_t>(nx * ny), 0);
    std::array<ByteHistogram, 3> channels{};
    for (int ry = 0; ry < ny; ++ry) {
        const int y0 = ry * samples.rows / ny, y1 = (ry + 1) * samples.rows / ny;
        for (int rx = 0; rx < nx; ++rx) {
            const int x0 = rx * samples.cols / nx, x1 = (rx + 1) * samples.cols / nx;
            for (auto& c : channels)
                c.fill(0);
            int n = 0;
            for (int y = y0; y < y1; ++y) {
                const std::uint8_t* p = samples.ptr<std::uint8_t>(y) + 3 * x0;
                const std::uint8_t* isLike = like.ptr<std::uint8_t>(y);
                for (int x = x0; x < x1; ++x, p += 3)
                    if (isLike[x]) {
                        for (std::size_t c = 0; c < 3; ++c)
                            ++channels[c][p[c]];
                        ++n;
                    }
            }
            std::uint8_t* out = regions.ptr<std::uint8_t>(ry) + 3 * rx;
            const double cells = static_cast<double>(x1 - x0) * (y1 - y0);
            if (n > 0 && n >= kMinRegionShare * cells) {
                for (std::size_t c = 0; c < 3; ++c)
                    out[c] = HistogramMedian(channels[c], n);
                known[static_cast<std::size_t>(ry * nx + rx)] = 1;
            }
        }
    }
    if (dominant.b + dominant.g + dominant.r >= kDarkSum)
        DropUnevenRegions(regions, known, nx, ny);
    if (std::find(known.begin(), known.end(), 1) == known.end()) {
        regions.setTo(cv::Scalar(dominant.b, dominant.g, dominant.r));
        return regions;
    }
    for (bool missing = true; missing;) {
        missing = false;
        std::vector<std::uint8_t> next = known;
        for (int ry = 0; ry < ny; ++ry)
            for (int rx = 0; rx < nx; ++rx) {
                if (known[static_cast<std::size_t>(ry * nx + rx)])
                    continue;
                int sum[3] = {0, 0, 0}, n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int qx = rx + dx, qy = ry + dy;
                        if (qx < 0 || qy < 0 || qx >= nx || qy >= ny ||
                            !known[static_cast<std::size_t>(qy * nx + qx)])
                            continue;
                        const std::uint8_t* q = regions.ptr<std::uint8_t>(qy) + 3 * qx;
                        for (int c = 0; c < 3; ++c)
                            sum[c] += q[c];
                        ++n;
                    }
                if (n == 0) {
                    missing = true;
                    continue;
                }
                std::uint8_t* out = regions.ptr<std::uint8_t>(ry) + 3 * rx;
                for (int c = 0; c < 3; ++c)
                    out[c] = static_cast<std::uint8_t>(sum[c] / n);
                next[static_cast<std::size_t>(ry * nx + rx)] = 1;
            }
        known.swap(next);
    }
    return regions;
}

} // namespace

WorkingGrid ChooseWorkingGrid(int pageWidth, int pageHeight) {
    const int longer = std::max(pageWidth, pageHeight);
    return GridOfCells(pageWidth, pageHeight, std::max(1, longer / kCellsAlongLongSide), longer);
}

WorkingGrid GridOfCells(int pageWidth, int pageHeight, int k, int pageLonger) {
    WorkingGrid grid;
    grid.k = std::max(1, k);
    grid.pageLonger = pageLonger;
    grid.width = std::max(0, pageWidth) / grid.k;
    grid.height = std::max(0, pageHeight) / grid.k;
    if (grid.width > 0 && grid.height > 0) {
        grid.columnCell.resize(static_cast<std::size_t>(pageWidth));
        for (int x = 0; x < pageWidth; ++x)
            grid.columnCell[static_cast<std::size_t>(x)] = std::min(x / grid.k, grid.width - 1);
        grid.rowCell.resize(static_cast<std::size_t>(pageHeight));
        for (int y = 0; y < pageHeight; ++y)
            grid.rowCell[static_cast<std::size_t>(y)] = std::min(y / grid.k, grid.height - 1);
    }
    return grid;
}

namespace {
/// A map of the grid's size in `into`'s memory when given, else in fresh memory.
cv::Mat GridMap(int rows, int cols, int type, cv::Mat* into) {
    if (!into)
        return LargeMat(rows, cols, type);
    UseLargeMemory(*into);
    into->create(rows, cols, type);
    return *into;
}
} // namespace

cv::Mat SampleCells(const Bitmap24& page, const WorkingGrid& grid, cv::Mat* into) {
    cv::Mat samples = GridMap(grid.height, grid.width, CV_8UC3, into);
    const int half = grid.k / 2;
    // Bands of cell rows on the cores; a cell row reads one page row.
    ForEachRowBand(grid.height, grid.width, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const RGB32* row = page.row(y * grid.k + half);
            std::uint8_t* out = samples.ptr<std::uint8_t>(y);
            for (int x = 0; x < grid.width; ++x, out += 3) {
                const RGB32 p = row[x * grid.k + half];
                out[0] = p.B, out[1] = p.G, out[2] = p.R;
            }
        }
    });
    return samples;
}

BackgroundModel EstimateBackground(const cv::Mat& cells, cv::Mat* colourInto) {
    // The background is a smooth field over about 36 regions along the longer side and a
    // percentile of the spread: every second sample in both directions tells it as well on a
    // fine grid, at a quarter of the work.
    const int thin = cells.total() > kThinningCells ? 2 : 1;
    cv::Mat thinned;
    if (thin > 1) {
        thinned.create((cells.rows + 1) / 2, (cells.cols + 1) / 2, CV_8UC3);
        for (int y = 0; y < thinned.rows; ++y) {
            const std::uint8_t* p = cells.ptr<std::uint8_t>(2 * y);
            std::uint8_t* out = thinned.ptr<std::uint8_t>(y);
            for (int x = 0; x < thinned.cols; ++x, p += 6, out += 3)
                out[0] = p[0], out[1] = p[1], out[2] = p[2];
        }
    }
    const cv::Mat& samples = thin > 1 ? thinned : cells;
    BackgroundModel model;
    const Colour dominant = DominantColour(samples);
    model.dominant =
        RGB32{static_cast<std::uint8_t>(dominant.b), static_cast<std::uint8_t>(dominant.g),
              static_cast<std::uint8_t>(dominant.r)};
    const int longer = std::max(samples.cols, samples.rows);
    const int nx = std::max(1, samples.cols * kRegionsAlongLongSide / longer);
    const int ny = std::max(1, samples.rows * kRegionsAlongLongSide / longer);
    // Which samples look like the background, decided once for both uses below.
    const BackgroundLikeness likeness(dominant);
    cv::Mat like(samples.size(), CV_8U);
    for (int y = 0; y < samples.rows; ++y) {
        const std::uint8_t* p = samples.ptr<std::uint8_t>(y);
        std::uint8_t* out = like.ptr<std::uint8_t>(y);
        for (int x = 0; x < samples.cols; ++x, p += 3)
            out[x] = likeness(p);
    }
    const cv::Mat regions = RegionColours(samples, like, dominant, nx, ny);
    if (colourInto)
        model.colour = *colourInto;
    UseLargeMemory(model.colour);
    cv::resize(regions, model.colour, cells.size(), 0, 0, cv::INTER_LINEAR);
    if (colourInto)
        *colourInto = model.colour; // reallocated when the size changed

    // The threshold follows the spread of the background-like samples around the model:
    // clean paper gives the floor, textured paper and hazy film a higher one.
    std::array<int, 766> distances{};
    int n = 0;
    for (int y = 0; y < samples.rows; ++y) {
        const std::uint8_t* p = samples.ptr<std::uint8_t>(y);
        const std::uint8_t* b = model.colour.ptr<std::uint8_t>(y * thin);
        const std::uint8_t* isLike = like.ptr<std::uint8_t>(y);
        for (int x = 0; x < samples.cols; ++x, p += 3, b += 3 * thin)
            if (isLike[x]) {
                ++distances[static_cast<std::size_t>(std::abs(p[0] - b[0]) + std::abs(p[1] - b[1]) +
                                                     std::abs(p[2] - b[2]))];
                ++n;
            }
    }
    // The distance at index n * 9 / 10 once sorted.
    int spread = 0;
    if (n > 0) {
        const long long at = static_cast<long long>(n) * 9 / 10;
        long long seen = 0;
        while (seen + distances[static_cast<std::size_t>(spread)] <= at)
            seen += distances[static_cast<std::size_t>(spread++)];
    }
    model.threshold = std::clamp(spread * 9 / 4, kMinThreshold, kMaxThreshold);
    return model;
}

namespace {

/// Spreads each of the `cells` colours of a row of the background over its k page columns,
/// writing four bytes per pixel (the fourth is overwritten by the next pixel, or lands in
/// the one byte of slack `expected` must have).
template <int K>
void SpreadColours(const std::uint8_t* colours, int cells, int k, std::uint8_t* expected) {
    const int n = K > 0 ? K : k;
    for (int cx = 0; cx < cells; ++cx, colours += 3) {
        const std::uint32_t bgr = colours[0] | static_cast<std::uint32_t>(colours[1]) << 8 |
                                  static_cast<std::uint32_t>(colours[2]) << 16;
        for (int i = 0; i < n; ++i, expected += 3)
            std::memcpy(expected, &bgr, 4);
    }
}

/// Sums the counts of each cell's k page columns.
template <int K> void SumCells(const std::uint16_t* columns, int cells, int k, std::uint16_t* out) {
    const int n = K > 0 ? K : k;
    for (int cx = 0; cx < cells; ++cx) {
        int sum = 0;
        for (int i = 0; i < n; ++i)
            sum += *columns++;
        out[cx] = static_cast<std::uint16_t>(sum);
    }
}

/// Fixed k for the usual page sizes (150 to 600 DPI on A4 and A3), so that the short inner
/// loops unroll.
template <typename Call> void WithK(int k, const Call& call) {
    switch (k) {
    case 1:
        return call(std::integral_constant<int, 1>{});
    case 2:
        return call(std::integral_constant<int, 2>{});
    case 3:
        return call(std::integral_constant<int, 3>{});
    case 4:
        return call(std::integral_constant<int, 4>{});
    case 5:
        return call(std::integral_constant<int, 5>{});
    case 7:
        return call(std::integral_constant<int, 7>{});
    case 9:
        return call(std::integral_constant<int, 9>{});
    default:
        return call(std::integral_constant<int, 0>{});
    }
}

} // namespace

const std::uint8_t* ExpectedSpan(const BackgroundModel& background, const WorkingGrid& grid,
                                 int cellRow, int xa, int xb, std::vector<std::uint8_t>& buffer) {
    // Whole cells from the one holding xa, then the columns beyond the last whole block.
    const int k = grid.k;
    const int first = grid.cellX(xa);
    const int cells = std::max(0, std::min(grid.width, (xb + k - 1) / k) - first);
    const int start = first * k;
    const int spread = cells * k;
    const int total = std::max(xb - start, spread);
    buffer.resize(3 * static_cast<std::size_t>(total) + 1);
    const std::uint8_t* colours = background.colour.ptr<std::uint8_t>(cellRow);
    WithK(k, [&](auto fixed) {
        SpreadColours<decltype(fixed)::value>(colours + 3 * first, cells, k, buffer.data());
    });
    const std::uint8_t* last = colours + 3 * (grid.width - 1);
    for (int x = spread; x < total; ++x)
        std::copy_n(last, 3, &buffer[3 * static_cast<std::size_t>(x)]);
    return buffer.data() + 3 * (xa - start);
}

cv::Mat CountBackgroundPixels(const Bitmap24& page, const WorkingGrid& grid,
                              const BackgroundModel& background, cv::Mat* into) {
    cv::Mat counts = GridMap(grid.height, grid.width, CV_16U, into);
    const int k = grid.k;
    const int n = grid.width * k;
    // Bands of cell rows on the cores: each writes its own rows of the counts.
    ForEachRowBand(grid.height, static_cast<long long>(n) * k, [&](int firstRow, int endRow) {
        std::vector<std::uint8_t> expected(static_cast<std::size_t>(n) * 3 + 1);
        std::vector<std::uint16_t> columns(static_cast<std::size_t>(n));
        WithK(k, [&](auto fixed) {
            constexpr int K = decltype(fixed)::value;
            for (int cy = firstRow; cy < endRow; ++cy) {
                // The background of each cell spread over its k page columns, so that the page
                // rows of the cell are compared in one flat walk, and the matches counted per
                // page column before they are summed per cell.
                SpreadColours<K>(background.colour.ptr<std::uint8_t>(cy), grid.width, k,
                                 expected.data());
                std::fill(columns.begin(), columns.end(), std::uint16_t{0});
                for (int dy = 0; dy < k; ++dy)
                    AddBackgroundMatches(page.bits() + page.rowBytes() *
                                                           (static_cast<std::size_t>(cy) * k + dy),
                                         expected.data(), n, background.threshold, columns.data());
                SumCells<K>(columns.data(), grid.width, k, counts.ptr<std::uint16_t>(cy));
            }
        });
    });
    return counts;
}

} // namespace tilvane::detect::enhanced
