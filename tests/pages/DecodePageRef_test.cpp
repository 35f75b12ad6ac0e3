// Pages of multi-page TIFFs and PDFs made in the test, decoded with their DPI; one-page files
// decoded as the window's loader decodes them.

#include "core/BmpCodec.h"
#include "core/PageLoader.h"
#include "core/Workspace.h"
#include "output/JpegEncoder.h"
#include "output/PngEncoder.h"
#include "output/TiffEncoder.h"
#include "pages/DecodePageRef.h"
#include "pages/ExpandPages.h"
#include "pages/PdfPages.h"
#include "tests/support/MakePdf.h"
#include "tests/support/ScriptedHost.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tiffio.h>

#include <cmath>
#include <thread>

namespace {

using namespace tilvane;
using pages::DecodedPageRef;
using pages::DecodePageRef;
using pages::PageRef;

// Succeeds only if the file opens and the whole buffer is written.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

/// The colour of pixel (x, y) of image `image` of the test TIFF.
detect::RGB32 Pattern(int image, int x, int y) {
    // Red is 40 per image index, green 3 per row and blue 5 per column. The cast keeps each value
    // modulo 256, so for example x = 59 gives 295, which becomes 39.
    return {static_cast<std::uint8_t>(40 * image), static_cast<std::uint8_t>(y * 3),
            static_cast<std::uint8_t>(x * 5)};
}

// The description of one TIFF directory to write.
struct TiffImage {
    int width;
    int height;
    float resolution; ///< 0: no resolution tags
    // A libtiff RESUNIT value, written only when resolution is above 0.
    std::uint16_t unit;
    bool thumbnail; ///< marked a reduced-resolution copy
};

/// A TIFF of several directories, each RGB in the Pattern of its position in `images`.
bool WriteMultiTiff(const QString& path, const std::vector<TiffImage>& images) {
    // Each loop pass below fills one directory of this handle.
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    bool ok = true;
    // The loop stops at the first failed scanline or directory write.
    for (std::size_t i = 0; i < images.size() && ok; ++i) {
        const TiffImage& im = images[i];
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(im.width));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(im.height));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(3));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, std::uint16_t(8));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, std::uint32_t(8));
        // A reduced-image subfile type marks a thumbnail, which page expansion must skip, as the
        // first test expects.
        if (im.thumbnail)
            TIFFSetField(tif, TIFFTAG_SUBFILETYPE, std::uint32_t(FILETYPE_REDUCEDIMAGE));
        else
            TIFFSetField(tif, TIFFTAG_SUBFILETYPE, std::uint32_t(FILETYPE_PAGE));
        if (im.resolution > 0) {
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, im.resolution);
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, im.resolution);
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, im.unit);
        }
        // One interleaved RGB row, 3 bytes per pixel.
        std::vector<unsigned char> row(static_cast<std::size_t>(im.width) * 3);
        for (int y = 0; y < im.height && ok; ++y) {
            for (int x = 0; x < im.width; ++x) {
                const detect::RGB32 p = Pattern(static_cast<int>(i), x, y);
                row[3 * x] = p.R;
                row[3 * x + 1] = p.G;
                row[3 * x + 2] = p.B;
            }
            // TIFFWriteScanline returns 1 on success. Rows are written in order from y = 0.
            ok = TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0) == 1;
        }
        // Finishing the directory starts the next one.
        ok = ok && TIFFWriteDirectory(tif);
    }
    // The handle is closed even after a failure, and the result tells the caller.
    TIFFClose(tif);
    return ok;
}

