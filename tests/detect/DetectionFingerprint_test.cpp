// Pins the complete output of a detection run (every map, mask, histogram, chosen list,
// density map, the taken map and the shapes) on a handful of pages, and the coverage
// measure of many upright and turned shapes, as 64-bit fingerprints. The values were taken
// from the straightforward stage-by-stage implementation; any rework of the engine for
// speed must reproduce every cell, so a single changed cell fails here.

#include "detect/DetectSplits.h"
#include "detect/SplitFitting.h"
#include "tests/support/pagegen/AlbumPageGenerator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace tilvane::detect;
using tilvane::pagegen::AlbumPageOptions;
using tilvane::pagegen::GenerateAlbumPage;

namespace {

/// FNV-1a over bytes.
class Fingerprint {
  public:
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) {
            h_ ^= b[i];
            h_ *= 1099511628211ull;
        }
    }
    void u32(std::uint32_t v) { bytes(&v, sizeof v); }
    void i64(long long v) { bytes(&v, sizeof v); }
    /// The 80 significant bits only; the padding of a long double holds anything.
    void ld(long double v) {
        unsigned char raw[sizeof(long double)] = {};
        std::memcpy(raw, &v, sizeof v);
        bytes(raw, 10);
    }
    /// Every cell as four bytes, whatever the map stores it in, so that the pinned values
    /// hold for byte maps too.
    template <typename T> void map(const BasicMapArray<T>& m) {
        i64(m.width());
        i64(m.height());
        if constexpr (sizeof(T) == sizeof(std::uint32_t))
            bytes(m.data(), m.cellCount() * sizeof(std::uint32_t));
        else
            for (std::size_t i = 0; i < m.cellCount(); ++i)
                u32(m.data()[i]);
    }
    template <typename C> void list(const C& c) {
        i64(static_cast<long long>(c.size()));
        for (std::uint32_t v : c)
            u32(v);
    }
    void shape(const SplitShape& s) {
        for (const PointF& p : s.rotpts) {
            ld(p.X);
            ld(p.Y);
        }
        ld(s.centerpt.X);
        ld(s.centerpt.Y);
        ld(s.width);
        ld(s.height);
        ld(s.rotangle);
    }
    std::uint64_t value() const { return h_; }

  private:
    std::uint64_t h_ = 14695981039346656037ull;
};

