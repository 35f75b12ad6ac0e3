/*
 * Tests ReadImageDPI, which reads a page's resolution from image data and returns no value on a
 * read error. Bytes and the helpers below assemble JPEG files byte by byte: an EXIF APP1 segment
 * in either byte order, a JFIF APP0 segment, or both. dpiOf feeds the result through an in-memory
 * QBuffer to the stream overload. The cases fix the rules: an EXIF block wins over JFIF, the
 * larger axis is taken, a file with neither header gets 96, and offsets or lengths that point
 * outside the data are errors.
 */
#include "core/ReadImageDPI.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

using tilvane::core::ReadImageDPI;

namespace {

// One EXIF directory entry of type RATIONAL: its tag, plus the numerator and denominator stored in
// the value area.
struct Rational {
    std::uint16_t tag;
    std::uint32_t num;
    std::uint32_t den;
};

class Bytes {
  public:
    // Each int is cast to char, so only its low eight bits reach the data.
    Bytes& raw(std::initializer_list<int> list) {
        for (int b : list)
            data.append(static_cast<char>(b));
        return *this;
    }
    Bytes& text(const char* s, int count) {
        data.append(s, count);
        return *this;
    }
    // Writes the low 16 bits of v, high byte first when big is set and low byte first otherwise;
    // u32 builds on this, so 0x12345678 becomes 12 34 56 78 big-endian and 78 56 34 12
    // little-endian.
    Bytes& u16(std::uint32_t v, bool big) {
        return big ? raw({int(v >> 8 & 255), int(v & 255)})
                   : raw({int(v & 255), int(v >> 8 & 255)});
    }
    Bytes& u32(std::uint32_t v, bool big) {
        return big ? u16(v >> 16, true).u16(v & 0xFFFF, true)
                   : u16(v & 0xFFFF, false).u16(v >> 16, false);
    }
    QByteArray data;
};

/// The usual 16-byte JFIF APP0 segment (18 bytes with its marker).
void jfifApp0(Bytes& b, int units, int xd, int yd) {
    // The length 0x0010 counts itself: 2 length bytes, the identifier with its zero (text with
    // count 5), 2 version bytes, the units byte, two 2-byte densities and two zero thumbnail sizes
    // add up to 16.
    b.raw({0xFF, 0xE0, 0x00, 0x10}).text("JFIF", 5).raw({1, 1, units});
    b.u16(static_cast<std::uint32_t>(xd), true).u16(static_cast<std::uint32_t>(yd), true);
    b.raw({0, 0});
}

/// An APP1 EXIF segment whose first image directory holds `entries` (RATIONAL tags) and
/// `plainTags` (SHORT tags with their value inline).
void exifApp1(Bytes& b, bool bigEndian, const std::vector<Rational>& entries,
              const std::vector<std::uint16_t>& plainTags = {}) {
    Bytes tiff;
    // The TIFF header: the byte order mark, the number 42 and the offset 8 of the first directory,
    // which starts right after these 8 bytes.
    tiff.text(bigEndian ? "MM" : "II", 2).u16(42, bigEndian).u32(8, bigEndian);
    const std::uint32_t count = static_cast<std::uint32_t>(entries.size() + plainTags.size());
    // Values go after the directory: 8 header bytes, the 2-byte entry count, 12 bytes per entry
    // and the 4-byte next-directory offset. With two entries the first rational sits at 38 and the
    // second at 46.
    std::uint32_t valueAt = 8 + 2 + 12 * count + 4;
    tiff.u16(count, bigEndian);
    for (std::uint16_t tag : plainTags)
        tiff.u16(tag, bigEndian).u16(3, bigEndian).u32(1, bigEndian).u32(0, bigEndian);
    for (const Rational& r : entries) {
        // Each rational takes 8 bytes, a 32-bit numerator and then the denominator, written in
        // this same order below.
        tiff.u16(r.tag, bigEndian).u16(5, bigEndian).u32(1, bigEndian).u32(valueAt, bigEndian);
        valueAt += 8;
    }
    // A next-directory offset of zero ends the chain after this single directory.
    tiff.u32(0, bigEndian);
    for (const Rational& r : entries)
        tiff.u32(r.num, bigEndian).u32(r.den, bigEndian);
    // The segment length counts its own 2 bytes, the 6 bytes of Exif and its two zeros, and the
    // TIFF data.
    b.raw({0xFF, 0xE1}).u16(static_cast<std::uint32_t>(2 + 6 + tiff.data.size()), true);
    b.text("Exif", 5).raw({0});
    b.data.append(tiff.data);
}

// The buffer must be open before ReadImageDPI reads from it; this is the stream overload, and the
// path overload is tested separately.
std::optional<int> dpiOf(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadImageDPI(buffer);
}

QByteArray exifJpeg(bool bigEndian, const std::vector<Rational>& entries, bool withApp0 = false,
                    int jfifDensity = 300) {
    Bytes b;
    b.raw({0xFF, 0xD8});
    if (withApp0)
        jfifApp0(b, 1, jfifDensity, jfifDensity);
    exifApp1(b, bigEndian, entries);
    b.raw({0xFF, 0xD9});
    return b.data;
}

QByteArray jfifJpeg(int units, int xd, int yd) {
    Bytes b;
    b.raw({0xFF, 0xD8});
    jfifApp0(b, units, xd, yd);
    // A further 4-byte segment and the end marker follow, so the data does not end right after the
    // header.
    b.raw({0xFF, 0xDB, 0x00, 0x04, 0, 0, 0xFF, 0xD9});
    return b.data;
}

} // namespace