class DecodePageRefTest : public ::testing::Test {
  protected:
    // Asserting in SetUp stops the test before it uses an invalid folder.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

TEST_F(DecodePageRefTest, EveryImageOfAMultiPageTiffIsAPageWithItsOwnDpiAndPixels) {
    const QString path = file(QStringLiteral("album.tif"));
    // The second directory is a thumbnail of the first and no page of its own.
    const std::vector<TiffImage> images = {
        {40, 30, 150, RESUNIT_INCH, false},
        {8, 6, 150, RESUNIT_INCH, true},
        {20, 50, 59.055f, RESUNIT_CENTIMETER, false},
        {30, 30, 0, RESUNIT_INCH, false},
    };
    ASSERT_TRUE(WriteMultiTiff(path, images));
    // Four directories with one thumbnail expand to three pages, numbered by page and not by
    // directory.
    const std::vector<PageRef> refs = pages::ExpandPagePaths({path});
    ASSERT_EQ(refs.size(), 3u);
    // Page index to directory index, skipping the thumbnail at directory 1.
    const int directoryOf[] = {0, 2, 3};
    // Directory 2 gives 59.055 pixels per centimetre times 2.54, about 150 DPI. Directory 3 has no
    // tags.
    const int dpis[] = {150, 150, 96}; // no resolution: the loader's default
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        // A PageRef holds the path, a zero-based page and the page count.
        EXPECT_TRUE(refs[page] == (PageRef{path, page, 3}));
        const DecodedPageRef decoded = DecodePageRef(refs[page]);
        ASSERT_EQ(decoded.page.status, core::DecodeStatus::Ok) << decoded.page.detail.toStdString();
        EXPECT_EQ(decoded.dpi, dpis[page]);
        const TiffImage& im = images[directoryOf[page]];
        const detect::Bitmap24& b = decoded.page.bitmap;
        ASSERT_EQ(b.width(), im.width);
        ASSERT_EQ(b.height(), im.height);
        for (int y = 0; y < im.height; ++y)
            for (int x = 0; x < im.width; ++x)
                ASSERT_EQ(b.pixel(x, y), Pattern(directoryOf[page], x, y)) << x << "," << y;
    }
    // Page 3 of a three-page file is out of range. It is reported as damaged with a DPI of 0.
    const DecodedPageRef beyond = DecodePageRef(PageRef{path, 3, 3});
    EXPECT_EQ(beyond.page.status, core::DecodeStatus::CannotDecode);
    EXPECT_EQ(beyond.page.reason, QStringLiteral("the file is damaged"));
    EXPECT_EQ(beyond.dpi, 0);

    // The one-based page number goes after "_p" before the first dot of the file name; dots in
    // folder names are ignored. Page 9 of scan.v2.pdf becomes scan_p10.v2.pdf, and a one-page file
    // keeps its path.
    EXPECT_EQ(pages::PageRefName(refs[1]), file(QStringLiteral("album_p2.tif")));
    EXPECT_EQ(pages::PageRefName({QStringLiteral("/a.b/scan.v2.pdf"), 9, 12}),
              QStringLiteral("/a.b/scan_p10.v2.pdf"));
    EXPECT_EQ(pages::PageRefName({QStringLiteral("/a/one.jpg"), 0, 1}),
              QStringLiteral("/a/one.jpg"));
}

TEST_F(DecodePageRefTest, OnePageFilesDecodeAsTheWindowsLoaderDecodesThem) {
    // One 60 by 40 page, encoded below in four formats.
    detect::Bitmap24 page(60, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            page.setPixel(x, y, Pattern(1, x, y));
    QByteArray jpeg, png, tiff;
    QString reason;
    ASSERT_TRUE(output::EncodeJpeg(page, 90, 150, &jpeg, &reason));
    ASSERT_TRUE(output::EncodePng(page, 200, &png, &reason));
    ASSERT_TRUE(output::EncodeTiff(page, 150, &tiff, &reason));
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"page.jpg", jpeg},     {"page.png", png},
        {"page.tif", tiff},     {"page.bmp", core::EncodeBmp(page)},
        {"png-named.jpg", png}, // fails as the loader fails it
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const QString path = file(QString::fromUtf8(f.name));
        ASSERT_TRUE(WriteFile(path, f.bytes));
        const std::vector<PageRef> refs = pages::ExpandPagePaths({path});
        ASSERT_EQ(refs.size(), 1u);
        EXPECT_TRUE(refs[0] == (PageRef{path, 0, 1}));
        const DecodedPageRef decoded = DecodePageRef(refs[0]);

        // A fresh workspace and scripted host for each file, so the loader's result can be
        // compared with DecodePageRef's.
        core::Workspace ws;
        tilvane::testing::ScriptedHost host;
        QString loaderReason;
        const core::LoadResult loaded = core::LoadPageFile(ws, host, path, {}, &loaderReason);
        // Success must agree, and the reasons must match, on failure too.
        EXPECT_EQ(decoded.page.status == core::DecodeStatus::Ok,
                  loaded == core::LoadResult::Loaded);
        EXPECT_EQ(decoded.page.reason, loaderReason);
        if (loaded != core::LoadResult::Loaded)
            continue;
        // On success, the DPI, pixels and ICC profile match what the loader stored in the
        // document.
        EXPECT_EQ(decoded.dpi, ws.doc.PageDPI);
        EXPECT_TRUE(decoded.page.bitmap == ws.doc.PageBitmap);
        EXPECT_EQ(decoded.page.iccProfile, ws.doc.PageIccProfile);
        EXPECT_EQ(pages::PageRefName(refs[0]), path); // the loader's page name
    }
    const DecodedPageRef missing = DecodePageRef({file(QStringLiteral("missing.jpg")), 0, 1});
    EXPECT_EQ(missing.page.status, core::DecodeStatus::CannotOpen);
    // The reason is the system's message for a missing file.
    EXPECT_EQ(missing.page.reason, QStringLiteral("No such file or directory"));
}

