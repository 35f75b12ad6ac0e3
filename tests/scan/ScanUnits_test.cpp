// The plain parts of scanning: frames into the page, the device list rules of the dialog, and
// the feeder's words and the end of its stack.
#include "scan/DeviceList.h"
#include "scan/ScanPageAssembler.h"
#include "scan/protocol/FeederSource.h"
#include "scan/protocol/ScannerProtocol.h"
#include "tests/support/PixelPrinting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace tilvane;
using namespace tilvane::scan;
using detect::RGB32;

namespace {

using Bytes = std::vector<std::uint8_t>;

FrameFormat Frame(FrameKind kind, int depth, int bytesPerLine, int pixels, int lines,
                  bool last = true) {
    FrameFormat f;
    f.kind = kind;
    f.depth = depth;
    f.bytesPerLine = bytesPerLine;
    f.pixelsPerLine = pixels;
    f.lines = lines;
    f.lastFrame = last;
    return f;
}

Bytes Samples16(std::initializer_list<std::uint16_t> values) {
    Bytes out(values.size() * 2);
    std::size_t i = 0;
    for (std::uint16_t v : values) {
        std::memcpy(out.data() + i, &v, 2); // host byte order, as the devices send it
        i += 2;
    }
    return out;
}

/// Feeds `data` in pieces of `step` bytes, so rows are split across reads.
AssembleStatus FeedInSteps(ScanPageAssembler& a, const Bytes& data, std::size_t step) {
    for (std::size_t i = 0; i < data.size(); i += step) {
        const AssembleStatus s = a.feed(data.data() + i, std::min(step, data.size() - i));
        if (s != AssembleStatus::Ok)
            return s;
    }
    return AssembleStatus::Ok;
}

} // namespace

// Every single-frame format, fed whole and in awkward pieces, gives the same pixels.
TEST(ScanPageAssembler, SingleFramesOfEveryDepthAndLayout) {
    struct Case {
        const char* name;
        FrameFormat format;
        Bytes data;
        std::vector<RGB32> expected; // B, G, R; 2 pixels a row, 2 rows
    };
    const RGB32 black{0, 0, 0}, white{255, 255, 255};
    const Case cases[] = {
        {"grey 8",
         Frame(FrameKind::Gray, 8, 2, 2, 2),
         {0, 255, 17, 200},
         {black, white, {17, 17, 17}, {200, 200, 200}}},
        // Padded rows: 3 bytes a row of which 2 carry pixels.
        {"grey 8 padded",
         Frame(FrameKind::Gray, 8, 3, 2, 2),
         {10, 20, 99, 30, 40, 99},
         {{10, 10, 10}, {20, 20, 20}, {30, 30, 30}, {40, 40, 40}}},
        // Lineart: a set bit is black, the most significant bit is the first pixel.
        {"grey 1",
         Frame(FrameKind::Gray, 1, 1, 2, 2),
         {0b10111111, 0b01000000},
         {black, white, white, black}},
        // round(v / 257); 0xFF00 tells that rounding and the byte order from the alternatives.
        {"grey 16",
         Frame(FrameKind::Gray, 16, 4, 2, 2),
         Samples16({0, 65535, 0xFF00, 32896}),
         {black, white, {254, 254, 254}, {128, 128, 128}}},
        {"rgb 8",
         Frame(FrameKind::RGB, 8, 6, 2, 2),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {{3, 2, 1}, {6, 5, 4}, {9, 8, 7}, {12, 11, 10}}},
        {"rgb 16",
         Frame(FrameKind::RGB, 16, 12, 2, 2),
         Samples16({65535, 0, 257, 0, 65535, 514, 771, 1028, 1285, 1542, 1799, 2056}),
         {{1, 0, 255}, {2, 255, 0}, {5, 4, 3}, {8, 7, 6}}},
        // Colour lineart: samples R, G, B of each pixel in a row of bits; set is full intensity.
        {"rgb 1",
         Frame(FrameKind::RGB, 1, 1, 2, 2),
         {0b10001100, 0b01111100},
         {{0, 0, 255}, {255, 255, 0}, {255, 255, 0}, white}},
    };
    for (const Case& c : cases) {
        for (std::size_t step : {c.data.size(), std::size_t{1}, std::size_t{5}}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(step));
            ScanPageAssembler a;
            ASSERT_EQ(a.beginFrame(c.format), AssembleStatus::Ok) << a.reason();
            ASSERT_EQ(FeedInSteps(a, c.data, step), AssembleStatus::Ok) << a.reason();
            ASSERT_EQ(a.endFrame(), AssembleStatus::Ok) << a.reason();
            ASSERT_TRUE(a.complete());
            const detect::Bitmap24 page = a.takePage();
            ASSERT_EQ(page.width(), 2);
            ASSERT_EQ(page.height(), 2);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(page.pixel(i % 2, i / 2), c.expected[static_cast<std::size_t>(i)]) << i;
        }
    }
}

