// Detection quality on synthetic album pages of every scenario, the standard and the enhanced
// detector side by side. Each page is generated with its true items, encoded as JPEG at
// quality 90 and decoded again (detection sees what loading a scan gives it), then detected.
// Found rectangles are matched one to one to the true ones by rotated-polygon IoU of at least
// 0.5 (greedy, best pairs first); per scenario and overall the bench prints precision, recall
// and F1, the mean IoU of matched pairs, and for tilted stamps the angle error of matched
// pairs, and the cover: the share of matched stamps whose box covers at least 90 % of the true
// one (a box on the printed design alone is matched, but misses what a collector keeps). The
// standard detector is scored on the splits the program makes of its shapes (after
// the growth every detected split gets). Printed, never asserted. Per scenario it also prints
// a fingerprint of the enhanced detector's shapes (centre, size and angle rounded to 1/1000 of
// a pixel and a degree), so that a rework meant to keep the results can be checked for that.
//
//   detect_quality_bench [PAGES_PER_SCENARIO [SCENARIO]]
//   (default 4 pages: 150, 200, 300 and 600 DPI; every scenario, or the one named)
//   TILVANE_QUALITY_VERBOSE=1 prints the figures of every page; TILVANE_QUALITY_DUMP=DIR writes
//   every page as DIR/SCENARIO-N.jpg with DIR/SCENARIO-N.txt beside it: a line per true item
//   ("T") and per enhanced shape ("F"), centre x and y, width, height and angle in degrees, and
//   for an item or shape that was matched its IoU (else 0).

#include "bench/BenchJpeg.h"
#include "detect/DetectSplits.h"
#include "detect/SplitFitting.h"
#include "detect/enhanced/EnhancedDetection.h"
#include "tests/support/pagegen/ItemMatching.h"
#include "tests/support/pagegen/ScenarioPages.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace tilvane;
using pagegen::Scenario;

namespace {

constexpr double kMinIoU = 0.5;
constexpr double kCoverShare = 0.9;

struct Tally {
    long truth = 0, found = 0, matched = 0, covered = 0;
    double iouSum = 0;
    std::vector<double> angleErrors; ///< matched items drawn turned

    void add(const std::vector<pagegen::TrueItem>& items,
             const std::vector<detect::SplitShape>& shapes) {
        const auto matches = pagegen::MatchItems(items, shapes, kMinIoU);
        truth += static_cast<long>(items.size());
        found += static_cast<long>(shapes.size());
        matched += static_cast<long>(matches.size());
        for (const auto& m : matches) {
            iouSum += m.iou;
            const pagegen::TrueItem& t = items[static_cast<std::size_t>(m.truth)];
            if (pagegen::RotatedCover(t, shapes[static_cast<std::size_t>(m.found)]) >= kCoverShare)
                ++covered;
            if (t.angle != 0)
                angleErrors.push_back(pagegen::AngleError(
                    t.angle,
                    static_cast<double>(shapes[static_cast<std::size_t>(m.found)].rotangle)));
        }
    }
    void add(const Tally& o) {
        truth += o.truth, found += o.found, matched += o.matched, iouSum += o.iouSum;
        covered += o.covered;
        angleErrors.insert(angleErrors.end(), o.angleErrors.begin(), o.angleErrors.end());
    }
    double precision() const { return found ? static_cast<double>(matched) / found : 1.0; }
    double recall() const { return truth ? static_cast<double>(matched) / truth : 1.0; }
    double f1() const {
        const double p = precision(), r = recall();
        return p + r > 0 ? 2 * p * r / (p + r) : 0.0;
    }
    double cover() const { return matched ? static_cast<double>(covered) / matched : 0.0; }
    std::string text() const {
        char buf[112];
        std::snprintf(buf, sizeof buf, "%4ld/%4ld/%4ld P %.3f R %.3f F1 %.3f cover %.3f IoU %.3f",
                      found, matched, truth, precision(), recall(), f1(), cover(),
                      matched ? iouSum / matched : 0.0);
        return buf;
    }
};

double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

/// FNV-1a over the rounded centre, size and angle of each shape, in order.
void Fingerprint(std::uint64_t& h, const std::vector<detect::SplitShape>& shapes) {
    for (const detect::SplitShape& s : shapes)
        for (long double v : {s.centerpt.X, s.centerpt.Y, s.width, s.height, s.rotangle}) {
            const auto q = static_cast<std::int64_t>(std::llround(static_cast<double>(v) * 1000));
            for (int i = 0; i < 8; ++i)
                h = (h ^ static_cast<std::uint8_t>(q >> (8 * i))) * 1099511628211ull;
        }
}

/// Writes the page as seen by detection and its true and found items, to look at by eye.
void Dump(const char* dir, const char* scenario, int index, const std::vector<unsigned char>& jpeg,
          const std::vector<pagegen::TrueItem>& items,
          const std::vector<detect::SplitShape>& shapes) {
    std::string base = std::string(dir) + "/" + scenario + "-" + std::to_string(index);
    std::replace(base.begin() + static_cast<std::ptrdiff_t>(std::string(dir).size()), base.end(),
                 ' ', '_');
    std::ofstream(base + ".jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()),
               static_cast<std::streamsize>(jpeg.size()));
    std::vector<double> itemIoU(items.size(), 0), shapeIoU(shapes.size(), 0);
    for (const auto& m : pagegen::MatchItems(items, shapes, kMinIoU)) {
        itemIoU[static_cast<std::size_t>(m.truth)] = m.iou;
        shapeIoU[static_cast<std::size_t>(m.found)] = m.iou;
    }
    std::ofstream text(base + ".txt");
    for (std::size_t i = 0; i < items.size(); ++i)
        text << "T " << items[i].cx << ' ' << items[i].cy << ' ' << items[i].width << ' '
             << items[i].height << ' ' << items[i].angle << ' ' << itemIoU[i] << '\n';
    for (std::size_t i = 0; i < shapes.size(); ++i)
        text << "F " << static_cast<double>(shapes[i].centerpt.X) << ' '
             << static_cast<double>(shapes[i].centerpt.Y) << ' '
             << static_cast<double>(shapes[i].width) << ' ' << static_cast<double>(shapes[i].height)
             << ' ' << static_cast<double>(shapes[i].rotangle) << ' ' << shapeIoU[i] << '\n';
}

std::vector<detect::SplitShape> Standard(const detect::Bitmap24& page) {
    detect::DetectionState state;
    std::vector<detect::SplitShape> shapes = detect::DetectSplitShapes(page, state, {}, nullptr);
    for (detect::SplitShape& s : shapes)
        detect::GrowSplit(s, page.width(), page.height());
    return shapes;
}

} // namespace

