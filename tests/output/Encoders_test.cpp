// Encoders round-trip through the page decoders; JFIF density written and patched.
#include "core/DecodePage.h"
#include "core/ReadImageDPI.h"
#include "output/EncodeImage.h"
#include "output/WriteJpegDPI.h"

#include <png.h>
#include <tiffio.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>

using namespace tilvane;
using core::StampFileFormat;
using detect::Bitmap24;
using detect::RGB32;

namespace {

/// A smooth gradient with a few hard edges, 53 x 37 so rows are not a multiple of 4 bytes.
Bitmap24 testImage() {
    Bitmap24 image(53, 37);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // At this size every channel stays within 0 to 255: x * 4 reaches 208, y * 6 reaches
            // 216, and 200 - x * 2 falls no lower than 96, so the casts never wrap.
            RGB32 p{static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 6),
                    static_cast<std::uint8_t>(200 - x * 2)};
            // The flat block in the lower right corner supplies the hard edges that a lossy
            // encoder blurs.
            if (x > 30 && y > 20)
                p = {20, 200, 240};
            image.setPixel(x, y, p);
        }
    return image;
}

/// Few flat colours: a GIF palette holds them exactly.
Bitmap24 flatImage() {
    // Blocks are 7 pixels wide and 5 tall and step through the four colours diagonally: at x 14, y
    // 5 the index is (2 + 1) % 4 = 3.
    const RGB32 colours[4] = {{0, 0, 255}, {30, 140, 20}, {250, 250, 250}, {90, 10, 60}};
    Bitmap24 image(29, 17);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, colours[(x / 7 + y / 5) % 4]);
    return image;
}

struct Difference {
    int max = 0;
    double mean = 0;
};

// Reads b at every coordinate of a, so b must be at least as large as a. max keeps the largest
// single channel difference, and mean averages all 3 * width * height differences.
Difference compare(const Bitmap24& a, const Bitmap24& b) {
    Difference d;
    long long sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const RGB32 p = a.pixel(x, y), q = b.pixel(x, y);
            for (int delta : {p.B - q.B, p.G - q.G, p.R - q.R}) {
                d.max = std::max(d.max, std::abs(delta));
                sum += std::abs(delta);
            }
        }
    d.mean = double(sum) / (3.0 * a.width() * a.height());
    return d;
}

// Encodes, decodes the bytes with the given loader and returns the decoded bitmap. Failures are
// recorded with EXPECT, so the caller's comparison still runs and reports.
Bitmap24 roundTrip(const Bitmap24& image, StampFileFormat format, core::PageLoader loader,
                   int quality = 90, int dpi = 300) {
    QByteArray bytes;
    QString reason;
    EXPECT_TRUE(output::EncodeImage(image, format, quality, dpi, &bytes, &reason))
        << reason.toStdString();
    const core::DecodedPage page = core::DecodePageBytes(bytes, loader);
    EXPECT_EQ(page.status, core::DecodeStatus::Ok) << page.reason.toStdString();
    EXPECT_EQ(page.bitmap.width(), image.width());
    EXPECT_EQ(page.bitmap.height(), image.height());
    return page.bitmap;
}

QByteArray jpegBytes(const Bitmap24& image, int quality, int dpi) {
    QByteArray bytes;
    QString reason;
    EXPECT_TRUE(
        output::EncodeImage(image, StampFileFormat::sffJPEG, quality, dpi, &bytes, &reason));
    return bytes;
}

// Reads two bytes as a big-endian unsigned value. The unsigned char casts keep bytes of 0x80 and
// above from turning negative.
int be16(const QByteArray& b, qsizetype at) {
    return (static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]);
}

// The QFile closes when it leaves scope, before the caller opens the returned path.
QString writeTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

/// The resolution libtiff reads from the file: x, y and unit; nothing when the tags are absent.
struct TiffResolution {
    float x = 0, y = 0;
    std::uint16_t unit = 0;
};
std::optional<TiffResolution> readTiffResolution(const QString& path) {
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    EXPECT_NE(t, nullptr);
    if (!t)
        return std::nullopt;
    TiffResolution r;
    // A result needs both resolution tags. The unit alone is read with libtiff's default when its
    // tag is missing.
    const bool found = TIFFGetField(t, TIFFTAG_XRESOLUTION, &r.x) == 1 &&
                       TIFFGetField(t, TIFFTAG_YRESOLUTION, &r.y) == 1;
    TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &r.unit);
    TIFFClose(t);
    return found ? std::optional<TiffResolution>(r) : std::nullopt;
}

/// The pHYs chunk as libpng reads it: pixels per unit in x and y, and the unit; false when
/// the file has none. Holds nothing with a destructor across libpng's error jump.
bool readPngPhys(FILE* file, png_uint_32* x, png_uint_32* y, int* unit) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool found = false;
    // setjmp returns 0 on the first pass. A libpng error jumps back here with a nonzero value,
    // which skips the reads and leaves found false.
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_read_info(png, info);
        found = png_get_pHYs(png, info, x, y, unit) != 0;
    }
    // Runs on both paths, so the read structs are freed after an error too.
    png_destroy_read_struct(&png, &info, nullptr);
    return found;
}

} // namespace