TEST(ScanPageAssembler, ThreePassFramesFillTheirChannelsInAnyOrder) {
    ScanPageAssembler a;
    const Bytes green{10, 11}, blue{20, 21}, red{30, 31};
    ASSERT_EQ(a.beginFrame(Frame(FrameKind::Green, 8, 2, 2, 1, false)), AssembleStatus::Ok);
    ASSERT_EQ(a.feed(green.data(), 2), AssembleStatus::Ok);
    ASSERT_EQ(a.endFrame(), AssembleStatus::Ok);
    EXPECT_EQ(a.percent(), 33);
    ASSERT_EQ(a.beginFrame(Frame(FrameKind::Blue, 8, 2, 2, 1, false)), AssembleStatus::Ok);
    ASSERT_EQ(a.feed(blue.data(), 2), AssembleStatus::Ok);
    ASSERT_EQ(a.endFrame(), AssembleStatus::Ok);
    EXPECT_FALSE(a.complete());
    ASSERT_EQ(a.beginFrame(Frame(FrameKind::Red, 8, 2, 2, 1, true)), AssembleStatus::Ok);
    ASSERT_EQ(a.feed(red.data(), 2), AssembleStatus::Ok);
    ASSERT_EQ(a.endFrame(), AssembleStatus::Ok);
    ASSERT_TRUE(a.complete());
    const detect::Bitmap24 page = a.takePage();
    EXPECT_EQ(page.pixel(0, 0), (RGB32{20, 10, 30}));
    EXPECT_EQ(page.pixel(1, 0), (RGB32{21, 11, 31}));
}

// A hand scanner does not know the height: the page grows until the device says it ended,
// across the blocks it is kept in, and comes out as one page.
TEST(ScanPageAssembler, UnknownHeightGrowsUntilTheEnd) {
    const int width = 40000; // a row of 120 000 bytes: 69 rows to a block
    const int rows = 150;
    ScanPageAssembler a;
    ASSERT_EQ(a.beginFrame(Frame(FrameKind::Gray, 8, width, width, -1)), AssembleStatus::Ok);
    EXPECT_EQ(a.percent(), -1);
    Bytes row(static_cast<std::size_t>(width));
    for (int y = 0; y < rows; ++y) {
        std::fill(row.begin(), row.end(), static_cast<std::uint8_t>(y));
        row[static_cast<std::size_t>(y)] = 255;
        ASSERT_EQ(a.feed(row.data(), row.size()), AssembleStatus::Ok);
    }
    ASSERT_EQ(a.endFrame(), AssembleStatus::Ok);
    const detect::Bitmap24 page = a.takePage();
    ASSERT_EQ(page.height(), rows);
    for (int y = 0; y < rows; ++y) {
        const auto v = static_cast<std::uint8_t>(y);
        EXPECT_EQ(page.pixel(0 == y ? 1 : 0, y), (RGB32{v, v, v})) << y;
        EXPECT_EQ(page.pixel(y, y), (RGB32{255, 255, 255})) << y;
        EXPECT_EQ(page.pixel(width - 1, y), (RGB32{v, v, v})) << y;
    }
}

