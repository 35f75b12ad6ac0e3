// The standard detector's maps built while the page is decoded: the same maps, masks and
// lists as building them after the decode on one thread, for the sample scans and a
// generated page; the plain path for decoders that cannot give their rows in order; and a
// decode that fails half way ends with the decoder's error, without hanging.

#include "core/DecodePage.h"
#include "detect/BuildMaps.h"
#include "detect/MapsDuringDecode.h"
#include "tests/support/JpegBytes.h"
#include "tests/support/MapThreads.h"
#include "tests/support/SamplePages.h"
#include "tests/support/pagegen/AlbumPageGenerator.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

using namespace tilvane::core;
using namespace tilvane::detect;

namespace {

// A file that cannot be opened is recorded as a test failure and yields empty bytes.
QByteArray readAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Fixed size, resolution, stamp count and seed, so every run encodes the same page.
Bitmap24 albumPage() {
    tilvane::pagegen::AlbumPageOptions o;
    o.width = 1240;
    o.height = 1754;
    o.dpi = 150;
    o.stampCount = 8;
    o.seed = 7;
    return tilvane::pagegen::GenerateAlbumPage(o).bitmap;
}

// Bitmap rows go to the encoder as three bytes per pixel in blue, green, red order; progressive
// JPEG is one of the cases whose rows the decoder does not give in order.
QByteArray jpegOf(const Bitmap24& page, bool progressive) {
    tilvane::testing::JpegOptions options;
    options.progressive = progressive;
    return tilvane::testing::EncodeJpegRows(
        page.width(), page.height(), JCS_EXT_BGR, 3,
        [&](int y) { return reinterpret_cast<const unsigned char*>(page.row(y)); }, options);
}

// libpng write callback: appends each chunk of output to the QByteArray that pngOf sets as the io
// pointer.
void pngAppend(png_structp png, png_bytep data, png_size_t count) {
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
}

// Writes the page as 8-bit RGB; Adam7 interlacing gives the case where the decoder cannot deliver
// rows top to bottom.
QByteArray pngOf(const Bitmap24& page, bool interlaced) {
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, pngAppend, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(page.width()),
                 static_cast<png_uint_32>(page.height()), 8, PNG_COLOR_TYPE_RGB,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The fastest compression is enough, because the test needs the pixels, not a small file.
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    // Makes libpng take the rows as blue, green, red, the same byte order that jpegOf hands to the
    // JPEG encoder.
    png_set_bgr(png);
    std::vector<png_bytep> rows;
    for (int y = 0; y < page.height(); ++y)
        rows.push_back(const_cast<png_bytep>(page.bits() + page.rowBytes() * std::size_t(y)));
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

DecodedPage decode(const QByteArray& bytes, PageLoader loader, MapsWhileDecoding maps) {
    MemorySource in(bytes);
    // The bytes are read from memory through MemorySource; maps says whether maps may be built
    // alongside the decode.
    return DecodePageSource(in, loader, {}, 0, maps);
}

/// Every map, mask, histogram and list BuildMaps fills.
void expectSameMaps(const VisualMaps& a, const VisualMaps& b, const std::string& what) {
    // Pointers to members let one loop compare every byte map and mask; the entropy maps have
    // their own list below.
    const ByteMap VisualMaps::*bytes[] = {
        &VisualMaps::map_brightness,   &VisualMaps::map_color,        &VisualMaps::map_saturation,
        &VisualMaps::mask_background,  &VisualMaps::mask_background2, &VisualMaps::mask_background3,
        &VisualMaps::mask_background4, &VisualMaps::mask_background5, &VisualMaps::mask_saturation,
        &VisualMaps::mask_color,       &VisualMaps::mask_super};
    for (const auto m : bytes)
        EXPECT_TRUE(a.*m == b.*m) << what;
    for (const auto m :
         {&VisualMaps::map_entropy, &VisualMaps::map_entropy_ext, &VisualMaps::map_entropy_denoise})
        EXPECT_TRUE(a.*m == b.*m) << what;
    EXPECT_EQ(a.background_hue, b.background_hue) << what;
    EXPECT_EQ(a.background_hue2, b.background_hue2) << what;
    EXPECT_EQ(a.background_sat, b.background_sat) << what;
    EXPECT_EQ(a.background_bri, b.background_bri) << what;
    EXPECT_EQ(a.background_bri2, b.background_bri2) << what;
    EXPECT_EQ(a.background_bri3, b.background_bri3) << what;
    for (const auto l :
         {&VisualMaps::chosen_hue, &VisualMaps::chosen_hue2, &VisualMaps::chosen_hue2_freq,
          &VisualMaps::chosen_sat, &VisualMaps::chosen_bri, &VisualMaps::chosen_bri2,
          &VisualMaps::chosen_bri3})
        EXPECT_EQ(a.*l, b.*l) << what;
}

/// The maps of the page in `bytes` decoded first and built on one thread, as before bands.
VisualMaps plainMaps(const QByteArray& bytes, PageLoader loader) {
    // With one map thread the decode must build nothing alongside, so this gives the reference
    // maps built after the decode.
    tilvane::testing::MapThreads one("1");
    const DecodedPage page = decode(bytes, loader, MapsWhileDecoding::Build);
    EXPECT_EQ(page.status, DecodeStatus::Ok);
    EXPECT_EQ(page.maps, nullptr); // one thread: nothing alongside the decode
    VisualMaps v;
    // An empty optional from BuildMaps is taken as success here.
    EXPECT_FALSE(BuildMaps(page.bitmap, v).has_value());
    return v;
}

struct PageFile {
    const char* name;
    QByteArray bytes;
    PageLoader loader;
    bool inOrder; ///< the decoder gives its rows top to bottom as it reads them
};

// For each page the reference comes from the one-thread path. Each decode with 2 and 3 threads
// must then give identical maps, whether they were built during the decode or, for progressive
// JPEG and interlaced PNG, after it.
TEST(MapsDuringDecode, SameMapsAsBuildingThemAfterTheDecode) {
    const Bitmap24 album = albumPage();
    const PageFile files[] = {
        {"stamps1.jpg", readAll(tilvane::testing::SamplePage(1)), PageLoader::LoadJPG, true},
        {"stamps2.jpg", readAll(tilvane::testing::SamplePage(2)), PageLoader::LoadJPG, true},
        {"generated page, baseline JPEG", jpegOf(album, false), PageLoader::LoadJPG, true},
        {"generated page, PNG", pngOf(album, false), PageLoader::LoadPNG, true},
        {"generated page, progressive JPEG", jpegOf(album, true), PageLoader::LoadJPG, false},
        {"generated page, interlaced PNG", pngOf(album, true), PageLoader::LoadPNG, false},
    };
    for (const PageFile& f : files) {
        SCOPED_TRACE(f.name);
        const VisualMaps expected = plainMaps(f.bytes, f.loader);
        for (const char* threads : {"2", "3"}) {
            tilvane::testing::MapThreads n(threads);
            DecodedPage page = decode(f.bytes, f.loader, MapsWhileDecoding::Build);
            ASSERT_EQ(page.status, DecodeStatus::Ok);
            // A decoder that cannot give its rows in order takes the plain path.
            ASSERT_EQ(page.maps != nullptr, f.inOrder) << threads << " threads";
            VisualMaps v;
            // Passing page.maps lets BuildMaps take the maps made during the decode; plainMaps
            // calls it without them and builds from the bitmap alone.
            EXPECT_FALSE(BuildMaps(page.bitmap, v, page.maps.get()).has_value());
            if (page.maps) {
                EXPECT_FALSE(page.maps->sweeping()) << "the maps of the decode were not taken";
            }
            expectSameMaps(v, expected, std::string(f.name) + " on " + threads + " threads");
        }
    }
}

TEST(MapsDuringDecode, DecodeFailingHalfWayEndsWithTheDecodersError) {
    tilvane::testing::MapThreads two("2");
    const Bitmap24 album = albumPage();
    const struct {
        const char* name;
        QByteArray bytes;
        PageLoader loader;
    } files[] = {{"baseline JPEG", jpegOf(album, false), PageLoader::LoadJPG},
                 {"PNG", pngOf(album, false), PageLoader::LoadPNG}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        // Cutting the file in half leaves the decoder short of data partway through the rows.
        const QByteArray half = f.bytes.left(f.bytes.size() / 2);
        const DecodedPage page = decode(half, f.loader, MapsWhileDecoding::Build);
        EXPECT_EQ(page.status, DecodeStatus::CannotDecode);
        EXPECT_EQ(page.failure, DecodeFailure::EndsEarly);
        EXPECT_EQ(page.reason, PlainDecodeReason(DecodeFailure::EndsEarly));
        EXPECT_TRUE(page.bitmap.isEmpty());
        EXPECT_EQ(page.maps, nullptr);
        // The same as without the maps alongside.
        const DecodedPage plain = decode(half, f.loader, MapsWhileDecoding::No);
        // detail must match the plain decode, so running the maps alongside changes no part of the
        // reported error.
        EXPECT_EQ(page.detail, plain.detail);
    }
}

TEST(MapsDuringDecode, StoppedWhileWaitingForRows) {
    // The sweep waits for rows that never come: a failed decode and the end of the object
    // both stop it, and nothing is taken from it.
    for (bool failed : {true, false}) {
        SCOPED_TRACE(failed ? "decode failed" : "dropped before the decode ended");
        // A flat page of one colour: its content does not matter, only that the rows stop after a
        // third.
        const Bitmap24 page(1200, 1700, RGB32{200, 220, 240});
        auto maps = std::make_unique<MapsDuringDecode>(2);
        maps->begin(page);
        ASSERT_TRUE(maps->sweeping());
        // Only the first third of the rows is reported, so the sweep is left waiting for more.
        maps->rowsDone(page.height() / 3);
        if (failed) {
            maps->end(false);
            EXPECT_FALSE(maps->sweeping());
            VisualMaps v;
            // v is sized to the page before take is asked for the maps.
            ASSERT_FALSE(SizeMaps(page.width(), page.height(), v).has_value());
            std::vector<std::uint32_t> joint;
            // After a failed end, take must refuse to hand over any maps.
            EXPECT_FALSE(maps->take(page, v, joint));
        }
        // In the case without end, the object is destroyed while the sweep still waits, and this
        // must return rather than hang.
        maps.reset();
    }
}

} // namespace
