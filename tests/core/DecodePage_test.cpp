// Every decoder on real files written here through the same libraries, and on broken ones.
#include "core/BmpCodec.h"
#include "core/DecodePage.h"
#include "core/JpegScans.h"
#include "tests/support/JpegBytes.h"
#include "tests/support/PixelPrinting.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

using namespace tilvane::core;
using tilvane::detect::Bitmap24;
using tilvane::detect::RGB32;

namespace {

std::string str(RGB32 p) {
    return "(R" + std::to_string(p.R) + " G" + std::to_string(p.G) + " B" + std::to_string(p.B) +
           ")";
}

int maxDifference(RGB32 a, RGB32 b) {
    return std::max({std::abs(a.R - b.R), std::abs(a.G - b.G), std::abs(a.B - b.B)});
}

constexpr RGB32 rgb(int r, int g, int b) {
    return {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g),
            static_cast<std::uint8_t>(r)};
}

/// Six flat 16 x 16 blocks, 48 x 32 pixels: JPEG keeps flat blocks almost exactly.
const RGB32 kBlocks[6] = {rgb(200, 30, 40),   rgb(20, 180, 60), rgb(30, 40, 220),
                          rgb(250, 250, 250), rgb(10, 10, 10),  rgb(128, 200, 90)};
RGB32 blockColour(int x, int y) {
    return kBlocks[(y / 16) * 3 + x / 16];
}

DecodedPage decode(const QByteArray& bytes, PageLoader loader) {
    return DecodePageBytes(bytes, loader);
}

void expectFailure(const QByteArray& bytes, PageLoader loader, const char* what) {
    const DecodedPage page = decode(bytes, loader);
    EXPECT_EQ(page.status, DecodeStatus::CannotDecode) << what;
    EXPECT_TRUE(page.bitmap.isEmpty()) << what;
    EXPECT_FALSE(page.reason.isEmpty()) << what;
}

void put16be(QByteArray& b, qsizetype at, unsigned v) {
    b[at] = static_cast<char>(v >> 8);
    b[at + 1] = static_cast<char>(v);
}
void put16le(QByteArray& b, qsizetype at, unsigned v) {
    b[at] = static_cast<char>(v);
    b[at + 1] = static_cast<char>(v >> 8);
}

// ---- JPEG fixtures --------------------------------------------------------------------

QByteArray writeJpeg(int w, int h, J_COLOR_SPACE space, int components,
                     const std::vector<unsigned char>& samples, bool progressive = false) {
    tilvane::testing::JpegOptions options;
    options.quality = 95;
    options.progressive = progressive;
    // Full-resolution chroma keeps the flat blocks' colours from bleeding into each other.
    options.fullChroma = true;
    return tilvane::testing::EncodeJpegRows(
        w, h, space, components,
        [&](int y) {
            return samples.data() +
                   static_cast<std::size_t>(y) * static_cast<std::size_t>(w * components);
        },
        options);
}

QByteArray blocksJpeg(bool progressive = false) {
    std::vector<unsigned char> rgbSamples;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            const RGB32 p = blockColour(x, y);
            rgbSamples.insert(rgbSamples.end(), {p.R, p.G, p.B});
        }
    return writeJpeg(48, 32, JCS_RGB, 3, rgbSamples, progressive);
}

/// The offset of the SOF0 segment's marker.
qsizetype sofOffset(const QByteArray& jpeg) {
    return jpeg.indexOf(QByteArray("\xFF\xC0", 2));
}

// ---- PNG fixtures ---------------------------------------------------------------------

struct PngFixture {
    int w = 0, h = 0, colorType = PNG_COLOR_TYPE_RGB, bitDepth = 8;
    std::vector<unsigned char> rows; // packed as in the file, rows back to back
    std::vector<png_color> palette;
    std::vector<unsigned char> trns;
    bool interlace = false;
};

void pngAppend(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<QByteArray*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
}

