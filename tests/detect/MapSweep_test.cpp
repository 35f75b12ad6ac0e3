// The maps built in bands of grid rows: every split of the grid, down to bands of a single
// row, gives the cells and counts of the sweep over the whole grid, on one thread or several.

#include "detect/BuildMaps.h"
#include "detect/MapSweep.h"
#include "tests/support/pagegen/AlbumPageGenerator.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace tilvane::detect;

namespace {

/// What stages 2 to 5 leave: the six maps, the four counted histograms and the joint counts.
struct Swept {
    VisualMaps v;
    std::vector<std::uint32_t> joint;
};

/// Sweeps `page` in `bands` bands on `threads` threads.
Swept sweep(const Bitmap24& page, int bands, int threads) {
    Swept s;
    EXPECT_FALSE(SizeMaps(page.width(), page.height(), s.v).has_value());
    MapSweep sweep(page, s.v, bands);
    std::vector<std::thread> others;
    for (int t = 1; t < threads; ++t)
        others.emplace_back([&] { sweep.work(nullptr); });
    EXPECT_TRUE(sweep.work(nullptr));
    for (std::thread& t : others)
        t.join();
    EXPECT_TRUE(sweep.finish(s.joint));
    return s;
}

void expectSame(const Swept& a, const Swept& b, const std::string& what) {
    EXPECT_TRUE(a.v.map_brightness == b.v.map_brightness) << what;
    EXPECT_TRUE(a.v.map_color == b.v.map_color) << what;
    EXPECT_TRUE(a.v.map_saturation == b.v.map_saturation) << what;
    EXPECT_TRUE(a.v.map_entropy == b.v.map_entropy) << what;
    EXPECT_TRUE(a.v.map_entropy_ext == b.v.map_entropy_ext) << what;
    EXPECT_TRUE(a.v.map_entropy_denoise == b.v.map_entropy_denoise) << what;
    EXPECT_EQ(a.v.background_hue, b.v.background_hue) << what;
    EXPECT_EQ(a.v.background_bri2, b.v.background_bri2) << what;
    EXPECT_EQ(a.v.background_sat, b.v.background_sat) << what;
    EXPECT_EQ(a.v.background_bri3, b.v.background_bri3) << what;
    EXPECT_EQ(a.joint, b.joint) << what;
}

/// Blocks of random colours, so that nearly every cell borders another colour and a band
/// edge in the wrong place changes some entropy.
Bitmap24 confetti(int width, int height, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bitmap24 page(width, height);
    for (int y = 0; y < height; y += 5)
        for (int x = 0; x < width; x += 5) {
            const RGB32 c{static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                          static_cast<std::uint8_t>(rng())};
            for (int yy = y; yy < std::min(height, y + 5); ++yy)
                for (int xx = x; xx < std::min(width, x + 5); ++xx)
                    page.setPixel(xx, yy, c);
        }
    return page;
}

TEST(MapSweep, EveryBandingGivesTheCellsOfOneSweep) {
    tilvane::pagegen::AlbumPageOptions album;
    album.width = 1240;
    album.height = 1754;
    album.dpi = 150;
    const struct {
        const char* name;
        Bitmap24 page;
    } pages[] = {
        {"album page", tilvane::pagegen::GenerateAlbumPage(album).bitmap},
        {"confetti, landscape, odd sizes", confetti(1003, 701, 9)},
        {"enlarged small page", confetti(300, 401, 4)},
    };
    for (const auto& [name, page] : pages) {
        const Swept whole = sweep(page, 1, 1);
        const int rows = whole.v.rheight;
        for (const auto& [bands, threads] :
             std::vector<std::pair<int, int>>{{2, 1}, {2, 2}, {3, 2}, {7, 3}, {64, 2}, {rows, 2}})
            expectSame(sweep(page, bands, threads), whole,
                       std::string(name) + ", " + std::to_string(bands) + " bands on " +
                           std::to_string(threads) + " threads");
    }
}

TEST(MapSweep, BandsFollowTheThreadsAndTheGrid) {
    const struct {
        long long cells;
        int threads, bands;
    } cases[] = {
        {600LL * 848, 1, 1},  // one thread: the sweep of old
        {600LL * 848, 2, 4},  // twice the threads
        {600LL * 848, 8, 5},  // no band under kMinCellsPerBand
        {150'000, 4, 1},      // too small to split
        {6000LL * 600, 3, 6}, // a long strip
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapBandsFor(c.cells, c.threads), c.bands) << c.cells << " cells, " << c.threads;
}

} // namespace
