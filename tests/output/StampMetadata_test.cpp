// What a saved stamp says about itself: its true size, its XMP metadata read back with exiv2,
// and its row in the output folder's manifest.
#include "output/Manifest.h"
#include "output/SaveStamps.h"
#include "output/StampMeasure.h"
#include "output/XmpMetadata.h"
#include "tests/output/StampFiles.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <QDir>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

using namespace tilvane;
namespace tt = tilvane::testing;
using core::Rotations;
using core::StampFileFormat;

// The table walks the DPI fallback: the split's ScanDPI when non-zero, else the page DPI passed
// in, else 96. Each side becomes pixels / DPI * 25.4, shown with one decimal; for example 100 px
// at 150 DPI is 16.93, shown as "16.9", and 140 px is 23.71, shown as "23.7". A quarter turn
// either way exchanges the two sides, while a half turn does not.
TEST(StampMeasure, MillimetresFromTheSplitAndTheDpi) {
    struct Case {
        long double width, height;
        int scanDPI, pageDPI;
        Rotations rotate;
        const char* text;
    } cases[] = {
        {300, 600, 300, 96, Rotations::rotNone, "25.4 x 50.8 mm"},    // the split's own DPI
        {150, 75, 0, 150, Rotations::rotNone, "25.4 x 12.7 mm"},      // else the page's
        {96, 48, 0, 0, Rotations::rotNone, "25.4 x 12.7 mm"},         // else 96
        {100, 140, 150, 150, Rotations::rotNone, "16.9 x 23.7 mm"},   // rounded to one decimal
        {100, 140, 150, 150, Rotations::rotRight, "23.7 x 16.9 mm"},  // a quarter turn
        {100, 140, 150, 150, Rotations::rotLeft, "23.7 x 16.9 mm"},   // exchanges the sides
        {100, 140, 150, 150, Rotations::rot180, "16.9 x 23.7 mm"},
        {7087, 9449, 600, 600, Rotations::rotNone, "300.0 x 400.0 mm"}, // 300.0008, 399.9907
        {0.04L, 1, 1200, 1200, Rotations::rotNone, "0.0 x 0.0 mm"},
    };
    // Each case fills a fresh frame, so every field that the table does not set keeps its default.
    for (const Case& c : cases) {
        core::StampFrame f;
        f.width = c.width;
        f.height = c.height;
        f.ScanDPI = c.scanDPI;
        f.rotate = c.rotate;
        // The streamed text names the failing case, because a table loop alone would report only
        // the expected and actual strings.
        EXPECT_EQ(output::StampSizeText(f, c.pageDPI), QLatin1String(c.text))
            << c.width << " x " << c.height << " at " << c.scanDPI << "/" << c.pageDPI;
    }
    // The centre follows the same DPI rule: ScanDPI 300 outranks the page's 96, so 300 px is one
    // inch, or 25.4 mm, and 150 px is 12.7 mm.
    core::StampFrame f;
    f.centerpt = {300, 150};
    f.ScanDPI = 300;
    const output::StampMillimetres mm = output::MeasureStamp(f, 96);
    EXPECT_DOUBLE_EQ(mm.centreX, 25.4);
    EXPECT_DOUBLE_EQ(mm.centreY, 12.7);
    // The pairs expect angles above 180 to come back less 360, so 359.5 becomes -0.5 and 190
    // becomes -170. 180 itself stays 180, and small angles pass through unchanged.
    for (const auto& [angle, expected] :
         {std::pair{0.0L, 0.0}, {359.5L, -0.5}, {180.0L, 180.0}, {190.0L, -170.0}, {3.25L, 3.25}}) {
        // The same frame is reused on each pass; only rotangle changes between checks.
        f.rotangle = angle;
        EXPECT_DOUBLE_EQ(output::SignedAngle(f), expected);
    }
}

namespace {

// Every test gets its own temporary home, output folder, workspace and scripted host, so saves and
// manifests never carry over between tests.
class SavedStamps : public ::testing::Test {
  protected:
    void SetUp() override {
        // An ASSERT inside SetUp stops the test before its body runs if the data folder cannot be
        // made.
        ws.dataFolder = home.configPath() + QStringLiteral("/Vantrel/Tilvane/");
        ASSERT_TRUE(QDir().mkpath(ws.dataFolder));
        ws.settings.OutputFolder = out.path() + QLatin1Char('/');
        // This gives three stamps, each 100 x 140 px at 150 DPI, spaced 120 px apart on a page
        // named /scans/album.png. The tests' file names album_1 to album_3, their source
        // "album.png" and the sizes 16.9 x 23.7 all follow from these values.
        tt::MakeStampPage(ws, host, 3, QStringLiteral("/scans/album.png"));
    }

