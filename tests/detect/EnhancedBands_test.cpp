// The enhanced detector runs its per-pixel passes in bands of rows and its per-item steps item
// by item on the cores. Whatever the number of threads, every cell of its maps and every
// shape must come out as on one thread.

#include "core/DecodePage.h"
#include "detect/enhanced/EnhancedDetection.h"
#include "detect/enhanced/PageBackground.h"
#include "tests/support/MapThreads.h"
#include "tests/support/SamplePages.h"
#include "tests/support/pagegen/ScenarioPages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace tilvane::detect;
using namespace tilvane::detect::enhanced;
using namespace tilvane::pagegen;

namespace {

struct Outcome {
    cv::Mat samples, counts;
    std::vector<SplitShape> shapes;
};

Outcome RunOn(const char* threads, const Bitmap24& page) {
    const tilvane::testing::MapThreads scope(threads);
    const WorkingGrid grid = ChooseWorkingGrid(page.width(), page.height());
    Outcome run;
    run.samples = SampleCells(page, grid);
    run.counts = CountBackgroundPixels(page, grid, EstimateBackground(run.samples));
    run.shapes = DetectEnhancedSplitShapes(page, {});
    return run;
}

bool SameCells(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size() || a.type() != b.type())
        return false;
    const std::size_t rowBytes = a.cols * a.elemSize();
    for (int y = 0; y < a.rows; ++y)
        if (std::memcmp(a.ptr(y), b.ptr(y), rowBytes) != 0)
            return false;
    return true;
}

bool SameShapes(const std::vector<SplitShape>& a, const std::vector<SplitShape>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const SplitShape &s = a[i], &t = b[i];
        if (s.centerpt.X != t.centerpt.X || s.centerpt.Y != t.centerpt.Y || s.width != t.width ||
            s.height != t.height || s.rotangle != t.rotangle)
            return false;
        for (std::size_t c = 0; c < 4; ++c)
            if (s.rotpts[c].X != t.rotpts[c].X || s.rotpts[c].Y != t.rotpts[c].Y)
                return false;
    }
    return true;
}

/// A generated page of a scenario, or with `sample` set the project's sample page of that
/// number.
struct BandCase {
    const char* name;
    Scenario scenario;
    int dpi;
    std::uint32_t seed;
    int sample = 0;
};

class EnhancedBands : public ::testing::TestWithParam<BandCase> {};

TEST_P(EnhancedBands, MapsAndShapesAreTheSameOnAnyNumberOfThreads) {
    const BandCase c = GetParam();
    Bitmap24 page;
    if (c.sample > 0) {
        tilvane::core::DecodedPage decoded = tilvane::core::DecodePageFile(
            tilvane::testing::SamplePage(c.sample), tilvane::core::PageLoader::LoadJPG);
        ASSERT_EQ(decoded.status, tilvane::core::DecodeStatus::Ok);
        page = std::move(decoded.bitmap);
    } else {
        page = GenerateScenarioPage(c.scenario, c.dpi, c.seed).bitmap;
    }
    const Outcome one = RunOn("1", page);
    ASSERT_FALSE(one.shapes.empty());
    for (const char* threads : {"2", "3"}) {
        const Outcome many = RunOn(threads, page);
        const std::string what = std::string(c.name) + " on " + threads + " threads";
        EXPECT_TRUE(SameCells(one.samples, many.samples)) << what;
        EXPECT_TRUE(SameCells(one.counts, many.counts)) << what;
        EXPECT_TRUE(SameShapes(one.shapes, many.shapes))
            << what << ": " << many.shapes.size() << " shapes, " << one.shapes.size()
            << " on one thread";
    }
}

// Touching stamps have their seams cut group by group, tilted ones, blocks and busy paper give
// outlines of every kind, and on the sample pages the boxes of some groups overlap, so that
// those are searched in order. On 2 and 3 threads the page passes split into 4 and 6 bands,
// of cells of 3 x 3 page pixels at 300 DPI and of single pixels at 150 DPI.
INSTANTIATE_TEST_SUITE_P(Pages, EnhancedBands,
                         ::testing::Values(BandCase{"touching_300", Scenario::Touching, 300, 4},
                                           BandCase{"touching_150", Scenario::Touching, 150, 4},
                                           BandCase{"tilted_150", Scenario::Tilted, 150, 1},
                                           BandCase{"busy_paper_150", Scenario::BusyPaper, 150, 1},
                                           BandCase{"blocks_150", Scenario::Blocks, 150, 1},
                                           BandCase{"sample1", Scenario::Touching, 300, 0, 1},
                                           BandCase{"sample2", Scenario::Touching, 300, 0, 2}),
                         [](const ::testing::TestParamInfo<BandCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