/// A PDF of two pages of different sizes, each with coloured rectangles.
QString WriteTwoPagePdf(const QString& path) {
    // The fills split the 2-inch-wide page into two 72-unit halves. The test's pixel checks at 300
    // DPI rely on 72 units per inch.
    tilvane::testing::PdfPage first;
    first.widthInches = 2;
    first.heightInches = 1;
    first.draw = [](QPainter& p) {
        p.fillRect(QRectF(0, 0, 72, 72), QColor(255, 0, 0));
        p.fillRect(QRectF(72, 0, 72, 72), QColor(0, 0, 255));
    };
    tilvane::testing::PdfPage second;
    second.widthInches = 0.5;
    second.heightInches = 1.5;
    second.draw = [](QPainter& p) {
        // 36 by 54 units is 0.5 by 0.75 inch, so at 300 DPI the green covers 150 by 225 pixels of
        // the 150 by 450 page.
        p.fillRect(QRectF(0, 0, 36, 54), QColor(0, 160, 0));
        // the lower part stays white paper
    };
    // An empty string signals that writing failed, and callers check for it.
    return tilvane::testing::WritePdf(path, {first, second}) ? path : QString();
}

// Allows up to 8 per channel of difference in the rendered colours.
bool Near(detect::RGB32 p, int r, int g, int b) {
    return std::abs(p.R - r) <= 8 && std::abs(p.G - g) <= 8 && std::abs(p.B - b) <= 8;
}

TEST_F(DecodePageRefTest, EveryPageOfAPdfIsDrawnAt300Dpi) {
    const QString path = WriteTwoPagePdf(file(QStringLiteral("album.pdf")));
    ASSERT_FALSE(path.isEmpty());
    const std::vector<PageRef> refs = pages::ExpandPagePaths({path});
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_TRUE(refs[1] == (PageRef{path, 1, 2}));
    EXPECT_EQ(pages::PageLabel(refs[1]), QStringLiteral("page 2 of album.pdf"));

    std::vector<std::pair<int, int>> admitted;
    // The callback receives the page's pixel width, height and a 64-bit value. It records the size
    // and returns true to let drawing go on.
    auto admit = [&](int w, int h, std::int64_t) {
        admitted.emplace_back(w, h);
        return true;
    };
    const DecodedPageRef one = DecodePageRef(refs[0], admit);
    ASSERT_EQ(one.page.status, core::DecodeStatus::Ok) << one.page.detail.toStdString();
    // A 2 by 1 inch page at 300 DPI is 600 by 300 pixels. Column 150 lies in the red first inch
    // and column 450 in the blue second.
    EXPECT_EQ(one.dpi, 300);
    EXPECT_EQ(one.page.bitmap.width(), 600);
    EXPECT_EQ(one.page.bitmap.height(), 300);
    EXPECT_TRUE(Near(one.page.bitmap.pixel(150, 150), 255, 0, 0));
    EXPECT_TRUE(Near(one.page.bitmap.pixel(450, 150), 0, 0, 255));

    const DecodedPageRef two = DecodePageRef(refs[1], admit);
    ASSERT_EQ(two.page.status, core::DecodeStatus::Ok) << two.page.detail.toStdString();
    EXPECT_EQ(two.dpi, 300);
    // A 0.5 by 1.5 inch page is 150 by 450 pixels. Row 100 is inside the green 225 rows and row
    // 400 is below them, on white.
    EXPECT_EQ(two.page.bitmap.width(), 150);
    EXPECT_EQ(two.page.bitmap.height(), 450);
    EXPECT_TRUE(Near(two.page.bitmap.pixel(75, 100), 0, 160, 0));
    EXPECT_TRUE(Near(two.page.bitmap.pixel(75, 400), 255, 255, 255));
    // The callback is asked once per page, in decoding order, with the pixel size.
    EXPECT_EQ(admitted, (std::vector<std::pair<int, int>>{{600, 300}, {150, 450}}));

    // Refused by the caller before anything of page size is made.
    const DecodedPageRef refused =
        DecodePageRef(refs[0], [](int, int, std::int64_t) { return false; });
    EXPECT_EQ(refused.page.status, core::DecodeStatus::CannotDecode);
    // A refusal fails the page with NotAdmitted and leaves the bitmap empty.
    EXPECT_EQ(refused.page.failure, core::DecodeFailure::NotAdmitted);
    EXPECT_TRUE(refused.page.bitmap.isEmpty());
}