    tt::TempHome home;
    QTemporaryDir out;
    core::Workspace ws;
    tt::ScriptedHost host;
};

// An absent key yields "<missing>", so it fails any comparison with a real value and shows plainly
// in the failure message.
std::string XmpValue(const Exiv2::XmpData& xmp, const char* key) {
    const auto it = xmp.findKey(Exiv2::XmpKey(key));
    return it == xmp.end() ? std::string("<missing>") : it->toString();
}

/// A minimal RFC 4180 reader: rows of fields.
std::vector<QStringList> ParseCsv(const QString& text) {
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // Rows end only at CR LF. A lone CR or LF outside quotes stays in the field, and inside quotes
    // every character is kept, line breaks included.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote stands for one literal quote; the ++i skips the
            // second quote.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            // A quote met outside quotes starts quoting but keeps what the field already holds.
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            row << field;
            rows.push_back(row);
            row.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // Text that does not end with CR LF leaves its last row pending and out of the result; this
    // check makes that fail loudly.
    EXPECT_TRUE(row.isEmpty() && field.isEmpty() && !quoted) << "the last row is not ended";
    return rows;
}

} // namespace

// The XMP of a written stamp gives back the values of its split, in each format that holds
// XMP.
TEST_F(SavedStamps, XmpOfEveryFormatReadsBackWithTheSplitsValues) {
    // Split 1 is the middle stamp, centred at (180, 80) px. At 150 DPI that is 30.48 and 13.55 mm,
    // expected as "30.5" and "13.5".
    core::StampFrame& f = ws.doc.Splits[1];
    f.rotate = Rotations::rotRight;
    f.fliphorz = true;
    // SignedAngle turns 358.5 into -1.5, which the XMP writes with two decimals as "-1.50".
    f.rotangle = 358.5L;
    // The corners are recomputed after the turn, flip and angle change, as MakeStampPage does for
    // each split.
    detect::UpdateCorners(f);
    // A control character that XML cannot hold is left out, not the whole packet.
    f.description = QStringLiteral("Mi 123, \"Penny\" \x01– Øland");
    struct Format {
        StampFileFormat format;
        const char* extension;
    } formats[] = {{StampFileFormat::sffJPEG, "jpg"},
                   {StampFileFormat::sffPNG, "png"},
                   {StampFileFormat::sffTIFF, "tif"}};
    for (const Format& fmt : formats) {
        SCOPED_TRACE(fmt.extension);
        // Each pass saves all three stamps again in the new format, with quality 85. The file for
        // split 1 is album_2 because the names count from 1.
        output::SetFileFormat(ws, static_cast<int>(fmt.format), 85);
        ASSERT_EQ(output::SaveAll(ws, host), output::SaveAllResult::Saved);
        const QString path = out.filePath(QStringLiteral("album_2.") + fmt.extension);
        // ImageFactory::open returns an owning pointer, and the ASSERT stops this format's checks
        // if it is null.
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        ASSERT_TRUE(image.get());
        image->readMetadata();
        const Exiv2::XmpData& xmp = image->xmpData();
        EXPECT_EQ(XmpValue(xmp, "Xmp.xmp.CreatorTool"), "Tilvane");
        // Only the file name of the page path is kept; the /scans folder is dropped.
        EXPECT_EQ(XmpValue(xmp, "Xmp.dc.source"), "album.png");
        // exiv2 prints a language-alternative value with its lang prefix. The expected text also
        // shows that the \x01 is dropped while the rest of the description survives.
        EXPECT_EQ(XmpValue(xmp, "Xmp.dc.description"),
                  "lang=\"x-default\" Mi 123, \"Penny\" – Øland");
        EXPECT_EQ(XmpValue(xmp, "Xmp.tilvane.SourcePage"), "album.png");
        EXPECT_EQ(XmpValue(xmp, "Xmp.tilvane.PageNumber"), "1");
        EXPECT_EQ(XmpValue(xmp, "Xmp.tilvane.CentreXmm"), "30.5"); // 180 px at 150 DPI
        EXPECT_EQ(XmpValue(xmp, "Xmp.tilvane.CentreYmm"), "13.5");
        // Width and height are expected as the split's own sides, not exchanged by its quarter
        // turn, unlike StampSizeText.
        EXPECT_EQ(XmpValue(xmp, "Xmp.tilvane.WidthMm"), "16.9");
        EXPECT_EQ(XmpValue(xmp, "Xmp.tilvane.HeightMm"), "23.7");
        EXPECT_EQ(XmpValue(xmp, "Xmp.tilvane.AngleDegrees"), "-1.50");
        EXPECT_EQ(XmpValue(xmp, "Xmp.tilvane.TurnDegrees"), "90");
        EXPECT_EQ(XmpValue(xmp, "Xmp.tilvane.FlipHorizontal"), "True");
        EXPECT_EQ(XmpValue(xmp, "Xmp.tilvane.FlipVertical"), "False");
        EXPECT_EQ(XmpValue(xmp, "Xmp.tilvane.DPI"), "150");
        // The date must parse as ISO and lie within two minutes of now, which allows for a slow
        // run.
        const std::string created = XmpValue(xmp, "Xmp.xmp.CreateDate");
        const QDateTime when = QDateTime::fromString(QString::fromStdString(created), Qt::ISODate);
        EXPECT_TRUE(when.isValid()) << created;
        EXPECT_LT(std::abs(when.secsTo(QDateTime::currentDateTime())), 120);
    }
    // Without a description the property is left out rather than written empty.
    const QString first = out.filePath(QStringLiteral("album_1.tif"));
    // The TIFF pass ran last, so album_1.tif exists; it belongs to split 0, which never got a
    // description.
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(first).toStdString());
    image->readMetadata();
    EXPECT_EQ(XmpValue(image->xmpData(), "Xmp.dc.description"), "<missing>");
}

