/*
 * Checks how splits are cut out of a page into stamp and preview images. The tests cover the
 * preview size rule, area-average scaling, quarter turns and flips, white outside the page,
 * refusals for sizes that round to nothing, and DrawSplits' progress and cropping loop. Reference
 * is a plain per-pixel rendering of the extraction rules. Random, whole-pixel and sample-page
 * splits are fed to Split, and its output must equal Reference byte for byte. FillUprightSteps and
 * FillWalk are compared with each other directly. Pages are deterministic noise, so any misplaced
 * sample changes the bytes.
 */
#include "output/AreaAverageScale.h"
#include "core/DecodePage.h"
#include "output/ProcessPage.h"
#include "output/Splitter.h"
#include "output/StampSampling.h"
#include "tests/support/SamplePages.h"
#include "tests/support/ScriptedHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

namespace tilvane::output {
namespace {

using core::StampFrame;
using core::Rotations;
using detect::Bitmap24;
using detect::RGB32;

/// Captures the diagnostic lines as well.
struct Host : testing::ScriptedHost {
    QStringList debugLines;
    // Keeps the timing lines DrawSplits sends so they can be counted.
    void debugLog(const QString& text) override { debugLines << text; }
};

/// A page of deterministic noise, so that any misplaced sample shows.
Bitmap24 NoisePage(int w, int h, std::uint32_t seed = 7) {
    Bitmap24 page(w, h);
    std::mt19937 rng(seed);
    // One 32-bit draw per pixel; its lowest three bytes fill the pixel's three channels in order.
    for (std::size_t i = 0; i < page.byteCount(); i += 3) {
        const std::uint32_t r = rng();
        for (std::size_t k = 0; k < 3; ++k)
            page.bits()[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
    }
    return page;
}

StampFrame MakeFrame(long double cx, long double cy, long double w, long double h,
                 long double angle = 0) {
    StampFrame f;
    f.centerpt = {cx, cy};
    f.width = w;
    f.height = h;
    f.rotangle = angle;
    // Derives the corners from centre, size and angle, so Split and CornersOf see a consistent
    // frame.
    detect::UpdateCorners(f);
    return f;
}

struct SplitterFixture : ::testing::Test {
    core::Workspace ws;
    Host host;
    void page(Bitmap24 bmp) {
        // The sizes are taken before the bitmap is moved in.
        ws.doc.PageWidth = bmp.width();
        ws.doc.PageHeight = bmp.height();
        ws.doc.PageBitmap = std::move(bmp);
    }
    // Both accessors dereference without checks; use them only after a Split or DrawSplits that
    // produced index i.
    const core::StampBitmap& stamp(int i) const { return *ws.doc.StampBitmaps[i]; }
    const Bitmap24& preview(int i) const { return *ws.doc.PreviewImages[i]; }
};

/// A straightforward rendering of the extraction rules: the whole box copied, every position
/// and weight in extended precision, indices clamped to the box. The engine's windowed,
/// table-driven version must match it bit for bit.
Bitmap24 Reference(const Bitmap24& page, StampCorners k, int aw, int ah, bool fh, bool fv,
                   Rotations rot, AntiAlias aa, bool thumb) {
    // A half or quarter turn becomes flips plus an optional exchange of axes. rot180 toggles both
    // flips, rotRight exchanges and toggles fv, and rotLeft exchanges and toggles fh.
    bool exchange = false;
    if (rot == Rotations::rot180) {
        fh = !fh;
        fv = !fv;
    } else if (rot == Rotations::rotRight) {
        exchange = true;
        fv = !fv;
    } else if (rot == Rotations::rotLeft) {
        exchange = true;
        fh = !fh;
    }
    // The bounding box of the rounded corners spans from the leftmost of corners 0 and 2 and the
    // topmost of 0 and 1 to the far edges given by corners 1, 3 and 2, 3.
    const int left = std::min(k.X0, k.X2), top = std::min(k.Y0, k.Y1);
    const int bw = std::max(k.X1, k.X3) - left, bh = std::max(k.Y2, k.Y3) - top;
    // The box is white wherever it lies off the page; only the overlap is copied.
    std::vector<RGB32> box(static_cast<std::size_t>(bw) * bh, RGB32{255, 255, 255});
    for (int s = 0; s < bh; ++s)
        for (int q = 0; q < bw; ++q)
            if (top + s >= 0 && top + s < page.height() && left + q >= 0 && left + q < page.width())
                box[static_cast<std::size_t>(s) * bw + q] = page.pixel(left + q, top + s);
    // Corner positions relative to the box.
    const int x0 = k.X0 - left, x1 = k.X1 - left, x2 = k.X2 - left;
    const int y0 = k.Y0 - top, y2 = k.Y2 - top, y3 = k.Y3 - top;
    int w = aw, h = ah;
    // For a preview the output size is the preview size of the split, not its full size.
    if (thumb) {
        const PreviewDims p = PreviewSize(w, h);
        w = p.width;
        h = p.height;
    }
    // Per-output-pixel steps: A and C across a row, B and D down a column. They are stored as
    // double and widened again below, so the positions carry the steps' rounding.
    const double A = static_cast<long double>(x1 - x0) / w;
    const double B = static_cast<long double>(x2 - x0) / h;
    const double C = static_cast<long double>(y3 - y2) / w;
    const double D = static_cast<long double>(y2 - y0) / h;
    // Width and height are swapped only after the steps are fixed, so the steps still follow the
    // unturned split.
    if (exchange)
        std::swap(w, h);
    Bitmap24 out(w, h);
    auto px = [&](long c, long r) { return box[static_cast<std::size_t>(r) * bw + c]; };
    for (int s = 0; s < h; ++s) {
        for (int q = 0; q < w; ++q) {
            long double FX, FY;
            // Unturned, the position is x0, y0 plus q steps along the top edge and s steps down
            // the left edge. Exchanged, q and s swap roles and B and C are subtracted.
            if (!exchange) {
                FX = q * static_cast<long double>(A) + s * static_cast<long double>(B) + x0;
                FY = s * static_cast<long double>(D) + q * static_cast<long double>(C) + y0;
            } else {
                FY = q * static_cast<long double>(A) - s * static_cast<long double>(B) + y0;
                FX = s * static_cast<long double>(D) - q * static_cast<long double>(C) + x0;
            }
            RGB32 v{};
            // Nearest: the rounded position clamped into the box.
            if (aa == AntiAlias::aaNone) {
                const long c = std::clamp<long>(std::lrint(FX), 0, bw - 1);
                const long r = std::clamp<long>(std::lrint(FY), 0, bh - 1);
                v = px(c, r);
            } else {
                const double fx = static_cast<double>(FX), fy = static_cast<double>(FY);
                // The other modes take a 2 by 2 block whose top-left is the rounded position,
                // clamped to leave room for a second column and row. In a box one pixel wide or
                // high the pair collapses onto one pixel.
                const long c = std::clamp<long>(std::lrint(fx), 0, std::max(bw - 2, 0));
                const long r = std::clamp<long>(std::lrint(fy), 0, std::max(bh - 2, 0));
                const long c1 = bw >= 2 ? c + 1 : c, r1 = bh >= 2 ? r + 1 : r;
                const RGB32 p[4] = {px(c, r), px(c1, r), px(c, r1), px(c1, r1)};
                // Weights come from the fraction of position plus 0.5: ux weights the first
                // column, uy the first row. Example: fx = 10.2 gives c = 10, vx = 10.7, ux = 0.3,
                // so column 10 gets weight 0.3 and column 11 gets 0.7.
                const long double vx = static_cast<long double>(fx) + 0.5L;
                const long double vy = static_cast<long double>(fy) + 0.5L;
                const long double ux = 1 - (vx - std::trunc(vx)), uy = 1 - (vy - std::trunc(vy));
                auto chan = [&](std::uint8_t RGB32::*m) {
                    long double t;
                    // aaBilinear here is the plain mean of the four pixels, and aaResample the
                    // weighted sum.
                    if (aa == AntiAlias::aaBilinear)
                        t = 0.25L * (p[0].*m + p[1].*m + p[2].*m + p[3].*m);
                    else
                        t = ux * uy * (p[0].*m) + (1 - ux) * uy * (p[1].*m) +
                            ux * (1 - uy) * (p[2].*m) + (1 - ux) * (1 - uy) * (p[3].*m);
                    // Rounded to nearest and clamped to 0..255.
                    return static_cast<std::uint8_t>(std::clamp(std::nearbyint(t), 0.0L, 255.0L));
                };
                v = {chan(&RGB32::B), chan(&RGB32::G), chan(&RGB32::R)};
            }
            // Flips are applied when writing: fv reverses columns, fh reverses rows.
            out.setPixel(fv ? w - 1 - q : q, fh ? h - 1 - s : s, v);
        }
    }
    return out;
}

// The split's corners rounded to whole pixels, the form Reference takes.
StampCorners CornersOf(const StampFrame& f) {
    auto r = [](long double v) { return static_cast<int>(std::nearbyint(v)); };
    return {r(f.rotpts[0].X), r(f.rotpts[0].Y), r(f.rotpts[1].X), r(f.rotpts[1].Y),
            r(f.rotpts[2].X), r(f.rotpts[2].Y), r(f.rotpts[3].X), r(f.rotpts[3].Y)};
}

TEST(PreviewSize, Rule) {
    struct Case {
        int w, h, pw, ph;
    };
    // The cases follow one rule: height 250 with the width scaled, unless that width passes 700,
    // then width 700 with the height scaled. 400x500 gives 200x250. 250x200 gives 312.5, stored as
    // 312. 1000x200 would be 1250 wide, so it becomes 700x140. 1x1000 gives width 0.25, stored as
    // 0.
    for (const Case c : {Case{1000, 200, 700, 140}, Case{400, 500, 200, 250},
                         Case{250, 200, 312, 250}, Case{700, 250, 700, 250},
                         Case{1, 1000, 0, 250}, Case{60000, 1, 700, 0}}) {
        const PreviewDims d = PreviewSize(c.w, c.h);
        EXPECT_EQ(d.width, c.pw) << c.w << "x" << c.h;
        EXPECT_EQ(d.height, c.ph) << c.w << "x" << c.h;
    }
}

TEST(AreaAverageScale, CopiesAndAverages) {
    const Bitmap24 noise = NoisePage(37, 23);
    // Same size returns an equal copy; a zero dimension or an empty source gives an empty bitmap.
    EXPECT_EQ(AreaAverageScale(noise, 37, 23), noise);
    EXPECT_TRUE(AreaAverageScale(noise, 0, 5).isEmpty());
    EXPECT_TRUE(AreaAverageScale(Bitmap24(), 5, 5).isEmpty());

    // Halving: each output pixel the mean of its 2x2 block.
    Bitmap24 src(4, 2);
    const std::uint8_t vals[] = {0, 10, 100, 200, 20, 30, 50, 51};
    for (int i = 0; i < 8; ++i)
        src.setPixel(i % 4, i / 4, {vals[i], vals[i], vals[i]});
    const Bitmap24 half = AreaAverageScale(src, 2, 1);
    EXPECT_EQ(half.pixel(0, 0).G, 15);    // (0 + 10 + 20 + 30) / 4
    EXPECT_EQ(half.pixel(1, 0).G, 100);   // (100 + 200 + 50 + 51) / 4 = 100.25

    // A third: fractional coverage of the middle pixel.
    Bitmap24 row(3, 1);
    row.setPixel(0, 0, {0, 0, 0});
    row.setPixel(1, 0, {90, 90, 90});
    row.setPixel(2, 0, {180, 180, 180});
    const Bitmap24 two = AreaAverageScale(row, 2, 1);
    EXPECT_EQ(two.pixel(0, 0).R, 30);    // (1 * 0 + 0.5 * 90) / 1.5
    EXPECT_EQ(two.pixel(1, 0).R, 150);   // (0.5 * 90 + 1 * 180) / 1.5
}

TEST_F(SplitterFixture, PreviewSizesAndQuarterTurns) {
    page(NoisePage(1100, 600));
    struct Case {
        int w, h;
        Rotations rot;
        int sw, sh, pw, ph;
    };
    // Cropped at preview size, the stamp is the preview of the unturned split, turned afterwards.
    // 400x500 gives 200x250, which turns to 250x200, while the preview of the turned 500x400
    // output is 312x250. OutWidth and OutHeight keep the unturned split size.
    const Case cases[] = {
        {1000, 200, Rotations::rotNone, 700, 140, 700, 140},
        {400, 500, Rotations::rotNone, 200, 250, 200, 250},
        {400, 500, Rotations::rotRight, 250, 200, 312, 250},
        {400, 500, Rotations::rotLeft, 250, 200, 312, 250},
        {400, 500, Rotations::rot180, 200, 250, 200, 250},
    };
    for (const Case& c : cases) {
        ws.doc.Splits = {MakeFrame(550, 300, c.w, c.h)};
        ws.doc.Splits[0].rotate = c.rot;
        ASSERT_TRUE(Split(ws, host, 0, AntiAlias::aaNone, true));
        EXPECT_EQ(stamp(0).width(), c.sw);
        EXPECT_EQ(stamp(0).height(), c.sh);
        EXPECT_EQ(stamp(0).OutWidth, c.w);
        EXPECT_EQ(stamp(0).OutHeight, c.h);
        EXPECT_EQ(preview(0).width(), c.pw);
        EXPECT_EQ(preview(0).height(), c.ph);
        EXPECT_TRUE(ws.doc.Splits[0].changed);
    }
    // Full size: the stamp at the split's size, the preview reduced from it.
    ws.doc.Splits = {MakeFrame(550, 300, 400, 500)};
    ws.doc.Splits[0].rotate = Rotations::rotRight;
    ASSERT_TRUE(Split(ws, host, 0, AntiAlias::aaResample, false));
    // At full size the turned stamp is 500x400, and the preview is reduced from it to 312x250.
    EXPECT_EQ(stamp(0).width(), 500);
    EXPECT_EQ(stamp(0).height(), 400);
    EXPECT_EQ(preview(0).width(), 312);
    EXPECT_EQ(preview(0).height(), 250);
}

TEST_F(SplitterFixture, AxisAlignedNearestReproducesThePage) {
    page(NoisePage(300, 200));
    ws.doc.Splits = {MakeFrame(100.5L, 80, 121, 60)};   // box [40, 161) x [50, 110)
    ASSERT_TRUE(Split(ws, host, 0, AntiAlias::aaNone, false));
    const auto& s = stamp(0);
    ASSERT_EQ(s.width(), 121);
    ASSERT_EQ(s.height(), 60);
    // Whole-pixel corners with nearest sampling copy the page byte for byte.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 121; ++x)
            ASSERT_EQ(std::memcmp(&s.row(y)[x], &ws.doc.PageBitmap.row(50 + y)[40 + x], 3), 0)
                << x << "," << y;
    EXPECT_EQ(preview(0).width(), 504);   // Round(121 * 250 / 60)
}

TEST_F(SplitterFixture, QuarterTurnsAndFlipsMatchTheirMeaning) {
    page(NoisePage(200, 200));
    // Each call replaces the split and extracts again; the returned copy outlives the next
    // extraction.
    auto extract = [&](Rotations rot, bool fh, bool fv) {
        ws.doc.Splits = {MakeFrame(100, 100, 40, 30)};
        ws.doc.Splits[0].rotate = rot;
        ws.doc.Splits[0].fliphorz = fh;
        ws.doc.Splits[0].flipvert = fv;
        EXPECT_TRUE(Split(ws, host, 0, AntiAlias::aaNone, false));
        return Bitmap24(stamp(0));
    };
    const Bitmap24 plain = extract(Rotations::rotNone, false, false);
    // rot180 toggles both flips, so adding one flip cancels it in that direction.
    EXPECT_EQ(extract(Rotations::rot180, true, false), extract(Rotations::rotNone, false, true));
    EXPECT_EQ(extract(Rotations::rot180, false, true), extract(Rotations::rotNone, true, false));

    const Bitmap24 right = extract(Rotations::rotRight, false, false);
    const Bitmap24 leftTurn = extract(Rotations::rotLeft, false, false);
    // In this code flipvert reverses columns and fliphorz reverses rows, as the mirrored and
    // upside checks show.
    const Bitmap24 mirrored = extract(Rotations::rotNone, false, true);
    const Bitmap24 upside = extract(Rotations::rotNone, true, false);
    // Turned by a quarter, a 40x30 stamp is 30x40.
    ASSERT_EQ(right.width(), 30);
    ASSERT_EQ(right.height(), 40);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const RGB32 p = plain.pixel(x, y);
            // Clockwise: the bottom-left corner comes to the top-left.
            EXPECT_EQ(std::memcmp(&p, &right.row(x)[29 - y], 3), 0);
            EXPECT_EQ(std::memcmp(&p, &leftTurn.row(39 - x)[y], 3), 0);
            EXPECT_EQ(std::memcmp(&p, &mirrored.row(y)[39 - x], 3), 0);
            EXPECT_EQ(std::memcmp(&p, &upside.row(29 - y)[x], 3), 0);
        }
    }
}

TEST_F(SplitterFixture, OutsideThePageIsWhite) {
    page(NoisePage(100, 100));
    ws.doc.Splits = {MakeFrame(0, 95, 40, 30)};   // box [-20, 20) x [80, 110)
    ASSERT_TRUE(Split(ws, host, 0, AntiAlias::aaNone, false));
    const auto& s = stamp(0);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            // Only columns from 20 on (page x 0) and rows before 20 (up to page y 99) lie on the
            // page.
            const bool onPage = x >= 20 && y < 20;
            const RGB32 p = s.pixel(x, y);
            if (onPage)
                EXPECT_EQ(std::memcmp(&p, &ws.doc.PageBitmap.row(80 + y)[x - 20], 3), 0);
            else
                EXPECT_TRUE(p.B == 255 && p.G == 255 && p.R == 255) << x << "," << y;
        }
    }
    // Wholly off the page, and with no page at all.
    ws.doc.Splits = {MakeFrame(5000, -3000, 40, 30, 10)};
    // An angle of 10 with resampling still gives an all-white 40x30 stamp.
    ASSERT_TRUE(Split(ws, host, 0, AntiAlias::aaResample, false));
    EXPECT_EQ(stamp(0), Bitmap24(40, 30, {255, 255, 255}));
    // An empty page bitmap also yields white.
    page(Bitmap24());
    ASSERT_TRUE(Split(ws, host, 0, AntiAlias::aaNone, true));
    EXPECT_EQ(stamp(0).pixel(3, 3).G, 255);
}