QByteArray writePng(const PngFixture& s) {
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, pngAppend, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(s.w), static_cast<png_uint_32>(s.h),
                 s.bitDepth, s.colorType, s.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty())
        png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
    if (!s.trns.empty())
        png_set_tRNS(png, info, s.trns.data(), static_cast<int>(s.trns.size()), nullptr);
    png_write_info(png, info);
    const std::size_t rowBytes = s.rows.size() / static_cast<std::size_t>(s.h);
    std::vector<png_bytep> pointers;
    for (int y = 0; y < s.h; ++y)
        pointers.push_back(const_cast<png_bytep>(s.rows.data()) + rowBytes * std::size_t(y));
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::uint32_t crc32Of(const char* data, qsizetype size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i) {
        crc ^= static_cast<unsigned char>(data[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

/// Changes the IHDR size of a PNG and fixes the chunk's CRC, so only the size is wrong.
QByteArray pngWithSize(QByteArray png, std::uint32_t w, std::uint32_t h) {
    const qsizetype ihdr = 12; // type field of the first chunk
    put16be(png, ihdr + 4, w >> 16);
    put16be(png, ihdr + 6, w & 0xFFFF);
    put16be(png, ihdr + 8, h >> 16);
    put16be(png, ihdr + 10, h & 0xFFFF);
    const std::uint32_t crc = crc32Of(png.constData() + ihdr, 4 + 13);
    put16be(png, ihdr + 17, crc >> 16);
    put16be(png, ihdr + 19, crc & 0xFFFF);
    return png;
}

std::uint8_t overWhite(int c, int a) {
    return static_cast<std::uint8_t>((c * a + 255 * (255 - a) + 127) / 255);
}

// ---- TIFF fixtures --------------------------------------------------------------------

struct TiffFixture {
    int w = 0, h = 0, spp = 3, bps = 8;
    int photometric = PHOTOMETRIC_RGB;
    std::vector<unsigned char> rows;     // contiguous samples, native byte order for 16 bits
    std::vector<std::uint16_t> colormap; // 3 * 2^bps entries for palette images
    bool unassociatedAlpha = false;
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray writeTiff(const TiffFixture& s) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fixture.tif"));
    TIFF* t = TIFFOpen(path.toLocal8Bit().constData(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(s.w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(s.h));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, s.spp);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, s.bps);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, s.photometric);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 4);
    if (s.unassociatedAlpha) {
        const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (!s.colormap.empty()) {
        const std::size_t n = s.colormap.size() / 3;
        TIFFSetField(t, TIFFTAG_COLORMAP, s.colormap.data(), s.colormap.data() + n,
                     s.colormap.data() + 2 * n);
    }
    const std::size_t rowBytes = s.rows.size() / static_cast<std::size_t>(s.h);
    for (int y = 0; y < s.h; ++y)
        TIFFWriteScanline(t, const_cast<unsigned char*>(s.rows.data()) + rowBytes * std::size_t(y),
                          static_cast<std::uint32_t>(y), 0);
    TIFFClose(t);
    return readAll(path);
}

/// A minimal little-endian grey TIFF whose header claims `w` x `h` with one strip of `data`.
QByteArray handTiff(std::uint32_t w, std::uint32_t h, std::uint32_t dataBytes) {
    QByteArray b("II*\0\x08\0\0\0", 8);
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t value;
    };
    const Entry entries[] = {{256, 4, w}, {257, 4, h}, {258, 3, 8},
                             {259, 3, 1}, {262, 3, 1}, {273, 4, 0 /* set below */},
                             {277, 3, 1}, {278, 4, h}, {279, 4, dataBytes}};
    const std::uint32_t count = sizeof entries / sizeof entries[0];
    const std::uint32_t dataAt = 8 + 2 + 12 * count + 4;
    auto le16 = [&](std::uint32_t v) {
        b.append(static_cast<char>(v & 255));
        b.append(static_cast<char>(v >> 8 & 255));
    };
    auto le32 = [&](std::uint32_t v) {
        le16(v & 0xFFFF);
        le16(v >> 16);
    };
    le16(count);
    for (const Entry& e : entries) {
        le16(e.tag);
        le16(e.type);
        le32(1);
        if (e.type == 3) {
            le16(e.value);
            le16(0);
        } else {
            le32(e.tag == 273 ? dataAt : e.value);
        }
    }
    le32(0);
    b.append(QByteArray(static_cast<qsizetype>(std::min<std::uint32_t>(dataBytes, 4096)), 'x'));
    return b;
}

// ---- GIF fixtures ---------------------------------------------------------------------

struct GifFrame {
    int left = 0, top = 0, w = 0, h = 0;
    bool interlace = false;
    std::vector<GifPixelType> indices; // rows top to bottom
    int transparent = NO_TRANSPARENT_COLOR;
};

int gifAppend(GifFileType* gif, const GifByteType* data, int count) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), count);
    return count;
}

QByteArray writeGif(int sw, int sh, const std::vector<GifColorType>& colours,
                    const std::vector<GifFrame>& frames) {
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, gifAppend, &error);
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
    EGifPutScreenDesc(gif, sw, sh, 8, 0, map);
    for (const GifFrame& f : frames) {
        if (f.transparent != NO_TRANSPARENT_COLOR) {
            GraphicsControlBlock gcb{};
            gcb.TransparentColor = f.transparent;
            GifByteType ext[4];
            EGifGCBToExtension(&gcb, ext);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        }
        EGifPutImageDesc(gif, f.left, f.top, f.w, f.h, f.interlace, nullptr);
        std::vector<int> order;
        if (f.interlace) {
            for (int y = 0; y < f.h; y += 8)
                order.push_back(y);
            for (int y = 4; y < f.h; y += 8)
                order.push_back(y);
            for (int y = 2; y < f.h; y += 4)
                order.push_back(y);
            for (int y = 1; y < f.h; y += 2)
                order.push_back(y);
        } else {
            for (int y = 0; y < f.h; ++y)
                order.push_back(y);
        }
        for (int y : order)
            EGifPutLine(gif, const_cast<GifPixelType*>(f.indices.data()) + y * f.w, f.w);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

const std::vector<GifColorType> kGifColours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {17, 34, 51}};
RGB32 gifColour(int i) {
    return rgb(kGifColours[std::size_t(i)].Red, kGifColours[std::size_t(i)].Green,
               kGifColours[std::size_t(i)].Blue);
}

GifFrame patternFrame(int w, int h, bool interlace) {
    GifFrame f;
    f.w = w;
    f.h = h;
    f.interlace = interlace;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.indices.push_back(static_cast<GifPixelType>((x + 2 * y) % 4));
    return f;
}

} // namespace

