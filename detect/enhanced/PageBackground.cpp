#include "detect/enhanced/PageBackground.h"

#include "detect/enhanced/BackgroundDistance.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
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
/// Lowest and highest threshold on the L1 distance of one pixel to the background.
constexpr int kMinThreshold = 12;
constexpr int kMaxThreshold = 150;

struct Colour {
    int b = 0, g = 0, r = 0;
};

/// The most frequent colour of the samples (16 levels per channel), averaged over its bin.
Colour DominantColour(const cv::Mat& samples) {
    std::vector<int> histogram(4096, 0);
    for (int y = 0; y < samples.rows; ++y) {
        const std::uint8_t* p = samples.ptr<std::uint8_t>(y);
        for (int x = 0; x < samples.cols; ++x, p += 3)
            ++histogram[(p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4)];
    }
    const int bin =
        static_cast<int>(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
    long long sb = 0, sg = 0, sr = 0, n = 0;
    for (int y = 0; y < samples.rows; ++y) {
        const std::uint8_t* p = samples.ptr<std::uint8_t>(y);
        for (int x = 0; x < samples.cols; ++x, p += 3)
            if (((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4)) == bin)
                sb += p[0], sg += p[1], sr += p[2], ++n;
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
        // The scale of every possible sum, so that no sample pays for a division.
        for (int s = 0; s < 766; ++s)
            scale_[static_cast<std::size_t>(s)] = static_cast<double>(s) / std::max(1, sum_);
    }
    bool operator()(const std::uint8_t* p) const {
        if (sum_ < kDarkSum)
            return std::abs(p[0] - c_.b) <= 45 && std::abs(p[1] - c_.g) <= 45 &&
                   std::abs(p[2] - c_.r) <= 45;
        const int s = p[0] + p[1] + p[2];
        if (s * 100 < sum_ * 50 || s * 100 > sum_ * 115)
            return false;
        const double scale = scale_[static_cast<std::size_t>(s)];
        return std::fabs(p[0] - scale * c_.b) <= kTint && std::fabs(p[1] - scale * c_.g) <= kTint &&
               std::fabs(p[2] - scale * c_.r) <= kTint;
    }

  private:
    Colour c_;
    int sum_;
    std::array<double, 766> scale_{};
};

/// The value at index n / 2 of the values counted in `histogram` (n of them) once sorted.
std::uint8_t MedianOf(const std::array<int, 256>& histogram, int n) {
    int seen = 0;
    for (int v = 0; v < 256; ++v) {
        seen += histogram[static_cast<std::size_t>(v)];
        if (seen > n / 2)
            return static_cast<std::uint8_t>(v);
    }
    return 255;
}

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
cv::Mat RegionColours(const cv::Mat& samples, Colour dominant, int nx, int ny) {
    const BackgroundLikeness like(dominant);
    cv::Mat regions(ny, nx, CV_8UC3);
    std::vector<std::uint8_t> known(static_cast<std::size_t>(nx * ny), 0);
    std::array<std::array<int, 256>, 3> channels{};
    for (int ry = 0; ry < ny; ++ry) {
        const int y0 = ry * samples.rows / ny, y1 = (ry + 1) * samples.rows / ny;
        for (int rx = 0; rx < nx; ++rx) {
            const int x0 = rx * samples.cols / nx, x1 = (rx + 1) * samples.cols / nx;
            for (auto& c : channels)
                c.fill(0);
            int n = 0;
            for (int y = y0; y < y1; ++y) {
                const std::uint8_t* p = samples.ptr<std::uint8_t>(y) + 3 * x0;
                for (int x = x0; x < x1; ++x, p += 3)
                    if (like(p)) {
                        for (std::size_t c = 0; c < 3; ++c)
                            ++channels[c][p[c]];
                        ++n;
                    }
            }
            std::uint8_t* out = regions.ptr<std::uint8_t>(ry) + 3 * rx;
            const double cells = static_cast<double>(x1 - x0) * (y1 - y0);
            if (n > 0 && n >= kMinRegionShare * cells) {
                for (std::size_t c = 0; c < 3; ++c)
                    out[c] = MedianOf(channels[c], n);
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
    WorkingGrid grid;
    const int longer = std::max(pageWidth, pageHeight);
    grid.k = std::max(1, longer / kCellsAlongLongSide);
    grid.width = std::max(0, pageWidth) / grid.k;
    grid.height = std::max(0, pageHeight) / grid.k;
    return grid;
}

cv::Mat SampleCells(const Bitmap24& page, const WorkingGrid& grid) {
    cv::Mat samples(grid.height, grid.width, CV_8UC3);
    const int half = grid.k / 2;
    for (int y = 0; y < grid.height; ++y) {
        const TRGB32* row = page.row(y * grid.k + half);
        std::uint8_t* out = samples.ptr<std::uint8_t>(y);
        for (int x = 0; x < grid.width; ++x, out += 3) {
            const TRGB32 p = row[x * grid.k + half];
            out[0] = p.B, out[1] = p.G, out[2] = p.R;
        }
    }
    return samples;
}

BackgroundModel EstimateBackground(const cv::Mat& samples) {
    BackgroundModel model;
    const Colour dominant = DominantColour(samples);
    model.dominant =
        TRGB32{static_cast<std::uint8_t>(dominant.b), static_cast<std::uint8_t>(dominant.g),
               static_cast<std::uint8_t>(dominant.r)};
    const int longer = std::max(samples.cols, samples.rows);
    const int nx = std::max(1, samples.cols * kRegionsAlongLongSide / longer);
    const int ny = std::max(1, samples.rows * kRegionsAlongLongSide / longer);
    const cv::Mat regions = RegionColours(samples, dominant, nx, ny);
    cv::resize(regions, model.colour, samples.size(), 0, 0, cv::INTER_LINEAR);

    // The threshold follows the spread of the background-like samples around the model:
    // clean paper gives the floor, textured paper and hazy film a higher one.
    const BackgroundLikeness like(dominant);
    std::array<int, 766> distances{};
    int n = 0;
    for (int y = 0; y < samples.rows; ++y) {
        const std::uint8_t* p = samples.ptr<std::uint8_t>(y);
        const std::uint8_t* b = model.colour.ptr<std::uint8_t>(y);
        for (int x = 0; x < samples.cols; ++x, p += 3, b += 3)
            if (like(p)) {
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

cv::Mat CountBackgroundPixels(const Bitmap24& page, const WorkingGrid& grid,
                              const BackgroundModel& background) {
    cv::Mat counts(grid.height, grid.width, CV_16U, cv::Scalar(0));
    const int k = grid.k;
    const int n = grid.width * k;
    std::vector<std::uint8_t> expected(static_cast<std::size_t>(n) * 3);
    std::vector<std::uint16_t> columns(static_cast<std::size_t>(n));
    for (int cy = 0; cy < grid.height; ++cy) {
        // The background of each cell spread over its k page columns, so that the page rows
        // of the cell are compared in one flat walk, and the matches counted per page column
        // before they are summed per cell.
        const std::uint8_t* b = background.colour.ptr<std::uint8_t>(cy);
        std::uint8_t* e = expected.data();
        for (int cx = 0; cx < grid.width; ++cx, b += 3)
            for (int i = 0; i < k; ++i, e += 3)
                e[0] = b[0], e[1] = b[1], e[2] = b[2];
        std::fill(columns.begin(), columns.end(), std::uint16_t{0});
        for (int dy = 0; dy < k; ++dy)
            AddBackgroundMatches(page.bits() +
                                     page.rowBytes() * (static_cast<std::size_t>(cy) * k + dy),
                                 expected.data(), n, background.threshold, columns.data());
        std::uint16_t* out = counts.ptr<std::uint16_t>(cy);
        const std::uint16_t* c = columns.data();
        for (int cx = 0; cx < grid.width; ++cx) {
            int sum = 0;
            for (int i = 0; i < k; ++i)
                sum += *c++;
            out[cx] = static_cast<std::uint16_t>(sum);
        }
    }
    return counts;
}

} // namespace tilvane::detect::enhanced