// What a device may get wrong, and what the page then says.
TEST(ScanPageAssembler, RefusesWhatIsNotAWholePage) {
    const Bytes row{1, 2, 3, 4, 5, 6};
    {
        ScanPageAssembler a; // an end before the announced rows is not a page
        ASSERT_EQ(a.beginFrame(Frame(FrameKind::RGB, 8, 6, 2, 2)), AssembleStatus::Ok);
        ASSERT_EQ(a.feed(row.data(), row.size()), AssembleStatus::Ok);
        EXPECT_EQ(a.endFrame(), AssembleStatus::Incomplete);
        EXPECT_FALSE(a.complete());
        EXPECT_TRUE(a.takePage().isEmpty());
    }
    {
        ScanPageAssembler a; // nor an end inside a row of a page of unknown height
        ASSERT_EQ(a.beginFrame(Frame(FrameKind::RGB, 8, 6, 2, -1)), AssembleStatus::Ok);
        ASSERT_EQ(a.feed(row.data(), 4), AssembleStatus::Ok);
        EXPECT_EQ(a.endFrame(), AssembleStatus::Incomplete);
    }
    {
        ScanPageAssembler a; // bytes past the announced height are dropped
        ASSERT_EQ(a.beginFrame(Frame(FrameKind::RGB, 8, 6, 2, 1)), AssembleStatus::Ok);
        ASSERT_EQ(a.feed(row.data(), row.size()), AssembleStatus::Ok);
        ASSERT_EQ(a.feed(row.data(), row.size()), AssembleStatus::Ok);
        EXPECT_EQ(a.endFrame(), AssembleStatus::Ok);
        EXPECT_EQ(a.takePage().height(), 1);
    }
    {
        ScanPageAssembler a; // three-pass frames: sizes must agree, every channel must come
        ASSERT_EQ(a.beginFrame(Frame(FrameKind::Red, 8, 2, 2, 1, false)), AssembleStatus::Ok);
        ASSERT_EQ(a.feed(row.data(), 2), AssembleStatus::Ok);
        ASSERT_EQ(a.endFrame(), AssembleStatus::Ok);
        EXPECT_EQ(a.beginFrame(Frame(FrameKind::Green, 8, 3, 3, 1, false)),
                  AssembleStatus::Mismatch);
        EXPECT_EQ(a.beginFrame(Frame(FrameKind::Red, 8, 2, 2, 1, false)), AssembleStatus::Mismatch);
        ASSERT_EQ(a.beginFrame(Frame(FrameKind::Green, 8, 2, 2, 1, true)), AssembleStatus::Ok);
        ASSERT_EQ(a.feed(row.data(), 2), AssembleStatus::Ok);
        EXPECT_EQ(a.endFrame(), AssembleStatus::Incomplete); // blue never came
    }
    struct Bad {
        const char* name;
        FrameFormat format;
        AssembleStatus status;
    };
    const Bad bad[] = {
        {"4 bits", Frame(FrameKind::Gray, 4, 10, 20, 5), AssembleStatus::Unsupported},
        {"rows too short", Frame(FrameKind::RGB, 8, 5, 2, 5), AssembleStatus::Unsupported},
        {"no pixels", Frame(FrameKind::RGB, 8, 6, 0, 5), AssembleStatus::Unsupported},
        {"no rows", Frame(FrameKind::RGB, 8, 6, 2, 0), AssembleStatus::Unsupported},
        {"too wide", Frame(FrameKind::Gray, 8, 70000, 70000, 5), AssembleStatus::TooLarge},
        {"too many pixels", Frame(FrameKind::Gray, 8, 20000, 20000, 20000),
         AssembleStatus::TooLarge},
    };
    for (const Bad& b : bad) {
        ScanPageAssembler a;
        EXPECT_EQ(a.beginFrame(b.format), b.status) << b.name;
        EXPECT_FALSE(a.reason().empty()) << b.name;
    }
}