TEST_F(SplitterFixture, ZeroOrNegativeSizeKeepsTheOldStamp) {
    page(NoisePage(100, 100));
    ws.doc.Splits = {MakeFrame(50, 50, 40, 30)};
    ASSERT_TRUE(Split(ws, host, 0, AntiAlias::aaNone, true));
    // The stamp image's address, kept to show that a refused Split leaves the old image in place.
    const core::StampBitmap* before = ws.doc.StampBitmaps[0].get();
    ws.doc.Splits[0].changed = false;
    // 0.4 rounds to width 0 and -12 is negative. Both are refused without marking the split
    // changed.
    for (long double w : {0.4L, -12.0L}) {
        ws.doc.Splits[0].width = w;
        detect::UpdateCorners(ws.doc.Splits[0]);
        EXPECT_FALSE(Split(ws, host, 0, AntiAlias::aaNone, true));
        EXPECT_EQ(ws.doc.StampBitmaps[0].get(), before);
        EXPECT_FALSE(ws.doc.Splits[0].changed);
    }
    // A preview rounding to zero width stops as well.
    ws.doc.Splits[0].width = 1;
    ws.doc.Splits[0].height = 1000;
    detect::UpdateCorners(ws.doc.Splits[0]);
    // 1x1000 gives a preview 0.25 pixels wide, which rounds to 0.
    EXPECT_FALSE(Split(ws, host, 0, AntiAlias::aaNone, true));
    EXPECT_TRUE(Split(ws, host, 0, AntiAlias::aaResample, false));   // 1 x 1000 full size
    EXPECT_EQ(stamp(0).width(), 1);
    EXPECT_FALSE(Split(ws, host, 1, AntiAlias::aaNone, true));      // no such split
    // None of these refusals sends a message.
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(SplitterFixture, ResampleFollowsASmoothGradient) {
    // Channel values are linear in x and y, so the interpolated value at (FX + 0.5, FY + 0.5)
    // is known in closed form.
    Bitmap24 grad(800, 800);
    // Linear in x and y, so any weighted mean of neighbours equals f at the weighted position,
    // apart from the rounding of the stored values.
    auto f = [](double x, double y) { return x / 8 + y / 16; };
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 800; ++x) {
            const auto v = static_cast<std::uint8_t>(std::nearbyint(f(x, y)));
            grad.setPixel(x, y, {v, v, v});
        }
    page(std::move(grad));
    // Rotated 7 degrees, so the walk steps are fractional in both directions.
    ws.doc.Splits = {MakeFrame(400, 400, 300, 200, 7)};
    const StampFrame& fr = ws.doc.Splits[0];
    ASSERT_TRUE(Split(ws, host, 0, AntiAlias::aaResample, false));
    const StampCorners k = CornersOf(fr);
    const int left = std::min(k.X0, k.X2), top = std::min(k.Y0, k.Y1);
    const double A = double(k.X1 - k.X0) / 300, B = double(k.X2 - k.X0) / 200;
    const double C = double(k.Y3 - k.Y2) / 300, D = double(k.Y2 - k.Y0) / 200;
    int worst = 0;
    for (int s = 0; s < 200; ++s)
        for (int q = 0; q < 300; ++q) {
            // The expected value is f at the walk position shifted by half a pixel on both axes.
            const double fx = q * A + s * B + k.X0 + 0.5, fy = s * D + q * C + k.Y0 + 0.5;
            (void)left;
            (void)top;
            const double expected = f(fx, fy);
            worst = std::max(worst, int(std::ceil(std::fabs(stamp(0).pixel(q, s).G - expected))));
        }
    // Every stamp value lies within one step of the exact value.
    EXPECT_LE(worst, 1);
}