// ---- JPEG -----------------------------------------------------------------------------

TEST(DecodeJpeg, ColourGreyAndCmykBecomeBgr) {
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const DecodedPage page = decode(blocksJpeg(progressive), PageLoader::LoadJPG);
        ASSERT_EQ(page.status, DecodeStatus::Ok) << page.reason.toStdString();
        ASSERT_EQ(page.bitmap.width(), 48);
        ASSERT_EQ(page.bitmap.height(), 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 48; ++x)
                ASSERT_LE(maxDifference(page.bitmap.pixel(x, y), blockColour(x, y)), 6)
                    << x << "," << y << " " << str(page.bitmap.pixel(x, y));
    }
    {
        std::vector<unsigned char> grey;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                grey.push_back(x < 8 ? 40 : 210);
        const DecodedPage page =
            decode(writeJpeg(16, 16, JCS_GRAYSCALE, 1, grey), PageLoader::LoadJPG);
        ASSERT_EQ(page.status, DecodeStatus::Ok) << page.reason.toStdString();
        for (int x : {0, 3, 12, 15}) {
            const RGB32 p = page.bitmap.pixel(x, 5);
            EXPECT_EQ(p.R, p.G);
            EXPECT_EQ(p.G, p.B);
            EXPECT_NEAR(p.R, x < 8 ? 40 : 210, 4);
        }
    }
    {
        // libjpeg marks CMYK files with the Adobe segment, whose convention stores the
        // samples inverted (255 = no ink).
        std::vector<unsigned char> cmyk;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                if (x < 8)
                    cmyk.insert(cmyk.end(), {255, 0, 0, 255}); // magenta + yellow ink: red
                else
                    cmyk.insert(cmyk.end(), {255, 255, 255, 128}); // half black
            }
        const DecodedPage page = decode(writeJpeg(16, 16, JCS_CMYK, 4, cmyk), PageLoader::LoadJPG);
        ASSERT_EQ(page.status, DecodeStatus::Ok) << page.reason.toStdString();
        EXPECT_LE(maxDifference(page.bitmap.pixel(2, 2), rgb(255, 0, 0)), 4)
            << str(page.bitmap.pixel(2, 2));
        EXPECT_LE(maxDifference(page.bitmap.pixel(13, 13), rgb(128, 128, 128)), 4)
            << str(page.bitmap.pixel(13, 13));
    }
}

TEST(DecodeJpeg, BrokenFilesFail) {
    const QByteArray good = blocksJpeg();
    const qsizetype sof = sofOffset(good);
    ASSERT_GT(sof, 0);
    expectFailure(good.left(good.size() / 2), PageLoader::LoadJPG, "truncated");
    expectFailure(good.left(sof + 6), PageLoader::LoadJPG, "truncated in the frame header");
    QByteArray notJpeg = good;
    notJpeg[1] = 'X';
    expectFailure(notJpeg, PageLoader::LoadJPG, "no start marker");
    QByteArray badFrame = good;
    badFrame[sof + 4] = 7; // sample precision
    expectFailure(badFrame, PageLoader::LoadJPG, "corrupt frame header");
    QByteArray zero = good;
    put16be(zero, sof + 5, 0); // height 0
    expectFailure(zero, PageLoader::LoadJPG, "zero height");
    QByteArray huge = good;
    put16be(huge, sof + 5, 65500);
    put16be(huge, sof + 7, 65500);
    expectFailure(huge, PageLoader::LoadJPG, "beyond the pixel limit");
    expectFailure(QByteArray(), PageLoader::LoadJPG, "empty");
    // The loader decides the decoder: a PNG given to the JPEG loader fails.
    PngFixture s{2, 1, PNG_COLOR_TYPE_GRAY, 8, {1, 2}, {}, {}, false};
    expectFailure(writePng(s), PageLoader::LoadJPG, "PNG through the JPEG loader");
}

// ---- PNG ------------------------------------------------------------------------------

