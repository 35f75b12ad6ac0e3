// The BMP reader on hand-built files of every variant it covers, and on broken ones.
#include "tests/support/PixelPrinting.h"
#include "core/BmpCodec.h"
#include "core/DecodePage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

using namespace tilvane::core;
using tilvane::detect::Bitmap24;
using tilvane::detect::RGB32;

namespace {

constexpr RGB32 rgb(int r, int g, int b) {
    return {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g),
            static_cast<std::uint8_t>(r)};
}
constexpr RGB32 kWhite = rgb(255, 255, 255);
constexpr RGB32 kBlack = rgb(0, 0, 0);

struct BmpFixture {
    std::uint32_t infoSize = 40;
    std::int32_t w = 0;
    std::int32_t h = 0;
    int bpp = 24;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> masks; // R, G, B[, A]
    std::vector<RGB32> palette;
    std::uint32_t colorsUsed = 0;
    std::vector<std::vector<std::uint8_t>> rows; // file order, unpadded; or `raw` for RLE
    QByteArray raw;
};

void le16(QByteArray& b, std::uint32_t v) {
    b.append(static_cast<char>(v & 255));
    b.append(static_cast<char>(v >> 8 & 255));
}
void le32(QByteArray& b, std::uint32_t v) {
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
}

QByteArray build(const BmpFixture& s) {
    const bool core = s.infoSize == 12;
    const bool masksAfter = !s.masks.empty() && s.infoSize < 52;
    const std::uint32_t entry = core ? 3 : 4;
    const std::uint32_t offBits = 14 + s.infoSize +
                                  (masksAfter ? 4 * std::uint32_t(s.masks.size()) : 0) +
                                  entry * std::uint32_t(s.palette.size());
    QByteArray pixels = s.raw;
    for (const auto& row : s.rows) {
        QByteArray r(reinterpret_cast<const char*>(row.data()), qsizetype(row.size()));
        while (r.size() % 4)
            r.append('\0');
        pixels.append(r);
    }
    QByteArray b("BM");
    le32(b, offBits + std::uint32_t(pixels.size()));
    le32(b, 0);
    le32(b, offBits);
    le32(b, s.infoSize);
    if (core) {
        le16(b, std::uint32_t(s.w));
        le16(b, std::uint32_t(s.h));
        le16(b, 1);
        le16(b, std::uint32_t(s.bpp));
    } else {
        le32(b, std::uint32_t(s.w));
        le32(b, std::uint32_t(s.h));
        le16(b, 1);
        le16(b, std::uint32_t(s.bpp));
        le32(b, s.compression);
        le32(b, std::uint32_t(pixels.size()));
        le32(b, 2835);
        le32(b, 2835);
        le32(b, s.colorsUsed);
        le32(b, 0);
        if (s.infoSize >= 52)
            for (std::size_t i = 0; i < (s.infoSize >= 56 ? 4u : 3u); ++i)
                le32(b, i < s.masks.size() ? s.masks[i] : 0);
        b.append(QByteArray(qsizetype(14 + s.infoSize) - b.size(), '\0'));
    }
    if (masksAfter)
        for (std::uint32_t m : s.masks)
            le32(b, m);
    for (RGB32 p : s.palette) {
        b.append(char(p.B));
        b.append(char(p.G));
        b.append(char(p.R));
        if (!core)
            b.append('\0');
    }
    EXPECT_EQ(b.size(), qsizetype(offBits));
    b.append(pixels);
    return b;
}

std::vector<std::uint8_t> bytes16(std::initializer_list<std::uint16_t> values) {
    std::vector<std::uint8_t> out;
    for (std::uint16_t v : values)
        out.insert(out.end(), {std::uint8_t(v & 255), std::uint8_t(v >> 8)});
    return out;
}

std::vector<std::uint8_t> bytes32(std::initializer_list<std::uint32_t> values) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t v : values)
        out.insert(out.end(), {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                               std::uint8_t(v >> 24)});
    return out;
}

std::uint8_t overWhite(int c, int a) {
    return static_cast<std::uint8_t>((c * a + 255 * (255 - a) + 127) / 255);
}

const std::vector<RGB32> kPalette = {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255),
                                      rgb(10, 20, 30)};

struct Case {
    const char* name;
    BmpFixture fixture;
    std::vector<std::vector<RGB32>> expected; // top row first
};

} // namespace