// Two saves into one folder: one header, a row per stamp and save, and a description with a
// comma, a quote and a line break read back whole.
TEST_F(SavedStamps, ManifestGrowsByARowPerStampAndSaveWithTheHeaderOnce) {
    // A comma, quotes and a line break together force the CSV writer to quote the field and double
    // the inner quotes.
    ws.doc.Splits[0].description = QStringLiteral("Scott 12, \"inverted\"\nsecond line");
    output::SetFileFormat(ws, static_cast<int>(StampFileFormat::sffJPEG), 85);
    ASSERT_EQ(output::SaveAll(ws, host), output::SaveAllResult::Saved);
    output::SetFileFormat(ws, static_cast<int>(StampFileFormat::sffPNG), 85);
    ASSERT_EQ(output::SaveAll(ws, host), output::SaveAllResult::Saved);

    const QByteArray bytes = tt::ReadFileBytes(out.filePath(QStringLiteral("stamps.csv")));
    const std::vector<QStringList> rows = ParseCsv(QString::fromUtf8(bytes));
    // Seven rows: the header once, plus three JPEG rows and three PNG rows.
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0].join(QLatin1Char(',')),
              QStringLiteral("file,page,page number,centre x (mm),centre y (mm),width (mm),"
                             "height (mm),angle (degrees),turn (degrees),flips,dpi,description,"
                             "written at"));
    const QStringList files = {"album_1.jpg", "album_2.jpg", "album_3.jpg",
                               "album_1.png", "album_2.png", "album_3.png"};
    // Columns 5, 6, 9, 10 and 12 hold width, height, flips, DPI and the write time. "none" is
    // expected because no split in this test is flipped.
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(rows[i + 1].size(), 13) << i;
        EXPECT_EQ(rows[i + 1][0], files[i]);
        EXPECT_EQ(rows[i + 1][1], QStringLiteral("album.png"));
        EXPECT_EQ(rows[i + 1][2], QStringLiteral("1"));
        EXPECT_EQ(rows[i + 1][5], QStringLiteral("16.9"));
        EXPECT_EQ(rows[i + 1][6], QStringLiteral("23.7"));
        EXPECT_EQ(rows[i + 1][9], QStringLiteral("none"));
        EXPECT_EQ(rows[i + 1][10], QStringLiteral("150"));
        EXPECT_TRUE(QDateTime::fromString(rows[i + 1][12], Qt::ISODate).isValid());
    }
    // Rows 1 and 4 are album_1 in each format, which is split 0. Row 2 is split 1, which has no
    // description.
    EXPECT_EQ(rows[1][11], ws.doc.Splits[0].description);
    EXPECT_EQ(rows[4][11], ws.doc.Splits[0].description);
    EXPECT_EQ(rows[2][11], QString());

    // Turned off, a save leaves the manifest as it was.
    ws.settings.WriteManifest = false;
    // With the manifest off, this TIFF save must leave stamps.csv byte for byte as it was.
    output::SetFileFormat(ws, static_cast<int>(StampFileFormat::sffTIFF), 85);
    ASSERT_EQ(output::SaveAll(ws, host), output::SaveAllResult::Saved);
    EXPECT_EQ(tt::ReadFileBytes(out.filePath(QStringLiteral("stamps.csv"))), bytes);
}