TEST(DecodePng, EveryColourTypeBecomesBgr) {
    struct Case {
        const char* name;
        PngFixture fixture;
        std::vector<RGB32> expected; // row-major
    };
    const std::vector<png_color> palette = {{255, 0, 0}, {0, 128, 0}, {10, 20, 30}, {9, 9, 9}};
    const std::vector<Case> cases = {
        {"RGB 8",
         {2, 2, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 250, 251, 252}, {}, {}, false},
         {rgb(1, 2, 3), rgb(4, 5, 6), rgb(7, 8, 9), rgb(250, 251, 252)}},
        {"palette 8 with a transparent entry",
         {3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, palette, {255, 0, 128}, false},
         {rgb(255, 0, 0), rgb(255, 255, 255),
          rgb(overWhite(10, 128), overWhite(20, 128), overWhite(30, 128))}},
        {"palette 2 bits",
         {4, 1, PNG_COLOR_TYPE_PALETTE, 2, {0b00011011}, palette, {}, false},
         {rgb(255, 0, 0), rgb(0, 128, 0), rgb(10, 20, 30), rgb(9, 9, 9)}},
        {"grey 8",
         {2, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 77}, {}, {}, false},
         {rgb(0, 0, 0), rgb(77, 77, 77)}},
        {"grey 1 bit",
         {3, 1, PNG_COLOR_TYPE_GRAY, 1, {0b10100000}, {}, {}, false},
         {rgb(255, 255, 255), rgb(0, 0, 0), rgb(255, 255, 255)}},
        {"grey + alpha",
         {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {100, 255, 100, 64}, {}, {}, false},
         {rgb(100, 100, 100), rgb(overWhite(100, 64), overWhite(100, 64), overWhite(100, 64))}},
        {"RGBA",
         {2, 1, PNG_COLOR_TYPE_RGBA, 8, {10, 20, 30, 0, 10, 20, 30, 200}, {}, {}, false},
         {rgb(255, 255, 255), rgb(overWhite(10, 200), overWhite(20, 200), overWhite(30, 200))}},
        {"RGB 16",
         {1, 1, PNG_COLOR_TYPE_RGB, 16, {0xAB, 0xAB, 0x12, 0x12, 0xFF, 0xFF}, {}, {}, false},
         {rgb(0xAB, 0x12, 0xFF)}},
        {"grey 16",
         {1, 1, PNG_COLOR_TYPE_GRAY, 16, {0x40, 0x40}, {}, {}, false},
         {rgb(0x40, 0x40, 0x40)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPage page = decode(writePng(c.fixture), PageLoader::LoadPNG);
        ASSERT_EQ(page.status, DecodeStatus::Ok) << page.reason.toStdString();
        ASSERT_EQ(page.bitmap.width(), c.fixture.w);
        ASSERT_EQ(page.bitmap.height(), c.fixture.h);
        for (int i = 0; i < c.fixture.w * c.fixture.h; ++i) {
            const RGB32 got = page.bitmap.pixel(i % c.fixture.w, i / c.fixture.w);
            EXPECT_TRUE(got == c.expected[std::size_t(i)])
                << "pixel " << i << " " << str(got) << " expected "
                << str(c.expected[std::size_t(i)]);
        }
    }
}

TEST(DecodePng, InterlacedImagesMatchTheirPlainTwin) {
    for (int colorType : {PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGBA}) {
        const int channels = colorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
        PngFixture s{13, 11, colorType, 8, {}, {}, {}, false};
        for (int i = 0; i < 13 * 11 * channels; ++i)
            s.rows.push_back(static_cast<unsigned char>((i * 37) % 256));
        const DecodedPage plain = decode(writePng(s), PageLoader::LoadPNG);
        s.interlace = true;
        const DecodedPage interlaced = decode(writePng(s), PageLoader::LoadPNG);
        ASSERT_EQ(plain.status, DecodeStatus::Ok);
        ASSERT_EQ(interlaced.status, DecodeStatus::Ok) << interlaced.reason.toStdString();
        EXPECT_TRUE(plain.bitmap == interlaced.bitmap) << channels;
        const unsigned char* px = s.rows.data() + channels; // pixel (1, 0)
        const int alpha = channels == 4 ? px[3] : 255;
        EXPECT_EQ(plain.bitmap.pixel(1, 0),
                  rgb(overWhite(px[0], alpha), overWhite(px[1], alpha), overWhite(px[2], alpha)));
    }
}

TEST(DecodePng, BrokenFilesFail) {
    PngFixture s{8,  8,    PNG_COLOR_TYPE_RGB, 8, std::vector<unsigned char>(8 * 8 * 3, 90), {},
                 {}, false};
    const QByteArray good = writePng(s);
    ASSERT_EQ(decode(good, PageLoader::LoadPNG).status, DecodeStatus::Ok);
    expectFailure(good.left(good.size() - 20), PageLoader::LoadPNG, "truncated");
    expectFailure(good.left(40), PageLoader::LoadPNG, "truncated before the pixels");
    QByteArray badCrc = good;
    badCrc[20] = static_cast<char>(badCrc[20] ^ 0x40); // IHDR byte without fixing its CRC
    expectFailure(badCrc, PageLoader::LoadPNG, "IHDR CRC mismatch");
    QByteArray badSignature = good;
    badSignature[1] = 'Q';
    expectFailure(badSignature, PageLoader::LoadPNG, "bad signature");
    expectFailure(pngWithSize(good, 0, 8), PageLoader::LoadPNG, "zero width");
    expectFailure(pngWithSize(good, 100000, 100000), PageLoader::LoadPNG, "beyond the limit");
    expectFailure(pngWithSize(good, 30000, 30000), PageLoader::LoadPNG,
                  "within the side limit, beyond the pixel limit");
}

// ---- TIFF -----------------------------------------------------------------------------