TEST_F(SplitterFixture, MatchesTheStraightforwardRenderingBitForBit) {
    page(NoisePage(320, 240, 11));
    std::mt19937 rng(3);
    // Positions reach beyond all four page edges, sizes run from 1 to 90, and angles reach 30
    // degrees either way.
    std::uniform_real_distribution<double> pos(-40, 360), size(1, 90), angle(-30, 30);
    const Rotations rots[] = {Rotations::rotNone, Rotations::rotRight, Rotations::rotLeft,
                               Rotations::rot180};
    const AntiAlias modes[] = {AntiAlias::aaNone, AntiAlias::aaBilinear,
                                  AntiAlias::aaResample};
    int compared = 0;
    // Rotation cycles with period 4 and mode with period 3. Thumbnails come every fifth trial,
    // zero angle every third, and flips from bits 2 and 3 of the trial number.
    for (int trial = 0; trial < 120; ++trial) {
        StampFrame fr = MakeFrame(pos(rng), pos(rng) * 0.7, size(rng), size(rng),
                              trial % 3 == 0 ? 0 : angle(rng));
        fr.rotate = rots[trial % 4];
        fr.fliphorz = trial & 4;
        fr.flipvert = trial & 8;
        ws.doc.Splits = {fr};
        const AntiAlias mode = modes[trial % 3];
        const bool thumb = trial % 5 == 0;
        // A refused split, such as a preview that rounds to nothing, is skipped; more than 90 of
        // the 120 must still be compared.
        if (!Split(ws, host, 0, mode, thumb))
            continue;
        // Reference takes the rounded size, the stamp's full size.
        const int aw = int(std::nearbyint(fr.width)), ah = int(std::nearbyint(fr.height));
        const Bitmap24 ref = Reference(ws.doc.PageBitmap, CornersOf(fr), aw, ah, fr.fliphorz,
                                       fr.flipvert, fr.rotate, mode, thumb);
        ASSERT_EQ(Bitmap24(stamp(0)), ref) << "trial " << trial;
        ++compared;
    }
    EXPECT_GT(compared, 90);
}