TEST(Encoders, TiffAndPngCarryTheResolution) {
    // Pixels per metre are dpi / 0.0254 rounded: 72 dpi is 2834.6, 96 dpi 3779.5.
    struct Case {
        int dpi;
        png_uint_32 perMetre;
    };
    QTemporaryDir dir;
    // Each dpi is written to both formats, TIFF as dots per inch and PNG as pixels per metre: 300
    // / 0.0254 = 11811.02, which rounds to 11811. A dpi of 0 must write no resolution at all.
    for (const Case c :
         {Case{300, 11811}, Case{600, 23622}, Case{72, 2835}, Case{96, 3780}, Case{0, 0}}) {
        SCOPED_TRACE(c.dpi);
        QByteArray bytes;
        QString reason;
        ASSERT_TRUE(
            output::EncodeImage(flatImage(), StampFileFormat::sffTIFF, 80, c.dpi, &bytes, &reason));
        const auto tiff = readTiffResolution(writeTemp(dir, QStringLiteral("s.tif"), bytes));
        ASSERT_EQ(tiff.has_value(), c.dpi > 0);
        if (tiff) {
            EXPECT_EQ(tiff->x, static_cast<float>(c.dpi));
            EXPECT_EQ(tiff->y, static_cast<float>(c.dpi));
            EXPECT_EQ(tiff->unit, RESUNIT_INCH);
        }

        ASSERT_TRUE(
            output::EncodeImage(flatImage(), StampFileFormat::sffPNG, 80, c.dpi, &bytes, &reason));
        const QString png = writeTemp(dir, QStringLiteral("s.png"), bytes);
        FILE* file = std::fopen(QFile::encodeName(png).constData(), "rb");
        ASSERT_NE(file, nullptr);
        png_uint_32 x = 0, y = 0;
        int unit = -1;
        // The pHYs chunk must be present exactly when the dpi is positive.
        EXPECT_EQ(readPngPhys(file, &x, &y, &unit), c.dpi > 0);
        std::fclose(file);
        if (c.dpi > 0) {
            EXPECT_EQ(x, c.perMetre);
            EXPECT_EQ(y, c.perMetre);
            EXPECT_EQ(unit, PNG_RESOLUTION_METER);
        }
    }
}

TEST(Encoders, LosslessFormatsRoundTripExactly) {
    const Bitmap24 image = testImage();
    // Bitmap24 equality compares every pixel, so PNG and TIFF must give back each channel value
    // unchanged.
    EXPECT_TRUE(roundTrip(image, StampFileFormat::sffPNG, core::PageLoader::LoadPNG) == image);
    EXPECT_TRUE(roundTrip(image, StampFileFormat::sffTIFF, core::PageLoader::LoadTIF) == image);
}

TEST(Encoders, JpegRoundTripsWithinItsLoss) {
    const Bitmap24 image = testImage();
    const Difference high =
        compare(image, roundTrip(image, StampFileFormat::sffJPEG, core::PageLoader::LoadJPG, 95));
    // Chroma is subsampled, so the hard colour edge alone may differ a lot; the mean may not.
    EXPECT_LT(high.mean, 3.0);
    // Lower quality loses more: the quality setting reaches the encoder.
    const Difference low =
        compare(image, roundTrip(image, StampFileFormat::sffJPEG, core::PageLoader::LoadJPG, 20));
    EXPECT_GT(low.mean, high.mean);
    // Both sizes use 96 dpi, so only the quality differs between them.
    EXPECT_LT(jpegBytes(image, 20, 96).size(), jpegBytes(image, 95, 96).size());
}

TEST(Encoders, GifKeepsFewColoursExactlyAndApproximatesMany) {
    const Bitmap24 flat = flatImage();
    // Four colours fit a palette, so the decoded image equals the source pixel for pixel.
    EXPECT_TRUE(roundTrip(flat, StampFileFormat::sffGIF, core::PageLoader::LoadGIF) == flat);

    const Bitmap24 image = testImage();
    const Bitmap24 back = roundTrip(image, StampFileFormat::sffGIF, core::PageLoader::LoadGIF);
    const Difference d = compare(image, back);
    EXPECT_LT(d.mean, 6.0) << d.max;
    // The gradient holds more colours than a palette can, so colours are approximated, but no
    // channel may be off by more than 64.
    EXPECT_LE(d.max, 64);
    std::set<std::uint32_t> colours;
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x) {
            const RGB32 p = back.pixel(x, y);
            // Packs R, G and B into one 24-bit key, so the set counts distinct colours.
            colours.insert(std::uint32_t(p.R) << 16 | std::uint32_t(p.G) << 8 | p.B);
        }
    // At most 256 distinct colours remain, the size of a GIF palette.
    EXPECT_LE(colours.size(), 256u);
}

