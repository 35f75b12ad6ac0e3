// Stamps printed to a PDF file lie on its pages at their true size, as many per sheet as fit.
#include "output/PrintLayout.h"
#include "tests/output/StampFiles.h"
#include "tests/support/QtApp.h"
#include "tests/support/ScriptedHost.h"
#include "ui/print/StampPrinting.h"

#include <gtest/gtest.h>

#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace tilvane;
namespace tt = tilvane::testing;

// Checks printing two ways: LayOutForPrint is fed tables of stamp sizes and its placements are
// compared field by field, and PrintStamps writes a real PDF whose page count, paper size and
// embedded images are read back with pdfinfo and pdfimages through RunTool. Per the cases, stamps
// go left to right in a row, a new row starts below the row's tallest stamp plus the gap and label
// height, and a stamp that cannot fit below starts a new sheet. The PDF test also checks that
// printing leaves each frame's saved state untouched.
TEST(PrintLayout, StampsFillRowsThenSheetsAtTheirOwnSize) {
    // The area is 100 by 60, with a gap of 5 between stamps and 5 for each label, so the next row
    // starts 10 below the row's tallest stamp.
    output::PrintLayoutParams p;
    p.areaWidth = 100;
    p.areaHeight = 60;
    p.gap = 5;
    p.labelHeight = 5;
    using Sizes = std::vector<std::pair<double, double>>;
    // A 100 by 55 stamp fits exactly because its label counts against the height, 55 + 5 = 60. Two
    // 60-wide stamps cannot share a row (65 + 60 > 100), and a row at y 40 would end at 40 + 30 +
    // 5 = 75 > 60, so each 60-wide stamp gets its own sheet; a stamp wider than 100 is placed
    // alone with fits false.
    struct Case {
        const char* name;
        Sizes sizes;
        // Expected placements read as sheet, x, y, width, height, fits, the order the loop
        // compares. Three 30-wide stamps sit at x 0, 35 and 70, the last ending at exactly 100; a
        // fourth would end at 135, so it wraps to y 25 + 5 + 5 = 35 below the 25-tall stamp.
        std::vector<output::PrintPlacement> expected;
    } cases[] = {
        {"three in a row", {{30, 20}, {30, 20}, {30, 20}},
         {{0, 0, 0, 30, 20, true}, {0, 35, 0, 30, 20, true}, {0, 70, 0, 30, 20, true}}},
        {"the fourth starts a row below the highest", {{30, 20}, {30, 25}, {30, 20}, {30, 20}},
         {{0, 0, 0, 30, 20, true}, {0, 35, 0, 30, 25, true}, {0, 70, 0, 30, 20, true},
          {0, 0, 35, 30, 20, true}}},
        {"a row that does not fit starts a sheet", {{60, 30}, {60, 30}, {60, 20}},
         {{0, 0, 0, 60, 30, true}, {1, 0, 0, 60, 30, true}, {2, 0, 0, 60, 20, true}}},
        {"exactly fitting", {{100, 55}}, {{0, 0, 0, 100, 55, true}}},
        {"too large: alone on its sheet", {{20, 20}, {120, 30}, {20, 20}},
         {{0, 0, 0, 20, 20, true}, {1, 0, 0, 120, 30, false}, {2, 0, 0, 20, 20, true}}},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the case name to any failure; a count mismatch makes the ASSERT end
        // the whole test, not only that case.
        SCOPED_TRACE(c.name);
        const auto got = output::LayOutForPrint(c.sizes, p);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].sheet, c.expected[i].sheet) << i;
            EXPECT_DOUBLE_EQ(got[i].x, c.expected[i].x) << i;
            EXPECT_DOUBLE_EQ(got[i].y, c.expected[i].y) << i;
            EXPECT_DOUBLE_EQ(got[i].width, c.expected[i].width) << i;
            EXPECT_DOUBLE_EQ(got[i].height, c.expected[i].height) << i;
            EXPECT_EQ(got[i].fits, c.expected[i].fits) << i;
        }
    }
}

namespace {

// Returns the tool's standard output; a wait beyond 30 seconds is recorded as a failure, yet
// whatever output was read is still returned.
QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Printed to a PDF: an A4 page holding every stamp as an image of its own pixels drawn at
// the page's 150 DPI, i.e. at 1:1.
TEST(StampPrinting, APdfHoldsTheStampsAtTheirTrueSize) {
    tt::EnsureQtApp();
    core::Workspace ws;
    tt::ScriptedHost host;
    tt::MakeStampPage(ws, host, 3, QStringLiteral("/scans/album.jpg"));
    // Every frame is first marked saved and unchanged so the final checks can tell whether
    // printing altered that state.
    for (core::StampFrame& f : ws.doc.Splits) {
        f.changed = false;
        f.nameinfo = core::FileNameResult::fnSaved;
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("stamps.pdf"));
    // The printer writes to the PDF file, and the page size is fixed to A4 so pdfinfo can report
    // it.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QString reason;
    ASSERT_TRUE(ui::PrintStamps(ws, host, printer, &reason)) << reason.toStdString();

    EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {pdf}).contains(
        QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("(A4)")));
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    const QStringList lines = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                  .mid(2);
    // pdfimages -list prints two header lines, which mid(2) drops, then one line per image; three
    // stamps must give three images.
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
    for (const QString& line : lines) {
        // simplified collapses runs of spaces so the split yields one field per column. By the
        // header, fields 3 and 4 are the pixel size and 12 and 13 the resolution: 100 by 140
        // pixels at 150 ppi print about 16.9 by 23.7 mm, and field 0 puts every image on page 1.
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        ASSERT_GE(f.size(), 14);
        EXPECT_EQ(f[0], QStringLiteral("1"));
        EXPECT_EQ(f[3], QStringLiteral("100"));
        EXPECT_EQ(f[4], QStringLiteral("140"));
        EXPECT_EQ(f[12], QStringLiteral("150")) << line.toStdString();
        EXPECT_EQ(f[13], QStringLiteral("150")) << line.toStdString();
    }
    // The full-size stamps made for the paper are previews again, and saved stamps stay
    // saved.
    for (std::size_t i = 0; i < ws.doc.Splits.size(); ++i) {
        // Both images must exist before their widths can be compared.
        ASSERT_TRUE(ws.doc.StampBitmaps[i] && ws.doc.PreviewImages[i]);
        EXPECT_EQ(ws.doc.StampBitmaps[i]->width(), ws.doc.PreviewImages[i]->width());
    }
    for (const core::StampFrame& f : ws.doc.Splits) {
        EXPECT_FALSE(f.changed);
        EXPECT_EQ(f.nameinfo, core::FileNameResult::fnSaved);
    }
}
