// The scanner layer on the library's own virtual devices: the frame formats of the test
// device, a real page through the file-reader device, resolutions, statuses and cancel.
#include "scan/SaneScanner.h"
#include "tests/scan/support/SaneTestSupport.h"
#include "tests/support/PixelPrinting.h"
#include "tests/support/pagegen/AlbumPageGenerator.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace tilvane;
using scan::OptionPreset;
using scan::ScanResult;
using tilvane::testing::Preset;

namespace {

const QByteArray kTest = "test:0";
const QByteArray kPnm = "pnm:0";

/// Presets of the test device: a grid picture, so every format scans the same black and white
/// squares, and `extra`.
QList<OptionPreset> Grid(QList<std::pair<const char*, QByteArray>> extra) {
    return tilvane::testing::TestDevice("Grid", std::move(extra));
}

/// The top left `width` x `height` pixels of `page`.
detect::Bitmap24 Crop(const detect::Bitmap24& page, int width, int height) {
    detect::Bitmap24 out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.setPixel(x, y, page.pixel(x, y));
    return out;
}

/// Counts the pixels where two pages differ (sizes must agree).
int Differences(const detect::Bitmap24& a, const detect::Bitmap24& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) == b.pixel(x, y) ? 0 : 1;
    return n;
}

const char* ResultName(ScanResult r) {
    switch (r) {
    case ScanResult::Scanned:
        return "Scanned";
    case ScanResult::Cancelled:
        return "Cancelled";
    case ScanResult::Failed:
        return "Failed";
    case ScanResult::OpenFailed:
        return "OpenFailed";
    case ScanResult::TooLarge:
        return "TooLarge";
    case ScanResult::NoResponse:
        return "NoResponse";
    case ScanResult::FeederEmpty:
        return "FeederEmpty";
    }
    return "?";
}

} // namespace

class SaneLayer : public ::testing::Test {
  protected:
    scan::SaneScanner scanner;

    std::shared_ptr<scan::ScanOutcome> scan(const QByteArray& device, int dpi,
                                            QList<OptionPreset> presets) {
        scanner.setPresets(std::move(presets));
        return tilvane::testing::ScanAndWait(scanner, device, dpi).outcome;
    }
};

TEST_F(SaneLayer, ListsTheVirtualDevices) {
    const QList<scan::SaneDeviceInfo> devices = tilvane::testing::ListAndWait(scanner);
    QStringList names;
    for (const scan::SaneDeviceInfo& d : devices)
        names << QString::fromLatin1(d.name) + QLatin1Char('=') + d.vendor + QLatin1Char('/') +
                     d.model;
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("pnm:0=Noname/PNM file reader"),
                                  QStringLiteral("pnm:1=Noname/PNM file reader"),
                                  QStringLiteral("test:0=Noname/frontend-tester"),
                                  QStringLiteral("test:1=Noname/frontend-tester")}));
}

// Grey, colour and three-pass frames of 1, 8 and 16 bits, rows split across reads, padded
// rows and a hand scanner of unknown height all give the same grid, pixel for pixel.
TEST_F(SaneLayer, EveryFrameFormatGivesTheSamePage) {
    const auto reference = scan(kTest, 50, Grid({{"mode", "Gray"}, {"depth", "8"}}));
    ASSERT_TRUE(reference);
    ASSERT_EQ(reference->result, ScanResult::Scanned) << reference->detail.toStdString();
    // The whole bed of 297 mm at 50 DPI, set through the area options.
    ASSERT_EQ(reference->page.width(), 584);
    ASSERT_EQ(reference->page.height(), 584);
    EXPECT_EQ(reference->dpi, 50);

    struct Case {
        const char* name;
        QList<std::pair<const char*, QByteArray>> options;
        int width; ///< of the reference that the result equals
        int height;
    };
    const Case cases[] = {
        {"grey 1 bit", {{"mode", "Gray"}, {"depth", "1"}}, 584, 584},
        {"grey 16 bits", {{"mode", "Gray"}, {"depth", "16"}}, 584, 584},
        {"colour 8 bits", {}, 584, 584},
        {"colour 16 bits", {{"depth", "16"}}, 584, 584},
        {"three-pass 8 bits", {{"three-pass", "yes"}}, 584, 584},
        {"three-pass 16 bits, blue first",
         {{"depth", "16"}, {"three-pass", "yes"}, {"three-pass-order", "BGR"}},
         584,
         584},
        {"reads of 7 bytes", {{"read-limit", "yes"}, {"read-limit-size", "7"}}, 584, 584},
        {"padded rows", {{"ppl-loss", "5"}}, 579, 584},
        {"hand scanner", {{"hand-scanner", "yes"}}, 216, 334},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = scan(kTest, 50, Grid(c.options));
        ASSERT_TRUE(outcome);
        ASSERT_EQ(outcome->result, ScanResult::Scanned) << outcome->detail.toStdString();
        ASSERT_EQ(outcome->page.width(), c.width);
        ASSERT_EQ(outcome->page.height(), c.height);
        EXPECT_EQ(Differences(outcome->page, Crop(reference->page, c.width, c.height)), 0);
    }
}