TEST_F(SplitterFixture, WholePixelSplitsMatchTheStraightforwardRendering) {
    // Upright splits with whole-pixel corners and a size equal to their corner distances
    // step through the page one pixel at a time, the usual case after detection. Many cross
    // the page border on one or more sides; some are a single pixel wide or high, some wider
    // than the page.
    page(NoisePage(320, 240, 5));
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> px(-50, 330), py(-50, 250), size(1, 50);
    struct Box {
        int x, y, w, h;
        bool thumb;
    };
    // Modes cycle resample, nearest, mean: the single rows and columns come in all three.
    std::vector<Box> splits = {
        {5, 5, 60, 1, false},      {0, 0, 1, 1, false},      {5, 5, 60, 1, false},
        {5, 5, 1, 60, false},      {319, 10, 2, 30, false},  {5, 5, 1, 60, false},
        {319, 239, 1, 1, false},   {-1, 50, 1, 40, false},   {50, -1, 40, 1, false},
        {10, 239, 30, 2, false},   {319, 239, 1, 1, false},  {319, 10, 2, 30, false},
    };
    // 88 random boxes after the 12 hand-picked edge cases, 100 in all.
    for (int i = 0; i < 88; ++i)
        splits.push_back({px(rng), py(rng), size(rng), size(rng), false});

    const Rotations rots[] = {Rotations::rotNone, Rotations::rotRight, Rotations::rotLeft,
                               Rotations::rot180};
    const AntiAlias modes[] = {AntiAlias::aaResample, AntiAlias::aaNone,
                                  AntiAlias::aaBilinear};
    for (std::size_t i = 0; i < splits.size(); ++i) {
        const Box& k = splits[i];
        // Centred in the box, so with whole sizes the corners land exactly on the box edges, as
        // the next check asserts.
        StampFrame fr = MakeFrame(k.x + k.w / 2.0L, k.y + k.h / 2.0L, k.w, k.h);
        fr.rotate = rots[i % 4];
        // Rotation comes from the index's two lowest bits, flips from bits 2 and 3.
        fr.fliphorz = (i / 4) & 1;
        fr.flipvert = (i / 8) & 1;
        const StampCorners c = CornersOf(fr);
        ASSERT_TRUE(c.X0 == k.x && c.X1 == k.x + k.w && c.X2 == k.x && c.X3 == k.x + k.w &&
                    c.Y0 == k.y && c.Y1 == k.y && c.Y2 == k.y + k.h && c.Y3 == k.y + k.h)
            << "split " << i;
        ws.doc.Splits = {fr};
        // Mode, turn and flips cycle with different periods, so every combination occurs.
        const AntiAlias mode = modes[i % 3];
        ASSERT_TRUE(Split(ws, host, 0, mode, k.thumb)) << "split " << i;
        const Bitmap24 ref = Reference(ws.doc.PageBitmap, c, k.w, k.h, fr.fliphorz,
                                       fr.flipvert, fr.rotate, mode, k.thumb);
        ASSERT_EQ(Bitmap24(stamp(0)), ref) << "split " << i << " mode " << static_cast<int>(mode);
    }

    // Boxes of several tiles ending at the page's far corner and reaching over its near
    // one, and a preview that needs no scaling.
    const Box large[] = {{170, 100, 150, 140, false}, {-7, -5, 140, 130, false},
                         {-100, 20, 250, 250, true}};
    for (std::size_t i = 0; i < std::size(large); ++i) {
        const Box& k = large[i];
        StampFrame fr = MakeFrame(k.x + k.w / 2.0L, k.y + k.h / 2.0L, k.w, k.h);
        // rots[i + 1] turns the three large boxes right, left and 180.
        fr.rotate = rots[i + 1];
        fr.flipvert = true;
        ws.doc.Splits = {fr};
        // The third box is 250 square, so its preview size equals its full size and it is sampled
        // nearest.
        const AntiAlias mode = k.thumb ? AntiAlias::aaNone : AntiAlias::aaResample;
        ASSERT_TRUE(Split(ws, host, 0, mode, k.thumb));
        EXPECT_EQ(Bitmap24(stamp(0)), Reference(ws.doc.PageBitmap, CornersOf(fr), k.w, k.h,
                                                false, true, fr.rotate, mode, k.thumb))
            << "large box " << i;
    }
}