TEST(Encoders, EmptyBitmapIsRefusedByEveryFormat) {
    for (StampFileFormat f : {StampFileFormat::sffJPEG, StampFileFormat::sffTIFF,
                              StampFileFormat::sffPNG, StampFileFormat::sffGIF}) {
        // Starting from stale content shows that a refused encode clears the output buffer.
        QByteArray bytes("stale");
        QString reason;
        EXPECT_FALSE(output::EncodeImage(Bitmap24(), f, 80, 300, &bytes, &reason));
        EXPECT_TRUE(bytes.isEmpty());
        EXPECT_FALSE(reason.isEmpty());
    }
}

TEST(Encoders, JpegCarriesTheDensityInItsJfifHeader) {
    const Bitmap24 image = flatImage();
    struct Case {
        int dpi;
        int stored;
    };
    // The density fields hold 16 bits, and only the low 16 bits are kept: 70000 - 65536 = 4464,
    // and 65536 becomes 0.
    for (const Case c : {Case{300, 300}, Case{96, 96}, Case{70000, 4464}, Case{65536, 0}}) {
        SCOPED_TRACE(c.dpi);
        const QByteArray jpeg = jpegBytes(image, 80, c.dpi);
        // The start marker, the APP0 marker and its two-byte length come first, so the identifier
        // sits at offset 6. The units byte follows at 13, and the x and y densities at 14 and 16.
        ASSERT_EQ(jpeg.mid(6, 5), QByteArray("JFIF\0", 5));
        EXPECT_EQ(jpeg[6 + 7], 1); // dots per inch
        EXPECT_EQ(be16(jpeg, 6 + 8), c.stored);
        EXPECT_EQ(be16(jpeg, 6 + 10), c.stored);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stamp.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpegBytes(image, 80, 300));
    file.close();
    // The density written by the encoder is the one ReadImageDPI finds in the file.
    EXPECT_EQ(core::ReadImageDPI(path), 300);
}

TEST(Encoders, WriteJpegDpiPatchesOnlyTheDensity) {
    const QByteArray original = jpegBytes(flatImage(), 80, 96);
    QByteArray patched = original;
    // 70000 is cut to 4464 here too, just as the encoder stores it.
    ASSERT_TRUE(output::WriteJpegDPI(&patched, 70000, 600));
    ASSERT_EQ(patched.size(), original.size());
    EXPECT_EQ(patched[13], 1);
    EXPECT_EQ(be16(patched, 14), 4464);
    EXPECT_EQ(be16(patched, 16), 600);
    // Every byte outside 13 to 17, that is outside the units byte and the two densities, must be
    // untouched.
    for (qsizetype i = 0; i < original.size(); ++i) {
        if (i < 13 || i > 17) {
            ASSERT_EQ(patched[i], original[i]) << i;
        }
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.jpg"));
    {
        // Scoped so the file is closed and its bytes flushed before WriteJpegDPI opens the same
        // path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(original);
    }
    ASSERT_TRUE(output::WriteJpegDPI(path, 300, 1200));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray onDisk = f.readAll();
    QByteArray expected = original;
    // The file overload must leave exactly the bytes that the in-memory overload produces from the
    // same input.
    ASSERT_TRUE(output::WriteJpegDPI(&expected, 300, 1200));
    EXPECT_EQ(onDisk, expected);
    // With x 300 and y 1200 in the header, ReadImageDPI reports 1200.
    EXPECT_EQ(core::ReadImageDPI(path), 1200);
}

TEST(Encoders, WriteJpegDpiLeavesFilesWithoutJfifAlone) {
    QByteArray png;
    QString reason;
    ASSERT_TRUE(output::EncodeImage(flatImage(), StampFileFormat::sffPNG, 80, 300, &png, &reason));
    QByteArray copy = png;
    // A PNG carries no JFIF identifier, so the call fails and the bytes stay as they were.
    EXPECT_FALSE(output::WriteJpegDPI(&copy, 300, 300));
    EXPECT_EQ(copy, png);

    // The identifier must lie within the first 50 bytes.
    QByteArray late = QByteArray(50, 'x') + QByteArray("JFIF\0\1\2\0\0\0\0\0\0", 13);
    // Fifty filler bytes put the identifier at offset 50, so it is not found and nothing changes.
    const QByteArray lateCopy = late;
    EXPECT_FALSE(output::WriteJpegDPI(&late, 300, 300));
    EXPECT_EQ(late, lateCopy);

    // Found, but its fields would lie past the end.
    QByteArray cut("\xFF\xD8\xFF\xE0\0\x10JFIF\0\1", 13);
    // The identifier is found at offset 6, but these 13 bytes end before the density fields at 14
    // to 17.
    EXPECT_FALSE(output::WriteJpegDPI(&cut, 300, 300));

    QTemporaryDir dir;
    // A missing file makes the call fail without creating the file.
    EXPECT_FALSE(output::WriteJpegDPI(dir.filePath(QStringLiteral("missing.jpg")), 300, 300));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.jpg"))));
}