TEST_F(DecodePageRefTest, PagesOfOnePdfDrawOnSeveralThreadsAtOnce) {
    const QString path = WriteTwoPagePdf(file(QStringLiteral("album.pdf")));
    ASSERT_FALSE(path.isEmpty());
    DecodedPageRef results[4];
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] { results[t] = DecodePageRef(PageRef{path, t % 2, 2}); });
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < 4; ++t) {
        ASSERT_EQ(results[t].page.status, core::DecodeStatus::Ok) << t;
        // Threads 2 and 3 must match threads 0 and 1, which decoded the same pages.
        EXPECT_TRUE(results[t].page.bitmap == results[t % 2].page.bitmap) << t;
    }
}

TEST_F(DecodePageRefTest, BrokenAndHostilePdfsFailWithPlainWords) {
    const QString good = WriteTwoPagePdf(file(QStringLiteral("good.pdf")));
    ASSERT_FALSE(good.isEmpty());
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();

    // A page box of 200 by 200 inches would be 60000 x 60000 pixels at 300 DPI.
    const QByteArray huge = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                            "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                            "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 14400 14400]>>endobj\n"
                            "trailer<</Root 1 0 R>>\n%%EOF\n";
    // 60000 squared is 3.6 billion pixels, far above the 150 million limit in huge.pdf's reason.
    const struct {
        const char* name;
        QByteArray bytes;
        core::DecodeFailure failure;
        const char* reason;
    } cases[] = {
        {"garbage.pdf", QByteArray("%PDF-1.4\n") + QByteArray(3000, '\x17'),
         core::DecodeFailure::Damaged, "the PDF file is damaged"},
        {"header-only.pdf", bytes.left(9), core::DecodeFailure::Damaged, "the PDF file is damaged"},
        {"not-a.pdf", QByteArray("\xFF\xD8\xFF\xE0 a JPEG really"), core::DecodeFailure::NotAnImage,
         "the file is not a PDF file"},
        {"empty.pdf", QByteArray(), core::DecodeFailure::Empty, "the file is empty"},
        {"huge.pdf", huge, core::DecodeFailure::TooLarge,
         "the image is larger than 150 million pixels at 300 DPI"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QString::fromUtf8(c.name));
        ASSERT_TRUE(WriteFile(path, c.bytes));
        // An unreadable PDF still expands to one page reference. The failure shows only when that
        // page is decoded.
        EXPECT_EQ(pages::ExpandPagePaths({path}).size(), 1u);
        bool asked = false;
        const DecodedPageRef d = DecodePageRef({path, 0, 1}, [&](int, int, std::int64_t) {
            asked = true;
            return true;
        });
        EXPECT_EQ(d.page.status, core::DecodeStatus::CannotDecode);
        EXPECT_EQ(d.page.failure, c.failure);
        EXPECT_EQ(d.page.reason, QString::fromUtf8(c.reason));
        EXPECT_FALSE(d.page.detail.isEmpty());
        EXPECT_TRUE(d.page.bitmap.isEmpty());
        // The callback is never asked, so each failure, the size limit included, is found before
        // the caller is consulted.
        EXPECT_FALSE(asked);
    }
    // A page the file does not have.
    const DecodedPageRef beyond = DecodePageRef({good, 5, 2});
    // Page index 5 is reported one-based as page 6.
    EXPECT_EQ(beyond.page.status, core::DecodeStatus::CannotDecode);
    EXPECT_EQ(beyond.page.reason, QStringLiteral("the PDF file has no page 6"));
}

} // namespace