// An upright split whose rounded corners lie a pixel more or less apart than its rounded size
// (a detected split grown by a fractional margin) is neither a whole-pixel walk nor a turned
// one; its own walk must give the general walk's bytes for any steps, crossed corners,
// windows cut by the page edge, quarter turns, flips and sampling.
TEST(UprightWalk, GivesTheGeneralWalksBytes) {
    using namespace sampling;
    const Bitmap24 page = NoisePage(120, 90, 23);
    struct Case {
        double A, D;
        int x0, y0, w, h;
    };
    // Steps just off 1, fractional, negative and large, and a 1x1 output, with origins inside and
    // outside the box.
    std::vector<Case> cases = {
        {405.0 / 406, 1, 3, 4, 60, 50},     {406.0 / 405, 513.0 / 514, 0, 0, 70, 80},
        {0.37, 2.5, -10, 5, 40, 30},        {-1.25, 1, 60, 2, 30, 20},
        {1, -0.75, 5, 60, 20, 40},          {3.1, 0.2, -30, -30, 50, 50},
        {1.0 / 3, 1.0 / 3, 100, 80, 90, 90}, {1, 1.5, 0, 0, 1, 1},
    };
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> step(-3, 3);
    std::uniform_int_distribution<int> origin(-40, 140), size(1, 70);
    for (int i = 0; i < 200; ++i)
        cases.push_back({step(rng), step(rng), origin(rng), origin(rng), size(rng), size(rng)});

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // The box the corners span; the positions start at x0, y0 inside it.
        const i64 left = -8, top = -6, bw = 140, bh = 110;
        Scratch scratch;
        Source src;
        // Source and scratch are prepared once per case and reused by both walks in all three
        // modes.
        PrepareSource(page, left, top, ReachableWindow(left, bw, page.width()),
                      ReachableWindow(top, bh, page.height()), scratch, src);
        // Odd cases exchange the axes, swapping output width and height.
        const bool exchange = i % 2 == 1;
        const int w = exchange ? c.h : c.w, h = exchange ? c.w : c.h;
        // Scratch is fitted to the output width before either walk runs.
        Fit(scratch.tx, static_cast<std::size_t>(w));
        Fit(scratch.ty, static_cast<std::size_t>(w));
        for (const AntiAlias mode :
             {AntiAlias::aaNone, AntiAlias::aaBilinear, AntiAlias::aaResample}) {
            const bool flipH = (i / 2) % 2 == 1, flipV = (i / 4) % 2 == 1;
            core::StampBitmap general(w, h), upright(w, h);
            // The general walk gets zero cross steps, the upright case, and both walks must yield
            // identical bytes.
            FillWalk(general, src, scratch, c.A, 0.0, 0.0, c.D, c.x0, c.y0, exchange, flipH,
                     flipV, mode);
            FillUprightSteps(upright, src, scratch, c.A, c.D, c.x0, c.y0, exchange, flipH, flipV,
                             mode);
            ASSERT_EQ(Bitmap24(upright), Bitmap24(general))
                << "case " << i << ", mode " << static_cast<int>(mode);
        }
    }
}