TEST(DecodeTiff, RgbGreyPaletteAlphaAnd16Bit) {
    {
        TiffFixture s{2,  2,    3, 8, PHOTOMETRIC_RGB, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                      {}, false};
        const DecodedPage page = decode(writeTiff(s), PageLoader::LoadTIF);
        ASSERT_EQ(page.status, DecodeStatus::Ok) << page.reason.toStdString();
        EXPECT_EQ(page.bitmap.pixel(0, 0), rgb(1, 2, 3));
        EXPECT_EQ(page.bitmap.pixel(1, 0), rgb(4, 5, 6));
        EXPECT_EQ(page.bitmap.pixel(0, 1), rgb(7, 8, 9));
        EXPECT_EQ(page.bitmap.pixel(1, 1), rgb(10, 11, 12));
    }
    {
        TiffFixture s{3, 1, 1, 8, PHOTOMETRIC_MINISBLACK, {0, 128, 255}, {}, false};
        const DecodedPage page = decode(writeTiff(s), PageLoader::LoadTIF);
        ASSERT_EQ(page.status, DecodeStatus::Ok) << page.reason.toStdString();
        EXPECT_EQ(page.bitmap.pixel(0, 0), rgb(0, 0, 0));
        EXPECT_EQ(page.bitmap.pixel(1, 0), rgb(128, 128, 128));
        EXPECT_EQ(page.bitmap.pixel(2, 0), rgb(255, 255, 255));
    }
    {
        TiffFixture s{2, 1, 1, 8, PHOTOMETRIC_PALETTE, {1, 0}, {}, false};
        s.colormap.assign(3 * 256, 0);
        s.colormap[1] = 0xFFFF;       // red of entry 1
        s.colormap[256 + 0] = 0x8080; // green of entry 0
        s.colormap[512 + 1] = 0x3333; // blue of entry 1
        const DecodedPage page = decode(writeTiff(s), PageLoader::LoadTIF);
        ASSERT_EQ(page.status, DecodeStatus::Ok) << page.reason.toStdString();
        EXPECT_EQ(page.bitmap.pixel(0, 0), rgb(255, 0, 0x33)) << str(page.bitmap.pixel(0, 0));
        EXPECT_EQ(page.bitmap.pixel(1, 0), rgb(0, 0x80, 0)) << str(page.bitmap.pixel(1, 0));
    }
    {
        TiffFixture s{2, 1, 4, 8, PHOTOMETRIC_RGB, {10, 20, 30, 255, 10, 20, 30, 0}, {}, true};
        const DecodedPage page = decode(writeTiff(s), PageLoader::LoadTIF);
        ASSERT_EQ(page.status, DecodeStatus::Ok) << page.reason.toStdString();
        EXPECT_EQ(page.bitmap.pixel(0, 0), rgb(10, 20, 30));
        EXPECT_EQ(page.bitmap.pixel(1, 0), rgb(255, 255, 255));
    }
    {
        std::vector<std::uint16_t> samples = {0xABAB, 0x1212, 0xFFFF};
        TiffFixture s{1, 1, 3, 16, PHOTOMETRIC_RGB, {}, {}, false};
        s.rows.resize(6);
        std::memcpy(s.rows.data(), samples.data(), 6);
        const DecodedPage page = decode(writeTiff(s), PageLoader::LoadTIF);
        ASSERT_EQ(page.status, DecodeStatus::Ok) << page.reason.toStdString();
        EXPECT_EQ(page.bitmap.pixel(0, 0), rgb(0xAB, 0x12, 0xFF));
    }
}

TEST(DecodeTiff, BrokenFilesFail) {
    TiffFixture s{16, 16, 3, 8, PHOTOMETRIC_RGB, {}, {}, false};
    for (int i = 0; i < 16 * 16 * 3; ++i)
        s.rows.push_back(static_cast<unsigned char>(i * 7));
    const QByteArray good = writeTiff(s);
    ASSERT_EQ(decode(good, PageLoader::LoadTIF).status, DecodeStatus::Ok);
    expectFailure(good.left(good.size() / 2), PageLoader::LoadTIF, "truncated");
    expectFailure(good.left(6), PageLoader::LoadTIF, "truncated header");
    QByteArray badMagic = good;
    badMagic[0] = 'X';
    expectFailure(badMagic, PageLoader::LoadTIF, "bad byte order mark");
    QByteArray corrupt = good;
    for (qsizetype i = 8; i < corrupt.size(); i += 3)
        corrupt[i] = static_cast<char>(0xA5);
    expectFailure(corrupt, PageLoader::LoadTIF, "corrupt data and directory");
    const QByteArray hand = handTiff(4, 4, 16);
    ASSERT_EQ(decode(hand, PageLoader::LoadTIF).status, DecodeStatus::Ok);
    expectFailure(hand.left(hand.size() - 8), PageLoader::LoadTIF, "strip cut short");
    expectFailure(handTiff(0, 4, 16), PageLoader::LoadTIF, "zero width");
    expectFailure(handTiff(100000, 100000, 1000), PageLoader::LoadTIF, "beyond the limit");
}

// ---- GIF ------------------------------------------------------------------------------

TEST(DecodeGif, FirstFrameOnlyWithTransparencyOverWhite) {
    GifFrame first = patternFrame(6, 5, false);
    first.indices[0] = 3;
    first.transparent = 3;
    GifFrame second = patternFrame(6, 5, false);
    std::fill(second.indices.begin(), second.indices.end(), GifPixelType{2});
    const DecodedPage page =
        decode(writeGif(6, 5, kGifColours, {first, second}), PageLoader::LoadGIF);
    ASSERT_EQ(page.status, DecodeStatus::Ok) << page.reason.toStdString();
    ASSERT_EQ(page.bitmap.width(), 6);
    ASSERT_EQ(page.bitmap.height(), 5);
    EXPECT_EQ(page.bitmap.pixel(0, 0), rgb(255, 255, 255));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const int index = (x + 2 * y) % 4;
            if ((x || y) && index != 3)
                EXPECT_EQ(page.bitmap.pixel(x, y), gifColour(index)) << x << "," << y;
            else
                EXPECT_EQ(page.bitmap.pixel(x, y), rgb(255, 255, 255)) << x << "," << y;
        }
}