TEST_F(SaneLayer, ColourLineartIsFullIntensityWhereSet) {
    for (const auto& [picture, value] :
         {std::pair<QByteArray, std::uint8_t>{"Solid white", 255}, {"Solid black", 0}}) {
        const auto outcome =
            scan(kTest, 40, tilvane::testing::TestDevice(picture, {{"depth", "1"}}));
        ASSERT_TRUE(outcome);
        ASSERT_EQ(outcome->result, ScanResult::Scanned) << outcome->detail.toStdString();
        const detect::Bitmap24 expected(outcome->page.width(), outcome->page.height(),
                                        {value, value, value});
        EXPECT_EQ(Differences(outcome->page, expected), 0) << picture.constData();
    }
}

// The test device's 16-bit grey pattern rises by 256 a pixel from its fifth pixel on, row 4
// starting at 0: only samples read in host byte order and rounded give 0, 1, 2, ...
TEST_F(SaneLayer, SixteenBitSamplesInHostOrder) {
    const auto outcome =
        scan(kTest, 50,
             tilvane::testing::TestDevice("Color pattern", {{"mode", "Gray"}, {"depth", "16"}}));
    ASSERT_TRUE(outcome);
    ASSERT_EQ(outcome->result, ScanResult::Scanned) << outcome->detail.toStdString();
    for (int k = 0; k < 256; ++k) {
        const auto v = static_cast<std::uint8_t>((k * 256 + 128) / 257);
        ASSERT_EQ(outcome->page.pixel(4 + k, 4), (detect::RGB32{v, v, v})) << k;
    }
}

// A synthetic album page written as PPM comes through the file-reader device pixel for pixel,
// plainly, in three passes and as a hand scan; the page's resolution is what the device
// delivered (its list stops at 300 DPI), not what was asked for.
TEST_F(SaneLayer, FileReaderDeliversTheAlbumPageExactly) {
    pagegen::AlbumPageOptions options;
    options.width = 1240;
    options.height = 1754;
    options.dpi = 150;
    options.stampCount = 6;
    const pagegen::AlbumPage page = pagegen::GenerateAlbumPage(options);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.ppm"));
    ASSERT_TRUE(tilvane::testing::WritePpm(page.bitmap, path));
    const OptionPreset file = Preset("pnm:0", "filename", path.toLocal8Bit());

    struct Case {
        const char* name;
        int dpi;
        QList<OptionPreset> extra;
        int delivered;
    };
    const Case cases[] = {
        {"plain, 600 asked", 600, {}, 300},
        {"three passes", 150, {Preset("pnm:0", "three-pass", "yes")}, 150},
        {"hand scan", 200, {Preset("pnm:0", "hand-scanner", "yes")}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = scan(kPnm, c.dpi, QList<OptionPreset>{file} + c.extra);
        ASSERT_TRUE(outcome);
        ASSERT_EQ(outcome->result, ScanResult::Scanned) << outcome->detail.toStdString();
        EXPECT_EQ(outcome->dpi, c.delivered);
        ASSERT_EQ(outcome->page.width(), page.bitmap.width());
        ASSERT_EQ(outcome->page.height(), page.bitmap.height());
        EXPECT_TRUE(outcome->page == page.bitmap);
    }
}

TEST_F(SaneLayer, ResolutionIsReadBackInTheOptionsType) {
    // The test device's resolution is fixed point, the file reader's an integer list.
    const auto fixed = scan(kTest, 123, tilvane::testing::TestDevice("Solid white"));
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->result, ScanResult::Scanned);
    EXPECT_EQ(fixed->dpi, 123);
    EXPECT_EQ(fixed->page.width(), 1438); // 297 mm at 123 DPI
}