TEST(BmpDecoder, EveryVariantBecomesTheSamePixels) {
    const std::vector<Case> cases = {
        {"24 bit bottom-up, padded rows",
         {40,
          3,
          2,
          24,
          0,
          {},
          {},
          0,
          {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {11, 12, 13, 14, 15, 16, 17, 18, 19}},
          {}},
         {{rgb(13, 12, 11), rgb(16, 15, 14), rgb(19, 18, 17)},
          {rgb(3, 2, 1), rgb(6, 5, 4), rgb(9, 8, 7)}}},
        {"24 bit top-down",
         {40, 1, -2, 24, 0, {}, {}, 0, {{1, 2, 3}, {4, 5, 6}}, {}},
         {{rgb(3, 2, 1)}, {rgb(6, 5, 4)}}},
        {"8 bit palette, index beyond it black",
         {40, 3, 1, 8, 0, {}, kPalette, 4, {{3, 0, 200}}, {}},
         {{rgb(10, 20, 30), rgb(255, 0, 0), kBlack}}},
        {"4 bit palette",
         {40, 3, 1, 4, 0, {}, kPalette, 0, {{0x12, 0x30}}, {}},
         {{rgb(0, 255, 0), rgb(0, 0, 255), rgb(10, 20, 30)}}},
        {"1 bit palette",
         {40, 10, 1, 1, 0, {}, {kBlack, kWhite}, 0, {{0b10110000, 0b01000000}}, {}},
         {{kWhite, kBlack, kWhite, kWhite, kBlack, kBlack, kBlack, kBlack, kBlack, kWhite}}},
        {"16 bit 555",
         {40, 4, 1, 16, 0, {}, {}, 0, {bytes16({0x7C00, 0x03E0, 0x001F, 0x4210})}, {}},
         {{rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(132, 132, 132)}}},
        {"16 bit 565 bit fields",
         {40,
          3,
          1,
          16,
          3,
          {0xF800, 0x07E0, 0x001F},
          {},
          0,
          {bytes16({0xF800, 0x0400, 0x0010})},
          {}},
         {{rgb(255, 0, 0), rgb(0, 130, 0), rgb(0, 0, 132)}}},
        {"32 bit, fourth byte unused",
         {40, 2, 1, 32, 0, {}, {}, 0, {{1, 2, 3, 0, 4, 5, 6, 77}}, {}},
         {{rgb(3, 2, 1), rgb(6, 5, 4)}}},
        {"32 bit V5 with alpha",
         {124,
          3,
          1,
          32,
          3,
          {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
          {},
          0,
          {bytes32({0xFF102030, 0x00102030, 0x80102030})},
          {}},
         {{rgb(0x10, 0x20, 0x30), kWhite,
           rgb(overWhite(0x10, 0x80), overWhite(0x20, 0x80), overWhite(0x30, 0x80))}}},
        {"32 bit V4 alpha all zero counts as opaque",
         {108,
          2,
          1,
          32,
          3,
          {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
          {},
          0,
          {bytes32({0x00102030, 0x00405060})},
          {}},
         {{rgb(0x10, 0x20, 0x30), rgb(0x40, 0x50, 0x60)}}},
        {"32 bit alpha bit fields after a plain header",
         {40,
          1,
          1,
          32,
          6,
          {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF},
          {},
          0,
          {bytes32({0x112233FF})},
          {}},
         {{rgb(0x33, 0x22, 0x11)}}},
        {"OS/2 core header, 8 bit",
         {12, 2, 1, 8, 0, {}, kPalette, 0, {{1, 2}}, {}},
         {{rgb(0, 255, 0), rgb(0, 0, 255)}}},
        {"RLE8 runs, absolute run and end of line",
         {40,
          4,
          2,
          8,
          1,
          {},
          kPalette,
          0,
          {},
          QByteArray("\x04\x01\x00\x00"
                     "\x00\x03\x02\x03\x01\x00"
                     "\x01\x02\x00\x01",
                     14)},
         {{rgb(0, 0, 255), rgb(10, 20, 30), rgb(0, 255, 0), rgb(0, 0, 255)},
          {rgb(0, 255, 0), rgb(0, 255, 0), rgb(0, 255, 0), rgb(0, 255, 0)}}},
        {"RLE8 delta leaves palette entry 0",
         {40,
          3,
          2,
          8,
          1,
          {},
          kPalette,
          0,
          {},
          QByteArray("\x01\x03\x00\x02\x01\x01\x01\x02\x00\x01", 10)},
         {{rgb(255, 0, 0), rgb(255, 0, 0), rgb(0, 0, 255)},
          {rgb(10, 20, 30), rgb(255, 0, 0), rgb(255, 0, 0)}}},
        {"RLE4 run and absolute nibbles",
         {40, 8, 1, 4, 2, {}, kPalette, 0, {}, QByteArray("\x05\x12\x00\x03\x30\x20\x00\x01", 8)},
         {{rgb(0, 255, 0), rgb(0, 0, 255), rgb(0, 255, 0), rgb(0, 0, 255), rgb(0, 255, 0),
           rgb(10, 20, 30), rgb(255, 0, 0), rgb(0, 0, 255)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPage page = DecodePageBytes(build(c.fixture), PageLoader::LoadBMPFile);
        ASSERT_EQ(page.status, DecodeStatus::Ok) << page.reason.toStdString();
        ASSERT_EQ(page.bitmap.height(), int(c.expected.size()));
        ASSERT_EQ(page.bitmap.width(), int(c.expected[0].size()));
        for (std::size_t y = 0; y < c.expected.size(); ++y)
            for (std::size_t x = 0; x < c.expected[y].size(); ++x)
                EXPECT_EQ(page.bitmap.pixel(int(x), int(y)), c.expected[y][x]) << x << "," << y;
    }
}

TEST(BmpDecoder, WriterRoundTripsAndLastRowPaddingMayBeMissing) {
    Bitmap24 image(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, rgb(x * 40, y * 90, 255 - x * y * 10));
    const QByteArray file = EncodeBmp(image);
    ASSERT_EQ(file.size(), 14 + 40 + 16 * 3);
    Bitmap24 back;
    QString reason;
    ASSERT_TRUE(DecodeBmp(file, &back, &reason)) << reason.toStdString();
    EXPECT_TRUE(back == image);
    ASSERT_TRUE(DecodeBmp(file.left(file.size() - 1), &back, &reason)) << reason.toStdString();
    EXPECT_TRUE(back == image);
    EXPECT_TRUE(EncodeBmp(Bitmap24()).isEmpty());
}

TEST(BmpDecoder, BrokenFilesFail) {
    const BmpFixture good{
        40, 3, 2, 24, 0, {}, {}, 0, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {}};
    const QByteArray goodFile = build(good);
    ASSERT_EQ(DecodePageBytes(goodFile, PageLoader::LoadBMPFile).status, DecodeStatus::Ok);

    struct Bad {
        const char* name;
        QByteArray file;
    };
    auto with = [&](auto change) {
        BmpFixture s = good;
        change(s);
        return build(s);
    };
    QByteArray farPixels = goodFile;
    farPixels[10] = char(0xF0);
    farPixels[13] = char(0x7F);
    QByteArray badMagic = goodFile;
    badMagic[0] = 'X';
    const std::vector<Bad> bad = {
        {"truncated pixels", goodFile.left(goodFile.size() - 6)},
        {"truncated header", goodFile.left(30)},
        {"file header only", goodFile.left(14)},
        {"empty", QByteArray()},
        {"bad magic", badMagic},
        {"pixel offset beyond the file", farPixels},
        {"7 bits per pixel", with([](BmpFixture& s) { s.bpp = 7; })},
        {"unknown compression", with([](BmpFixture& s) { s.compression = 9; })},
        {"JPEG inside", with([](BmpFixture& s) { s.compression = 4; })},
        {"unknown header size", with([](BmpFixture& s) { s.infoSize = 2000; })},
        {"zero width", with([](BmpFixture& s) { s.w = 0; })},
        {"zero height", with([](BmpFixture& s) { s.h = 0; })},
        {"negative width", with([](BmpFixture& s) { s.w = -3; })},
        {"most negative height", with([](BmpFixture& s) { s.h = INT32_MIN; })},
        {"100000 x 100000", with([](BmpFixture& s) {
             s.w = 100000;
             s.h = 100000;
         })},
        {"20000 x 20000", with([](BmpFixture& s) {
             s.w = 20000;
             s.h = 20000;
         })},
        {"RLE8 ends early", with([](BmpFixture& s) {
             s.bpp = 8;
             s.compression = 1;
             s.rows = {};
             s.raw = QByteArray("\x03\x01\x00\x00\x02", 5);
         })},
        {"RLE8 absolute run past the end", with([](BmpFixture& s) {
             s.bpp = 8;
             s.compression = 1;
             s.rows = {};
             s.raw = QByteArray("\x00\x40\x01\x02", 4);
         })},
        {"RLE top-down", with([](BmpFixture& s) {
             s.bpp = 8;
             s.h = -2;
             s.compression = 1;
             s.rows = {};
             s.raw = QByteArray("\x00\x01", 2);
         })},
        {"bit fields cut off",
         QByteArray("BM\0\0\0\0\0\0\0\0\0\0\0\0", 14) + with([](BmpFixture& s) {
                                                            s.bpp = 16;
                                                            s.compression = 3;
                                                            s.masks = {};
                                                            s.rows = {};
                                                        }).mid(14, 40)},
    };
    for (const Bad& b : bad) {
        const DecodedPage page = DecodePageBytes(b.file, PageLoader::LoadBMPFile);
        EXPECT_EQ(page.status, DecodeStatus::CannotDecode) << b.name;
        EXPECT_TRUE(page.bitmap.isEmpty()) << b.name;
        EXPECT_FALSE(page.reason.isEmpty()) << b.name;
    }
}