TEST(DecodeGif, InterlacedAndOffsetFrames) {
    const DecodedPage plain =
        decode(writeGif(7, 13, kGifColours, {patternFrame(7, 13, false)}), PageLoader::LoadGIF);
    const DecodedPage interlaced =
        decode(writeGif(7, 13, kGifColours, {patternFrame(7, 13, true)}), PageLoader::LoadGIF);
    ASSERT_EQ(plain.status, DecodeStatus::Ok);
    ASSERT_EQ(interlaced.status, DecodeStatus::Ok) << interlaced.reason.toStdString();
    EXPECT_TRUE(plain.bitmap == interlaced.bitmap);
    EXPECT_EQ(plain.bitmap.pixel(3, 5), gifColour((3 + 10) % 4));

    GifFrame small = patternFrame(2, 2, false);
    small.left = 3;
    small.top = 1;
    const DecodedPage offset = decode(writeGif(6, 4, kGifColours, {small}), PageLoader::LoadGIF);
    ASSERT_EQ(offset.status, DecodeStatus::Ok) << offset.reason.toStdString();
    EXPECT_EQ(offset.bitmap.width(), 6);
    EXPECT_EQ(offset.bitmap.pixel(0, 0), rgb(255, 255, 255));
    EXPECT_EQ(offset.bitmap.pixel(3, 1), gifColour(0));
    EXPECT_EQ(offset.bitmap.pixel(4, 2), gifColour(3));
    EXPECT_EQ(offset.bitmap.pixel(5, 3), rgb(255, 255, 255));
}

TEST(DecodeGif, BrokenFilesFail) {
    const QByteArray good = writeGif(16, 16, kGifColours, {patternFrame(16, 16, false)});
    ASSERT_EQ(decode(good, PageLoader::LoadGIF).status, DecodeStatus::Ok);
    expectFailure(good.left(good.size() / 2), PageLoader::LoadGIF, "truncated");
    expectFailure(good.left(8), PageLoader::LoadGIF, "truncated screen descriptor");
    QByteArray badSignature = good;
    badSignature[0] = 'X';
    expectFailure(badSignature, PageLoader::LoadGIF, "bad signature");
    const qsizetype descriptor = good.indexOf(',', 6 + 7 + 3 * 4);
    ASSERT_GT(descriptor, 0);
    QByteArray corrupt = good;
    corrupt[descriptor + 10] = 11; // LZW minimum code size beyond 8 bits
    expectFailure(corrupt, PageLoader::LoadGIF, "corrupt image data");
    QByteArray zero = good;
    put16le(zero, 6, 0);
    put16le(zero, 8, 0);
    put16le(zero, descriptor + 5, 0);
    put16le(zero, descriptor + 7, 0);
    expectFailure(zero, PageLoader::LoadGIF, "zero size");
    QByteArray huge = good;
    put16le(huge, 6, 65535);
    put16le(huge, 8, 65535);
    expectFailure(huge, PageLoader::LoadGIF, "screen beyond the limit");
    const QByteArray noImage = QByteArray("GIF89a\x01\0\x01\0\0\0\0;", 14);
    expectFailure(noImage, PageLoader::LoadGIF, "no image");
}

// ---- Files ----------------------------------------------------------------------------

TEST(DecodePageFile, ReadsFilesAndTellsOpenFromDecodeFailures) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("page.jpg"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(blocksJpeg());
    }
    const DecodedPage page = DecodePageFile(path, LoaderFor(path));
    ASSERT_EQ(page.status, DecodeStatus::Ok);
    EXPECT_EQ(page.bitmap.width(), 48);

    const DecodedPage missing =
        DecodePageFile(dir.filePath(QStringLiteral("missing.jpg")), PageLoader::LoadJPG);
    EXPECT_EQ(missing.status, DecodeStatus::CannotOpen);
    EXPECT_FALSE(missing.reason.isEmpty());

    const QString empty = dir.filePath(QStringLiteral("empty.png"));
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(DecodePageFile(empty, PageLoader::LoadPNG).status, DecodeStatus::CannotDecode);

    EXPECT_EQ(DecodePageFile(dir.path(), PageLoader::LoadJPG).status, DecodeStatus::CannotOpen);

    // A sparse file just over 2 GiB: refused by its size, never read.
    const QString huge = dir.filePath(QStringLiteral("huge.bmp"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BM");
        if (!f.resize(kMaxPageFileBytes + 1))
            GTEST_SKIP() << "no sparse files here";
    }
    const DecodedPage tooLarge = DecodePageFile(huge, PageLoader::LoadBMPFile);
    EXPECT_EQ(tooLarge.status, DecodeStatus::CannotDecode);
    EXPECT_FALSE(tooLarge.reason.isEmpty());
}

// ---- Damage ---------------------------------------------------------------------------