TEST(ReadImageDpi, ExifResolutionInBothByteOrders) {
    struct Case {
        const char* name;
        std::vector<Rational> entries;
        int expected;
    };
    const std::vector<Case> cases = {
        {"300/1 and 600/1", {{282, 300, 1}, {283, 600, 1}}, 600},
        {"stored as 3000000/10000", {{282, 3000000, 10000}, {283, 3000000, 10000}}, 300},
        {"fraction cut towards zero", {{282, 2999, 10}, {283, 1, 3}}, 299},
        {"denominator 0 counts as 0", {{282, 300, 0}, {283, 150, 1}}, 150},
        {"only YResolution", {{283, 72, 1}}, 72},
        {"no resolution tags", {}, 0},
    };
    for (const Case& c : cases) {
        // Every case runs in both byte orders, with and without a JFIF segment ahead of the EXIF
        // one, and neither may change the result.
        for (bool big : {true, false}) {
            for (bool app0 : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (big ? " MM" : " II") +
                             (app0 ? " after JFIF" : ""));
                EXPECT_EQ(dpiOf(exifJpeg(big, c.entries, app0)), c.expected);
            }
        }
    }
}

TEST(ReadImageDpi, ExifWithoutResolutionDoesNotFallBackToJfif) {
    // The JFIF header says 600, but an EXIF block was found: its answer (none) stands.
    EXPECT_EQ(dpiOf(exifJpeg(true, {}, true, 600)), 0);
}

TEST(ReadImageDpi, OtherTagsAreSkipped) {
    Bytes b;
    b.raw({0xFF, 0xD8});
    // The four SHORT entries come first in the directory, so the reader has to step over their 12
    // bytes each to reach the resolution entry.
    exifApp1(b, false, {{282, 400, 1}}, {271, 272, 296, 274});
    EXPECT_EQ(dpiOf(b.data), 400);
}

TEST(ReadImageDpi, JfifDensities) {
    // With units 1, a density of 72 comes back as 96, as does any value with units 0; 300 is kept,
    // and of two different axes the larger wins.
    EXPECT_EQ(dpiOf(jfifJpeg(1, 72, 72)), 96);
    EXPECT_EQ(dpiOf(jfifJpeg(1, 300, 300)), 300);
    EXPECT_EQ(dpiOf(jfifJpeg(1, 200, 400)), 400);
    EXPECT_EQ(dpiOf(jfifJpeg(0, 1, 1)), 96);
    // Dots per centimetre are taken as they stand.
    EXPECT_EQ(dpiOf(jfifJpeg(2, 118, 118)), 118);
}

TEST(ReadImageDpi, ExifFoundByTheTwoByteScan) {
    // An APP2 segment first: the scan walks pairs from byte 11 and meets FF E1 at byte 11.
    Bytes found;
    // The start marker, the APP2 marker, its length and five payload bytes make 11 bytes before
    // APP1; the declared length 7 is the 2-byte length field plus the 5 payload bytes.
    found.raw({0xFF, 0xD8, 0xFF, 0xE2, 0x00, 0x07, 1, 2, 3, 4, 5});
    exifApp1(found, true, {{282, 1200, 1}});
    EXPECT_EQ(dpiOf(found.data), 1200);

    // One byte more puts FF E1 at an even offset, which the pairwise walk steps over; the
    // file then counts as having no EXIF block and, without JFIF, gets 96.
    Bytes missed;
    // The same layout with length 8 and a sixth payload byte, which moves APP1 to offset 12.
    missed.raw({0xFF, 0xD8, 0xFF, 0xE2, 0x00, 0x08, 1, 2, 3, 4, 5, 6});
    exifApp1(missed, true, {{282, 1200, 1}});
    EXPECT_EQ(dpiOf(missed.data), 96);
}

TEST(ReadImageDpi, FilesWithoutEitherHeaderGet96) {
    // A PNG signature with the start of a header, an empty buffer and a bare start marker all lack
    // both headers.
    EXPECT_EQ(dpiOf(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)), 96);
    EXPECT_EQ(dpiOf(QByteArray()), 96);
    EXPECT_EQ(dpiOf(QByteArray("\xFF\xD8", 2)), 96);
}