TEST(ScanPageAssembler, UnknownHeightStopsAtTheLimit) {
    ScanPageAssembler a;
    ASSERT_EQ(a.beginFrame(Frame(FrameKind::Gray, 8, 3, 3, -1)), AssembleStatus::Ok);
    const Bytes row(3, 0);
    AssembleStatus s = AssembleStatus::Ok;
    int fed = 0;
    while (s == AssembleStatus::Ok && fed <= detect::Bitmap24::kMaxSide) {
        s = a.feed(row.data(), row.size());
        ++fed;
    }
    EXPECT_EQ(s, AssembleStatus::TooLarge);
    EXPECT_EQ(fed, detect::Bitmap24::kMaxSide + 1);
}

TEST(DeviceList, DisplayNamesAndTheirDuplicates) {
    const QList<SaneDeviceInfo> devices = {
        {"pnm:0", QStringLiteral("Noname"), QStringLiteral("PNM file reader"), {}},
        {"pnm:1", QStringLiteral("Noname"), QStringLiteral("PNM file reader"), {}},
        {"epson:1", QStringLiteral("Acme"), QStringLiteral("Flat 1"), {}},
        {"net:a", QStringLiteral("ACME"), QStringLiteral("flat 1"), {}}, // same but for case
        {"v4l:/dev/video0", QString(), QStringLiteral("Camera"), {}},
        {"odd:0", QString(), QString(), {}},
    };
    EXPECT_EQ(
        SaneDisplayNames(devices),
        QStringList({QStringLiteral("Noname PNM file reader (pnm:0)"),
                     QStringLiteral("Noname PNM file reader (pnm:1)"),
                     QStringLiteral("Acme Flat 1 (epson:1)"), QStringLiteral("ACME flat 1 (net:a)"),
                     QStringLiteral("Camera"), QStringLiteral("odd:0")}));
}

// WIA first and once each, then the library's devices; names with "WIA" hidden but kept in
// place, so the devices after them still open the right device.
TEST(DeviceList, OrderHiddenNamesAndIndexRule) {
    const QList<SaneDeviceInfo> devices = {
        {"a:0", QStringLiteral("Acme"), QStringLiteral("Wia Bridge"), {}},
        {"b:0", QStringLiteral("Best"), QStringLiteral("Scan 2"), {}},
        {"c:0", QStringLiteral("HP"), QStringLiteral("Scanjet"), {}},
    };
    const DeviceList list = BuildDeviceList(
        {QStringLiteral("HP Scanjet"), QStringLiteral("hp scanjet"), QStringLiteral("Cam WIA")},
        devices);
    QStringList texts;
    QList<DeviceKind> kinds;
    for (const DeviceEntry& e : list.entries) {
        texts << e.text;
        kinds << e.kind;
    }
    EXPECT_EQ(texts, QStringList({QStringLiteral("HP Scanjet"), QStringLiteral("Cam WIA"),
                                  QStringLiteral("Best Scan 2"), QStringLiteral("HP Scanjet")}));
    EXPECT_EQ(kinds, QList<DeviceKind>({DeviceKind::dkWIA, DeviceKind::dkWIA, DeviceKind::dkSane,
                                        DeviceKind::dkSane}));
    EXPECT_EQ(list.saneNames.size(), 3);
    EXPECT_EQ(SaneDeviceFor(list, QStringLiteral("best scan 2")), QByteArray("b:0"));
    EXPECT_EQ(SaneDeviceFor(list, QStringLiteral("Acme Wia Bridge")), QByteArray("a:0"));
    EXPECT_TRUE(SaneDeviceFor(list, QStringLiteral("Gone")).isEmpty());
}