TEST(DecodePageBytes, RandomDamageNeverCrashesNorYieldsAHalfResult) {
    PngFixture png{16, 16, PNG_COLOR_TYPE_RGBA, 8, {}, {}, {}, true};
    for (int i = 0; i < 16 * 16 * 4; ++i)
        png.rows.push_back(static_cast<unsigned char>(i * 13));
    TiffFixture tiff{16, 16, 3, 8, PHOTOMETRIC_RGB, {}, {}, false};
    for (int i = 0; i < 16 * 16 * 3; ++i)
        tiff.rows.push_back(static_cast<unsigned char>(i * 7));
    Bitmap24 image(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, blockColour(x * 2, y));
    const struct {
        PageLoader loader;
        QByteArray file;
    } fixtures[] = {
        {PageLoader::LoadJPG, blocksJpeg()},
        {PageLoader::LoadPNG, writePng(png)},
        {PageLoader::LoadTIF, writeTiff(tiff)},
        {PageLoader::LoadGIF, writeGif(16, 16, kGifColours, {patternFrame(16, 16, true)})},
        {PageLoader::LoadBMPFile, EncodeBmp(image)},
    };
    std::mt19937 random(20261213);
    for (const auto& f : fixtures) {
        ASSERT_EQ(decode(f.file, f.loader).status, DecodeStatus::Ok);
        for (int round = 0; round < 300; ++round) {
            QByteArray damaged = f.file;
            const int changes = 1 + static_cast<int>(random() % 4);
            for (int c = 0; c < changes; ++c)
                damaged[static_cast<qsizetype>(random() % std::uint32_t(damaged.size()))] =
                    static_cast<char>(random());
            if (round % 5 == 0)
                damaged.truncate(static_cast<qsizetype>(random() % std::uint32_t(damaged.size())));
            const DecodedPage page = decode(damaged, f.loader);
            EXPECT_EQ(page.status == DecodeStatus::Ok, !page.bitmap.isEmpty());
        }
    }
}

// ---- Why a page fails, in plain words --------------------------------------------------

namespace {

/// The PNG of `png` with IHDR byte `at` (0 = first byte of the width) set to `value`, the
/// chunk's CRC fixed so that only the field is wrong.
QByteArray pngWithHeaderByte(QByteArray png, int at, char value) {
    const qsizetype ihdr = 12;
    png[ihdr + 4 + at] = value;
    const std::uint32_t crc = crc32Of(png.constData() + ihdr, 4 + 13);
    put16be(png, ihdr + 17, crc >> 16);
    put16be(png, ihdr + 19, crc & 0xFFFF);
    return png;
}

/// Writes `bytes` as the file `name` in `dir` and returns its path.
QString writeTestFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

} // namespace

TEST(DecodePageFile, DamagedFilesSayWhyInPlainWords) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PngFixture grey{64, 64,   PNG_COLOR_TYPE_GRAY, 8, std::vector<unsigned char>(64 * 64, 99), {},
                    {}, false};
    const QByteArray png = writePng(grey);
    TiffFixture tiffFixture{
        64, 64, 3, 8, PHOTOMETRIC_RGB, std::vector<unsigned char>(64 * 64 * 3, 7), {}, false};
    const QByteArray tiff = writeTiff(tiffFixture);
    const QByteArray gif = writeGif(64, 64, kGifColours, {patternFrame(64, 64, false)});
    const QByteArray jpeg = blocksJpeg();
    QByteArray hugeJpeg = jpeg;
    put16be(hugeJpeg, sofOffset(jpeg) + 5, 20000);
    put16be(hugeJpeg, sofOffset(jpeg) + 7, 20000);
    QByteArray hugeGif = gif;
    put16le(hugeGif, 6, 65535);
    put16le(hugeGif, 8, 65535);

    const QString ends = QStringLiteral("the file ends early");
    const QString large = QStringLiteral("the image is larger than 150 million pixels");
    const struct {
        const char* name;
        QByteArray bytes;
        DecodeFailure failure;
        QString reason;
    } cases[] = {
        {"empty.jpg", QByteArray(), DecodeFailure::Empty, QStringLiteral("the file is empty")},
        {"empty.tif", QByteArray(), DecodeFailure::Empty, QStringLiteral("the file is empty")},
        {"half.jpg", jpeg.left(jpeg.size() / 2), DecodeFailure::EndsEarly, ends},
        {"header-only.jpg", jpeg.left(sofOffset(jpeg) + 6), DecodeFailure::EndsEarly, ends},
        {"half.png", png.left(png.size() / 2), DecodeFailure::EndsEarly, ends},
        {"signature.png", png.left(8), DecodeFailure::EndsEarly, ends},
        {"half.tif", tiff.left(tiff.size() / 2), DecodeFailure::EndsEarly, ends},
        {"strip-short.tif", handTiff(64, 64, 64 * 64).left(200), DecodeFailure::EndsEarly, ends},
        {"half.gif", gif.left(gif.size() / 2), DecodeFailure::EndsEarly, ends},
        {"text.jpg", QByteArray("Dear collector,\nthis is a letter.\n"), DecodeFailure::NotAnImage,
         QStringLiteral("not a JPEG, PNG, TIFF, GIF or BMP file")},
        {"png.jpg", png, DecodeFailure::OtherFormat,
         QStringLiteral("the file is a PNG image, not a JPEG image as its name says")},
        {"bad-depth.png", pngWithHeaderByte(png, 8, 3), DecodeFailure::Damaged,
         QStringLiteral("the file is damaged")},
        {"huge.png", pngWithSize(png, 20000, 20000), DecodeFailure::TooLarge, large},
        {"wide.png", pngWithSize(png, 100000, 1), DecodeFailure::TooLong,
         QStringLiteral("the image is wider or taller than 65535 pixels")},
        {"huge.jpg", hugeJpeg, DecodeFailure::TooLarge, large},
        {"huge.tif", handTiff(20000, 20000, 16), DecodeFailure::TooLarge, large},
        {"huge.gif", hugeGif, DecodeFailure::TooLarge, large},
    };
    // What the libraries say; none of it may reach the user.
    const char* libraryWords[] = {"IHDR",      "TIFFFetch",  "TIFFRead",      "scanline",
                                  "Premature", "Read error", "not supported", "Invalid",
                                  "marker",    "Bogus",      "Corrupt",       "Data"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeTestFile(dir, c.name, c.bytes);
        const DecodedPage page = DecodePageFile(path, LoaderFor(path));
        EXPECT_EQ(page.status, DecodeStatus::CannotDecode);
        EXPECT_TRUE(page.bitmap.isEmpty());
        EXPECT_EQ(page.failure, c.failure) << page.detail.toStdString();
        EXPECT_EQ(page.reason, c.reason) << page.detail.toStdString();
        EXPECT_FALSE(page.detail.isEmpty());
        for (const char* words : libraryWords)
            EXPECT_FALSE(page.reason.contains(QLatin1String(words))) << words;
    }
}