// Every stamp of the sample pages as saving cuts it (detected by the standard detector, most
// of them upright with fractional sizes) equals the general walk's rendering of its split.
TEST(UprightWalk, TheSamplePagesStampsAreTheGeneralWalks) {
    using namespace sampling;
    for (int sample : {1, 2}) {
        core::Workspace ws;
        core::DecodedPage decoded =
            core::DecodePageFile(tilvane::testing::SamplePage(sample), core::PageLoader::LoadJPG);
        ASSERT_EQ(decoded.status, core::DecodeStatus::Ok);
        ws.doc.PageBitmap = std::move(decoded.bitmap);
        ws.doc.PageDPI = 300;
        ws.doc.PageName = QStringLiteral("/albums/page.jpg");
        ws.settings.OutputFolder = QStringLiteral("/nonexistent-output/");
        detect::DetectionState state;
        Host host;
        // Standard detection without previews; each split is then cut at full size with
        // resampling.
        ProcessPage(ws, state, host, Previews::Skip);
        ASSERT_GE(ws.doc.Splits.size(), 12u);
        int upright = 0;
        for (int i = 0; i < static_cast<int>(ws.doc.Splits.size()); ++i) {
            ASSERT_TRUE(Split(ws, host, i, AntiAlias::aaResample, false));
            const StampFrame& f = ws.doc.Splits[static_cast<std::size_t>(i)];
            const StampCorners c = CornersOf(f);
            const int w = static_cast<int>(std::nearbyint(f.width));
            const int h = static_cast<int>(std::nearbyint(f.height));
            // An upright split has equal top y values and equal left x values. One whose corner
            // distance differs from its rounded width does not take the whole-pixel path. Each
            // page must contain at least one, so that walk is covered.
            if (c.X1 - c.X0 != w && c.Y0 == c.Y1 && c.X0 == c.X2)
                ++upright; // took the upright walk, not the whole-pixel one
            EXPECT_EQ(Bitmap24(*ws.doc.StampBitmaps[static_cast<std::size_t>(i)]),
                      Reference(ws.doc.PageBitmap, c, w, h, false, false, Rotations::rotNone,
                                AntiAlias::aaResample, false))
                << "sample " << sample << ", stamp " << i;
        }
        EXPECT_GT(upright, 0) << "sample " << sample;
    }
}