// Two processes appending at once: every row arrives whole, rows never interleave, and the
// header is written once.
TEST(Manifest, TwoProcessesAppendingAtOnceLeaveWholeRows) {
    QTemporaryDir out;
    constexpr int kRows = 300;
    auto appendRows = [&](const QString& tag) {
        output::StampRecord r;
        r.page = QStringLiteral("page.jpg");
        // Each row runs past 500 bytes and holds a comma, a quote and a line break, so a torn or
        // interleaved write would break the parse or the row checks below.
        r.description = QString(500, QLatin1Char('x')) + QStringLiteral(",\"\n") + tag;
        r.written = QDateTime::currentDateTime();
        for (int i = 0; i < kRows; ++i) {
            r.file = tag + QString::number(i) + QStringLiteral(".jpg");
            if (!output::AppendManifestRow(out.path(), r, nullptr))
                return false;
        }
        return true;
    };
    // Both children are forked before either is awaited, so their appends overlap.
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        // A child leaves through _exit, skipping atexit handlers and stdio flushing inherited from
        // the test runner. Its status is 0 only if all 300 appends succeeded.
        if (children[c] == 0)
            _exit(appendRows(c == 0 ? QStringLiteral("a") : QStringLiteral("b")) ? 0 : 1);
    }
    for (pid_t child : children) {
        int status = 0;
        // Waiting on each child in turn reaps both, and exit code 0 is the only success.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::vector<QStringList> rows =
        ParseCsv(QString::fromUtf8(tt::ReadFileBytes(out.filePath(QStringLiteral("stamps.csv")))));
    // 601 rows: one header, which was written once, plus 300 rows from each child.
    ASSERT_EQ(rows.size(), 1u + 2 * kRows);
    EXPECT_EQ(rows[0][0], QStringLiteral("file"));
    int next[2] = {0, 0};
    for (std::size_t i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 13) << i;
        const int c = rows[i][0].startsWith(QLatin1Char('a')) ? 0 : 1;
        const QString tag = c == 0 ? QStringLiteral("a") : QStringLiteral("b");
        // Each process's rows come in its own order.
        EXPECT_EQ(rows[i][0], tag + QString::number(next[c]++) + QStringLiteral(".jpg"));
        // The description's tail is checked because a row cut short would lose it.
        EXPECT_TRUE(rows[i][11].endsWith(QStringLiteral(",\"\n") + tag));
    }
}

// A row cut off by a writer that died is ended before the next row, which stays whole.
TEST(Manifest, ARowLeftUnendedIsClosedBeforeTheNextOne) {
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("stamps.csv"));
    output::StampRecord r;
    r.file = QStringLiteral("a.jpg");
    r.written = QDateTime::currentDateTime();
    // The first append creates the file with its header.
    ASSERT_TRUE(output::AppendManifestRow(out.path(), r, nullptr));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        // These bytes end without a line ending, like a row from a writer that stopped partway.
        f.write("half.jpg,page.j");
    }
    r.file = QStringLiteral("b.jpg");
    ASSERT_TRUE(output::AppendManifestRow(out.path(), r, nullptr));
    const QList<QByteArray> lines = tt::ReadFileBytes(path).split('\n');
    // Splitting on LF gives the header, a, half, b, and the empty piece after the last line
    // ending.
    ASSERT_EQ(lines.size(), 5); // header, a, half, b, and the empty rest after the last end
    // The partial row keeps its bytes and is closed with CR LF, so only a CR remains before the
    // split point.
    EXPECT_EQ(lines[2], "half.jpg,page.j\r");
    EXPECT_TRUE(lines[3].startsWith("b.jpg,"));
}