// ---- Progressive JPEGs of many scans -----------------------------------------------------

namespace {

/// A grey progressive JPEG of `side` x `side` whose every coefficient is sent in its own scan
/// and refined `refinements` times: (refinements + 1) * 64 scans, all valid.
QByteArray manyScanJpeg(int side, int refinements) {
    std::vector<jpeg_scan_info> script;
    auto scan = [&](int ss, int se, int ah, int al) {
        jpeg_scan_info s{};
        s.comps_in_scan = 1;
        s.component_index[0] = 0;
        s.Ss = ss;
        s.Se = se;
        s.Ah = ah;
        s.Al = al;
        script.push_back(s);
    };
    scan(0, 0, 0, refinements);
    for (int k = 1; k < 64; ++k)
        scan(k, k, 0, refinements);
    for (int a = refinements; a > 0; --a) {
        scan(0, 0, a, a - 1);
        for (int k = 1; k < 64; ++k)
            scan(k, k, a, a - 1);
    }
    std::vector<unsigned char> samples(std::size_t(side) * std::size_t(side));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<unsigned char>((i * 7 + i / std::size_t(side) * 3) & 0xFF);

    tilvane::testing::JpegOptions options;
    options.quality = 75; // the library's own default
    options.progressive = refinements < 0;
    if (refinements >= 0)
        options.tune = [&](jpeg_compress_struct& cinfo) {
            cinfo.scan_info = script.data();
            cinfo.num_scans = static_cast<int>(script.size());
        };
    return tilvane::testing::EncodeJpegRows(
        side, side, JCS_GRAYSCALE, 1,
        [&](int y) { return samples.data() + std::size_t(y) * std::size_t(side); }, options);
}

} // namespace

TEST(DecodeJpeg, ManyScansAreRefusedBeforeDecodingByScansTimesSize) {
    const struct {
        const char* name;
        int side;
        int refinements; // -1: the usual progression
        int scans;
        bool loads;
    } cases[] = {
        {"usual progression, 4 Mpx", 2000, -1, 6, true},
        {"192 scans, 4 Mpx", 2000, 2, 192, false},
        {"192 scans, 0.1 Mpx", 300, 2, 192, true},
        {"576 scans, 0.1 Mpx", 300, 8, 576, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = manyScanJpeg(c.side, c.refinements);
        MemorySource counted(file);
        EXPECT_EQ(CountJpegScans(counted, 1000), c.scans);
        MemorySource in(file);
        int admitted = 0;
        const DecodedPage page =
            DecodePageSource(in, PageLoader::LoadJPG, [&](int, int, std::int64_t) {
                ++admitted;
                return true;
            });
        if (c.loads) {
            ASSERT_EQ(page.status, DecodeStatus::Ok) << page.detail.toStdString();
            EXPECT_EQ(page.bitmap.width(), c.side);
        } else {
            EXPECT_EQ(page.status, DecodeStatus::CannotDecode);
            EXPECT_EQ(page.failure, DecodeFailure::TooManyScans) << page.detail.toStdString();
            EXPECT_EQ(page.reason, QStringLiteral("the JPEG image is built up in too many passes "
                                                  "to read in reasonable time"));
            EXPECT_EQ(admitted, 0) << "refused before anything of page size is allocated";
        }
    }
}

TEST(DecodeJpeg, TellsTheAdmissionAboutTheCoefficientsOfAProgressiveFile) {
    // 48 x 32 with full-resolution colour: 6 x 4 blocks of 64 two-byte coefficients each, for
    // each of three components; a baseline file keeps none.
    for (const bool progressive : {false, true}) {
        const QByteArray file = blocksJpeg(progressive);
        MemorySource in(file);
        std::int64_t told = -1;
        const DecodedPage page =
            DecodePageSource(in, PageLoader::LoadJPG, [&](int, int, std::int64_t bytes) {
                told = bytes;
                return true;
            });
        ASSERT_EQ(page.status, DecodeStatus::Ok);
        EXPECT_EQ(told, progressive ? 6 * 4 * 64 * 2 * 3 : 0) << progressive;
    }
}