TEST_F(SplitterFixture, DrawSplitsReportsProgressAndCropsEverySplit) {
    page(NoisePage(900, 300));
    // With no splits DrawSplits returns false and reports no progress.
    EXPECT_FALSE(DrawSplits(ws, host, false, -1));   // empty list: nothing at all
    EXPECT_TRUE(host.progress.isEmpty());

    for (int i = 0; i < 8; ++i)
        ws.doc.Splits.push_back(MakeFrame(50 + 100 * i, 150, 80, 120));
    ws.doc.StampBitmaps.resize(20);   // stale entries are dropped first
    EXPECT_TRUE(DrawSplits(ws, host, false, -1));
    // One progress line per crop, the percentage rising to 100 with the last.
    EXPECT_EQ(host.progress,
              (QStringList{"78 Cropping stamp #1", "81 Cropping stamp #2", "84 Cropping stamp #3",
                           "87 Cropping stamp #4", "91 Cropping stamp #5", "94 Cropping stamp #6",
                           "97 Cropping stamp #7", "100 Cropping stamp #8"}));
    ASSERT_EQ(ws.doc.StampBitmaps.size(), 8u);
    ASSERT_EQ(ws.doc.PreviewImages.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        // 80x120 splits cropped at preview size are 250 high.
        EXPECT_EQ(stamp(i).height(), 250);
        EXPECT_TRUE(ws.doc.Splits[i].changed);
        EXPECT_EQ(ws.doc.Splits[i].nameinfo, core::FileNameResult::fnInvalid);   // no names yet
    }
    // One timing line per crop.
    ASSERT_EQ(host.debugLines.size(), 8);
    EXPECT_TRUE(host.debugLines[0].startsWith(QStringLiteral("split time: ")));
    EXPECT_TRUE(host.debugLines[0].endsWith(QStringLiteral("ms")));

    host.progress.clear();
    ws.doc.Splits[2].width = 160;
    detect::UpdateCorners(ws.doc.Splits[2]);
    // Index 2 crops only that split again, with a single generic progress line. 160 × 250 / 120 =
    // 333.3 gives width 333.
    EXPECT_TRUE(DrawSplits(ws, host, false, 2));
    EXPECT_EQ(host.progress, QStringList{"0 Processing..."});
    EXPECT_EQ(stamp(2).width(), 333);
    EXPECT_TRUE(DrawSplits(ws, host, false, 42));    // no such split: only the progress text
    // The flag set with no index adds no progress line, so the count stays at the two from the
    // single-split calls.
    EXPECT_TRUE(DrawSplits(ws, host, true, -1));
    EXPECT_EQ(host.progress.size(), 2);
}

} // namespace
} // namespace tilvane::output