std::string hex(std::uint64_t v) {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

/// One fingerprint per part of the state, so that a mismatch names what drifted.
std::vector<std::pair<std::string, std::uint64_t>> parts(const DetectionState& st,
                                                         const std::vector<SplitShape>& shapes) {
    const VisualMaps& v = st.Visual;
    std::vector<std::pair<std::string, std::uint64_t>> out;
    auto add = [&out](const char* name, auto&& feed) {
        Fingerprint f;
        feed(f);
        out.emplace_back(name, f.value());
    };
    add("sizes", [&](Fingerprint& f) {
        for (long long x : {v.width, v.height, v.rwidth, v.rheight, v.dwidth, v.dheight})
            f.i64(x);
        f.bytes(&v.ratio, sizeof v.ratio);
        f.bytes(&v.invratio, sizeof v.invratio);
    });
    add("map_brightness", [&](Fingerprint& f) { f.map(v.map_brightness); });
    add("map_color", [&](Fingerprint& f) { f.map(v.map_color); });
    add("map_saturation", [&](Fingerprint& f) { f.map(v.map_saturation); });
    add("map_entropy", [&](Fingerprint& f) { f.map(v.map_entropy); });
    add("map_entropy_ext", [&](Fingerprint& f) { f.map(v.map_entropy_ext); });
    add("map_entropy_denoise", [&](Fingerprint& f) { f.map(v.map_entropy_denoise); });
    add("mask_background", [&](Fingerprint& f) { f.map(v.mask_background); });
    add("mask_background2", [&](Fingerprint& f) { f.map(v.mask_background2); });
    add("mask_background3", [&](Fingerprint& f) { f.map(v.mask_background3); });
    add("mask_background4", [&](Fingerprint& f) { f.map(v.mask_background4); });
    add("mask_background5", [&](Fingerprint& f) { f.map(v.mask_background5); });
    add("mask_saturation", [&](Fingerprint& f) { f.map(v.mask_saturation); });
    add("mask_color", [&](Fingerprint& f) { f.map(v.mask_color); });
    add("mask_super", [&](Fingerprint& f) { f.map(v.mask_super); });
    add("map_density_o", [&](Fingerprint& f) { f.map(v.map_density_o); });
    add("map_density", [&](Fingerprint& f) { f.map(v.map_density); });
    add("TakenMap", [&](Fingerprint& f) { f.map(st.TakenMap); });
    add("EdgeMap", [&](Fingerprint& f) { f.map(st.EdgeMap); });
    add("histograms", [&](Fingerprint& f) {
        f.list(v.background_hue);
        f.list(v.background_hue2);
        f.list(v.background_sat);
        f.list(v.background_bri);
        f.list(v.background_bri2);
        f.list(v.background_bri3);
    });
    add("chosen", [&](Fingerprint& f) {
        f.list(v.chosen_hue);
        f.list(v.chosen_hue2);
        f.list(v.chosen_hue2_freq);
        f.list(v.chosen_sat);
        f.list(v.chosen_bri);
        f.list(v.chosen_bri2);
        f.list(v.chosen_bri3);
    });
    add("shapes", [&](Fingerprint& f) {
        f.i64(static_cast<long long>(shapes.size()));
        for (const SplitShape& s : shapes)
            f.shape(s);
    });
    // The run's own density maps come from its second pass, which on most pages meets
    // little besides taken ground; clustering the masks against an empty taken map pins
    // the density, gap and fill steps on busy input too.
    const ByteMap empty(v.rwidth, v.rheight);
    for (const auto& [name, mask] :
         {std::pair{"clusters_color", &v.mask_color}, std::pair{"clusters_super", &v.mask_super},
          std::pair{"clusters_saturation", &v.mask_saturation}}) {
        add(name, [&, mask = mask](Fingerprint& f) {
            VisualMaps copy; // clustering reads only the grid size
            copy.rwidth = v.rwidth;
            copy.rheight = v.rheight;
            const Clusters clusters = ClusterObjects(copy, *mask, empty);
            f.map(copy.map_density_o);
            f.map(copy.map_density);
            f.i64(static_cast<long long>(clusters.size()));
            for (const Cluster& c : clusters) {
                f.ld(c.x);
                f.ld(c.y);
                f.i64(c.wid);
                f.i64(c.hei);
                f.bytes(&c.angle, sizeof c.angle);
            }
        });
    }
    return out;
}

std::uint64_t combined(const std::vector<std::pair<std::string, std::uint64_t>>& ps) {
    Fingerprint f;
    for (const auto& p : ps)
        f.bytes(&p.second, sizeof p.second);
    return f.value();
}

std::string describe(const std::vector<std::pair<std::string, std::uint64_t>>& ps) {
    std::string s;
    for (const auto& [name, h] : ps)
        s += "  " + name + " " + hex(h) + "\n";
    return s;
}

/// A page of small blocks in random colours: every hue, saturation and brightness step
/// occurs, and most cells border a different colour.
Bitmap24 confettiPage(int width, int height, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bitmap24 page(width, height);
    const int block = 7;
    std::vector<RGB32> colours(
        static_cast<std::size_t>((width / block + 1) * (height / block + 1)));
    for (RGB32& c : colours)
        c = RGB32{static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                  static_cast<std::uint8_t>(rng())};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            page.setPixel(
                x, y,
                colours[static_cast<std::size_t>((y / block) * (width / block + 1) + x / block)]);
    return page;
}

struct PageCase {
    const char* name;
    int width, height, dpi;
    RGB32 background;
    int stamps;
    std::uint32_t seed;
    int noise;
    bool perforations;
    unsigned long long expected;
};

class DetectionFingerprint : public ::testing::TestWithParam<PageCase> {};

TEST_P(DetectionFingerprint, EveryCellAndShapeUnchanged) {
    const PageCase c = GetParam();
    Bitmap24 page;
    if (c.stamps < 0) {
        page = confettiPage(c.width, c.height, c.seed);
    } else {
        AlbumPageOptions opt;
        opt.width = c.width;
        opt.height = c.height;
        opt.dpi = c.dpi;
        opt.background = c.background;
        opt.stampCount = c.stamps;
        opt.seed = c.seed;
        opt.noise = c.noise;
        opt.perforations = c.perforations;
        page = GenerateAlbumPage(opt).bitmap;
    }
    // The maps are built in bands on as many threads as asked; every count gives the same.
    for (const char* threads : {"1", "2", "3"}) {
        setenv("TILVANE_MAP_THREADS", threads, 1);
        DetectionState state;
        const std::vector<SplitShape> shapes = DetectSplitShapes(page, state, {}, nullptr);
        const auto ps = parts(state, shapes);
        EXPECT_EQ(hex(combined(ps)), hex(c.expected)) << c.name << " on " << threads << " threads\n"
                                                      << describe(ps);
    }
    unsetenv("TILVANE_MAP_THREADS");
}

INSTANTIATE_TEST_SUITE_P(
    Pages, DetectionFingerprint,
    ::testing::Values(
        PageCase{"cream", 1240, 1754, 150, RGB32{200, 232, 245}, 12, 12, 2, true,
                 0xc8b933522267d158},
        PageCase{"green", 1240, 1754, 150, RGB32{60, 110, 40}, 8, 5, 2, true, 0xad2e2a7219b9a7b1},
        PageCase{"noisyGrey", 1240, 1754, 150, RGB32{150, 150, 150}, 6, 13, 3, true,
                 0x1d77b11c14147fc8},
        PageCase{"landscapeOdd", 1003, 701, 100, RGB32{240, 240, 235}, 5, 21, 6, false,
                 0x71888b6c5dda63a7},
        PageCase{"enlarged", 300, 400, 30, RGB32{255, 255, 255}, 2, 3, 1, false,
                 0xad2af4342c50232f},
        PageCase{"confetti", 997, 1301, 0, RGB32{0, 0, 0}, -1, 4, 0, false, 0x5bd3273624041f81}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

/// The coverage measure and the marks of many shapes, upright with fractional corners and
/// turned, some reaching past the grid, against a taken map with scattered marks.
TEST(DetectionFingerprint, CoverageAndMarksOfManyShapes) {
    VisualMaps v;
    v.rwidth = 211;
    v.rheight = 297;
    v.ratio = 0.3;
    v.invratio = 1 / 0.3;
    std::mt19937 rng(77);
    ByteMap taken(v.rwidth, v.rheight);
    for (int k = 0; k < 4000; ++k)
        taken.at(static_cast<int>(rng() % 211), static_cast<int>(rng() % 297)) = 1;
    std::uniform_real_distribution<double> pos(-100.0, 1100.0), size(0.0, 500.0), angle(0, 360);
    Fingerprint f;
    for (int k = 0; k < 400; ++k) {
        SplitShape s;
        s.centerpt.X = pos(rng);
        s.centerpt.Y = pos(rng);
        s.width = size(rng);
        s.height = size(rng);
        s.rotangle = k % 2 == 0 ? 0.0L : static_cast<long double>(angle(rng));
        UpdateCorners(s);
        for (std::int32_t limit : {-1, 0, 5, 2000})
            f.i64(CoveragePercent(v, taken, s, limit));
        if (k % 3 == 0)
            MarkCovered(v, taken, s);
    }
    for (int k = 0; k < 200; ++k) {
        // Upright shapes straight from clusters, as detection makes them.
        Cluster c;
        c.x = static_cast<long double>(rng() % 140) / 2;
        c.y = static_cast<long double>(rng() % 200) / 2;
        c.wid = static_cast<std::int32_t>(rng() % 40);
        c.hei = static_cast<std::int32_t>(rng() % 40);
        const SplitShape s = ShapeFromCluster(c, v.invratio);
        f.i64(CoveragePercent(v, taken, s, -1));
        f.i64(CoveragePercent(v, taken, s, 2000));
        if (k % 4 == 0)
            MarkCovered(v, taken, s);
    }
    f.map(taken);
    EXPECT_EQ(hex(f.value()), hex(0x3a200059523dbfbfull));
}

} // namespace