// 19200 DPI is allowed in the dialog; the test device clamps it to 1200, where the whole bed
// would pass the page limit: refused before anything is read.
TEST_F(SaneLayer, APageBeyondThePixelLimitIsRefusedBeforeReading) {
    tilvane::testing::LayerScan run;
    scanner.setPresets(tilvane::testing::TestDevice("Solid white"));
    run = tilvane::testing::ScanAndWait(scanner, kTest, 19200);
    ASSERT_TRUE(run.outcome);
    EXPECT_EQ(run.outcome->result, ScanResult::TooLarge);
    EXPECT_TRUE(run.outcome->detail.contains(QStringLiteral("1200 DPI")))
        << run.outcome->detail.toStdString();
    EXPECT_TRUE(run.outcome->detail.contains(QStringLiteral("14031 x 14031")));
    EXPECT_TRUE(run.progress.isEmpty());
    EXPECT_TRUE(run.outcome->page.isEmpty());
}

// Every status a device may answer a read with: an error is an error (never a page), a
// device-side cancel is a cancel, and an end of file before the full page is an error. After
// each of them the device was closed: the next scan opens it again.
TEST_F(SaneLayer, ReadStatusesAndTheDeviceIsClosedAfterEach) {
    struct Case {
        const char* status;
        ScanResult result;
    };
    const Case cases[] = {
        {"SANE_STATUS_UNSUPPORTED", ScanResult::Failed},
        {"SANE_STATUS_CANCELLED", ScanResult::Cancelled},
        {"SANE_STATUS_DEVICE_BUSY", ScanResult::Failed},
        {"SANE_STATUS_INVAL", ScanResult::Failed},
        {"SANE_STATUS_EOF", ScanResult::Failed},
        {"SANE_STATUS_JAMMED", ScanResult::Failed},
        {"SANE_STATUS_NO_DOCS", ScanResult::Failed},
        {"SANE_STATUS_COVER_OPEN", ScanResult::Failed},
        {"SANE_STATUS_IO_ERROR", ScanResult::Failed},
        {"SANE_STATUS_NO_MEM", ScanResult::Failed},
        {"SANE_STATUS_ACCESS_DENIED", ScanResult::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const auto outcome = scan(
            kTest, 30, tilvane::testing::TestDevice("Grid", {{"read-return-value", c.status}}));
        ASSERT_TRUE(outcome);
        EXPECT_STREQ(ResultName(outcome->result), ResultName(c.result));
        EXPECT_TRUE(outcome->page.isEmpty());
        if (c.result == ScanResult::Failed) {
            EXPECT_FALSE(outcome->detail.isEmpty());
        }
        const auto again = scan(kTest, 30, tilvane::testing::TestDevice("Grid"));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->result, ScanResult::Scanned) << again->detail.toStdString();
    }
}

TEST_F(SaneLayer, AnUnknownDeviceDoesNotOpen) {
    const auto outcome = scan("test:7", 300, {});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, ScanResult::OpenFailed);
    EXPECT_TRUE(outcome->detail.contains(QStringLiteral("test:7")));
}

// A slow device (every 64 KiB after a pause) is cancelled from this thread while the worker
// waits in a read, at any point: before the scan started, and after some of the page. The
// job ends as cancelled, promptly, and the device opens again afterwards.
TEST_F(SaneLayer, CancelStopsASlowScanWhereverItIs) {
    scanner.setPresets(tilvane::testing::TestDevice(
        "Grid", {{"read-delay", "yes"}, {"read-delay-duration", "50000"}}));
    for (int afterMs : {0, 300}) {
        SCOPED_TRACE(afterMs);
        std::shared_ptr<scan::ScanOutcome> outcome;
        QList<int> progress;
        quint64 job = 0;
        auto c1 = QObject::connect(&scanner, &scan::SaneScanner::scanEnded,
                                   [&](quint64 j, std::shared_ptr<scan::ScanOutcome> o) {
                                       if (j == job)
                                           outcome = o;
                                   });
        auto c2 =
            QObject::connect(&scanner, &scan::SaneScanner::scanProgress, [&](quint64 j, int p) {
                if (j == job)
                    progress << p;
            });
        job = scanner.startScan(kTest, 300);
        // "After some of the page": once the first rows have come in, however long the device
        // takes to start on a loaded machine, and a while later.
        if (afterMs > 0) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !progress.isEmpty(); }, 60000));
            QTest::qWait(afterMs);
        }
        QElapsedTimer clock;
        clock.start();
        scanner.cancel(job);
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome != nullptr; }, 10000));
        const qint64 took = clock.elapsed();
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->result, ScanResult::Cancelled);
        EXPECT_TRUE(outcome->page.isEmpty());
        if (afterMs > 0) {
            EXPECT_FALSE(progress.isEmpty());
            EXPECT_LT(progress.last(), 100);
        }
        std::printf("cancel after %d ms: ended %lld ms after the request\n", afterMs,
                    static_cast<long long>(took));
    }
    const auto again = scan(kTest, 30, tilvane::testing::TestDevice("Grid"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->result, ScanResult::Scanned);
}