TEST(ReadImageDpi, JfifFieldsBeyondTheEndOfTheFileAreAnError) {
    QByteArray cut = jfifJpeg(1, 300, 300);
    // Keeps 6 bytes through the segment length, the 5 of the identifier and 4 more, which end
    // inside the X density. A field cut off like this is an error, not a case for the default.
    cut.truncate(6 + 5 + 4); // identifier found, densities missing
    EXPECT_EQ(dpiOf(cut), std::nullopt);
}

TEST(ReadImageDpi, TruncatedExifBlocksNeverReadOutOfBounds) {
    const QByteArray full = exifJpeg(true, {{282, 300, 1}, {283, 600, 1}}, true);
    // Every prefix of a full file is read, from empty up to one byte short.
    for (qsizetype size = 0; size < full.size(); ++size) {
        SCOPED_TRACE(size);
        const std::optional<int> dpi = dpiOf(full.left(size));
        // Either an error, the default of a file without a usable header, or the value.
        if (dpi) {
            // Which value appears depends on where the cut falls; the test asks only for no crash
            // and no value outside these.
            EXPECT_TRUE(*dpi == 96 || *dpi == 300 || *dpi == 600 || *dpi == 0) << *dpi;
        }
    }
}

TEST(ReadImageDpi, HostileOffsetsAndCountsAreErrors) {
    auto withTiff = [](const QByteArray& tiff) {
        Bytes b;
        // The declared segment length 0xFFFF is larger than the bytes that follow, so in each case
        // below the end of the data, not the segment, is the only limit.
        b.raw({0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xFF}).text("Exif", 5).raw({0});
        b.data.append(tiff);
        return b.data;
    };
    Bytes farIfd;
    // A first-directory offset near the top of the 32-bit range, where adding it to a base
    // position could wrap around.
    farIfd.text("MM", 2).u16(42, true).u32(0xFFFFFFF0u, true);
    EXPECT_EQ(dpiOf(withTiff(farIfd.data)), std::nullopt);

    Bytes hugeCount;
    // The directory claims 65535 entries but holds one, so the entries would run past the end of
    // the data.
    hugeCount.text("II", 2).u16(42, false).u32(8, false).u16(65535, false);
    hugeCount.u16(1, false).u16(3, false).u32(1, false).u32(0, false);
    EXPECT_EQ(dpiOf(withTiff(hugeCount.data)), std::nullopt);

    Bytes farValue;
    farValue.text("MM", 2).u16(42, true).u32(8, true).u16(1, true);
    // A value offset of 0x7FFFFFFF for the rational, far beyond the data.
    farValue.u16(282, true).u16(5, true).u32(1, true).u32(0x7FFFFFFF, true).u32(0, true);
    EXPECT_EQ(dpiOf(withTiff(farValue.data)), std::nullopt);
}

TEST(ReadImageDpi, ReadsFilesAndReportsMissingOnes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("page.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(exifJpeg(false, {{282, 300, 1}, {283, 600, 1}}, true));
    file.close();
    // The path overload opens the file itself and gives the EXIF answer 600 over the JFIF 300.
    EXPECT_EQ(ReadImageDPI(path), 600);
    // A file that cannot be opened is an error, unlike a readable file with no header, which gets
    // 96.
    EXPECT_EQ(ReadImageDPI(dir.filePath(QStringLiteral("missing.jpg"))), std::nullopt);
}

TEST(ReadImageDpi, OffsetsNeverLeadOutOfTheSegmentIntoTheRestOfTheFile) {
    // The directory's value offset points past the segment's declared end, at a rational of
    // 1200/1 that the file holds after it. Inside the segment it is nothing: no resolution.
    Bytes tiff;
    tiff.text("MM", 2).u16(42, true).u32(8, true).u16(1, true);
    // The value offset 26 is the first byte after the directory and its next-directory offset: 8 +
    // 2 + 12 + 4.
    tiff.u16(282, true).u16(5, true).u32(1, true).u32(8 + 2 + 12 + 4, true).u32(0, true);
    Bytes b;
    // The declared length stops at the end of the TIFF data, which leaves the rational outside the
    // segment.
    b.raw({0xFF, 0xD8, 0xFF, 0xE1}).u16(static_cast<std::uint32_t>(2 + 6 + tiff.data.size()), true);
    b.text("Exif", 5).raw({0});
    b.data.append(tiff.data);
    b.u32(1200, true).u32(1, true).raw({0xFF, 0xD9});
    // Reaching for a value beyond the segment is an error, not a silent zero.
    EXPECT_EQ(dpiOf(b.data), std::nullopt);

    // The same value inside the segment counts.
    Bytes inside;
    inside.raw({0xFF, 0xD8, 0xFF, 0xE1})
        .u16(static_cast<std::uint32_t>(2 + 6 + tiff.data.size() + 8), true);
    inside.text("Exif", 5).raw({0});
    inside.data.append(tiff.data);
    inside.u32(1200, true).u32(1, true).raw({0xFF, 0xD9});
    EXPECT_EQ(dpiOf(inside.data), 1200);
}