int main(int argc, char** argv) {
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
    const int dpis[] = {150, 200, 300, 600};
    std::printf("found/matched/true, precision, recall, F1, cover (matched stamps whose box covers "
                ">= %.0f %% of the true one) and mean IoU of matched pairs (IoU >= %.1f, one to "
                "one)\n",
                kCoverShare * 100, kMinIoU);
    std::printf("%-16s | %-62s | %-62s\n", "scenario", "standard (splits as grown)", "enhanced");
    Tally allStandard, allEnhanced;
    double worstF1 = 1;
    const auto start = std::chrono::steady_clock::now();
    for (Scenario scenario : pagegen::kAllScenarios) {
        if (argc > 2 && std::string(argv[2]) != pagegen::ScenarioName(scenario))
            continue;
        Tally standard, enhanced;
        std::uint64_t fingerprint = 14695981039346656037ull;
        for (int i = 0; i < pages; ++i) {
            const int dpi = dpis[i % 4];
            const pagegen::ScenarioPage page =
                pagegen::GenerateScenarioPage(scenario, dpi, static_cast<std::uint32_t>(i + 1));
            detect::Bitmap24 decoded;
            const std::vector<unsigned char> jpeg = bench::encodeJpeg(page.bitmap, 90);
            bench::decodeJpeg(jpeg, decoded);
            standard.add(page.items, Standard(decoded));
            const std::vector<detect::SplitShape> found =
                detect::enhanced::DetectEnhancedSplitShapes(decoded, {});
            enhanced.add(page.items, found);
            Fingerprint(fingerprint, found);
            if (const char* dir = std::getenv("TILVANE_QUALITY_DUMP"))
                Dump(dir, pagegen::ScenarioName(scenario), i + 1, jpeg, page.items, found);
            if (std::getenv("TILVANE_QUALITY_VERBOSE")) {
                Tally s, e;
                s.add(page.items, Standard(decoded));
                e.add(page.items, found);
                std::printf("  page %d (%d DPI): %s | %s\n", i + 1, dpi, s.text().c_str(),
                            e.text().c_str());
            }
        }
        std::printf("%-16s | %-62s | %-62s %016llx\n", pagegen::ScenarioName(scenario),
                    standard.text().c_str(), enhanced.text().c_str(),
                    static_cast<unsigned long long>(fingerprint));
        if (!enhanced.angleErrors.empty())
            std::printf("%-16s   angle error of matched turned stamps: standard median %.2f, "
                        "enhanced median %.3f max %.3f degrees (%zu stamps)\n",
                        "", Median(standard.angleErrors), Median(enhanced.angleErrors),
                        *std::max_element(enhanced.angleErrors.begin(), enhanced.angleErrors.end()),
                        enhanced.angleErrors.size());
        worstF1 = std::min(worstF1, enhanced.f1());
        allStandard.add(standard);
        allEnhanced.add(enhanced);
    }
    std::printf("%-16s | %-62s | %-62s\n", "overall", allStandard.text().c_str(),
                allEnhanced.text().c_str());
    std::printf("enhanced: overall F1 %.3f (target >= 0.97), lowest scenario F1 %.3f (target >= "
                "0.9), overall cover %.3f, median angle error %.3f degrees (target < 0.3)\n",
                allEnhanced.f1(), worstF1, allEnhanced.cover(), Median(allEnhanced.angleErrors));
    std::printf("%d pages per scenario, %.1f s\n", pages,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return 0;
}