TEST(DeviceList, Preselection) {
    auto entries = [](QStringList texts) {
        QList<DeviceEntry> list;
        for (const QString& t : texts)
            list << DeviceEntry{t, DeviceKind::dkSane};
        return list;
    };
    struct Case {
        QStringList texts;
        QString remembered;
        int expected;
    };
    const Case cases[] = {
        {{"A", "Scanner B", "WIA-Scanner C"}, "scanner b", 1},
        {{"A", "Scanner B"}, "Gone", -1},
        {{"A", "Scanner B", "wia scan C"}, "", 2},
        {{"A", "My scanner", "Scanner B"}, "", 1},
        {{"Noname PNM file reader", "Noname frontend-tester"}, "", -1},
        {{}, "", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreselectDevice(entries(c.texts), c.remembered), c.expected)
            << c.texts.join(QLatin1Char('|')).toStdString() << " / " << c.remembered.toStdString();
}

TEST(DeviceList, QualityItems) {
    const std::pair<int, int> cases[] = {{300, 0}, {600, 1}, {900, 2},
                                         {650, 3}, {200, 3}, {19200, 3}};
    for (auto [dpi, index] : cases) {
        EXPECT_EQ(QualityIndexForDpi(dpi), index) << dpi;
        if (index < 3) {
            EXPECT_EQ(DpiForQualityIndex(index), dpi);
        }
    }
    EXPECT_EQ(DpiForQualityIndex(3), -1);
}

// Backends' words for their sources: which name a feeder, and which one a feeder scan sets
// (one side before both, the device's exact text).
TEST(FeederSource, TheFeederWordsOfASourceList) {
    struct Case {
        QStringList sources;
        QString feeder;
    };
    const Case cases[] = {
        {{"Flatbed", "Automatic Document Feeder"}, "Automatic Document Feeder"},
        {{"Flatbed", "ADF Duplex", "ADF Front", "ADF Back"}, "ADF Front"},
        {{"ADF Duplex", "Flatbed"}, "ADF Duplex"},
        {{"Flatbed", "adf"}, "adf"},
        {{"FlatBed", "Document Feeder"}, "Document Feeder"},
        {{"Normal", "Transparency Adapter", "Negative", "Slide"}, ""},
        {{"Flatbed", "Readfile", "ADFX"}, ""}, // "adf" and "feeder" as words only
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sources.join(QStringLiteral(", ")).toStdString());
        EXPECT_EQ(FeederSourceOf(c.sources), c.feeder);
    }
}

// What sane_start answers at the start of a sheet ends a feeder scan this way: no documents
// after a sheet is the stack's end, before any the empty feeder.
TEST(FeederSource, TheEndOfTheStack) {
    struct Case {
        bool good, noDocs, cancelled;
        int sheetsRead;
        SheetStart expected;
    };
    const Case cases[] = {
        {true, false, false, 0, SheetStart::Read},
        {true, false, false, 4, SheetStart::Read},
        {false, true, false, 0, SheetStart::Empty},
        {false, true, false, 1, SheetStart::EndOfStack},
        {false, true, false, 9, SheetStart::EndOfStack},
        {false, false, true, 0, SheetStart::Cancelled},
        {false, false, true, 3, SheetStart::Cancelled},
        {false, false, false, 0, SheetStart::Failed}, // a jam, an open cover, an I/O error
        {false, false, false, 2, SheetStart::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheetsRead);
        EXPECT_EQ(ClassifySheetStart(c.good, c.noDocs, c.cancelled, c.sheetsRead), c.expected);
    }
}

// The source travels with the request; a value this side does not know is refused.
TEST(FeederSource, TheRequestCarriesItsSource) {
    ScanRequest request;
    request.device = "test:0";
    request.dpi = 75;
    request.source = ScanSource::Feeder;
    const QByteArray bytes = protocol::Pack(request);
    ScanRequest read;
    protocol::FrameView frame{protocol::Message::Scan, bytes.constData(),
                              static_cast<std::size_t>(bytes.size())};
    ASSERT_TRUE(protocol::Unpack(frame, read));
    EXPECT_EQ(read.source, ScanSource::Feeder);
    EXPECT_EQ(read.dpi, 75);

    QByteArray bad = bytes;
    bad[bad.size() - 1] = 7; // the source is the last value; its last byte is its lowest
    protocol::FrameView badFrame{protocol::Message::Scan, bad.constData(),
                                 static_cast<std::size_t>(bad.size())};
    EXPECT_FALSE(protocol::Unpack(badFrame, read));
}
