// Scanning every sheet of a document feeder, on the test device's feeder (which runs empty
// after a number of sheets of its own): the sheets arrive one by one, in order, with the
// scan's resolution; a cancel keeps the sheets before it and leaves the scanner fit for the
// next scan.
#include "scan/SaneScanner.h"
#include "scan/protocol/FeederSource.h"
#include "tests/scan/support/SaneTestSupport.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace tilvane;
using scan::ScanResult;

namespace {

const QByteArray kTest = "test:0";

struct FeederRun {
    QList<std::shared_ptr<scan::ScanOutcome>> sheets;
    std::shared_ptr<scan::ScanOutcome> outcome; ///< null when the scan did not end in time
};

/// One feeder scan, waited for; `onSheet` runs for each sheet as it arrives.
FeederRun ScanFeeder(scan::SaneScanner& scanner, int dpi,
                     const std::function<void(quint64, int)>& onSheet = {}) {
    FeederRun run;
    quint64 job = 0;
    const auto sheet = QObject::connect(&scanner, &scan::SaneScanner::sheetScanned,
                                        [&](quint64 j, std::shared_ptr<scan::ScanOutcome> s) {
                                            if (j != job)
                                                return;
                                            run.sheets << s;
                                            if (onSheet)
                                                onSheet(job, static_cast<int>(run.sheets.size()));
                                        });
    const auto ended = QObject::connect(&scanner, &scan::SaneScanner::scanEnded,
                                        [&](quint64 j, std::shared_ptr<scan::ScanOutcome> o) {
                                            if (j == job)
                                                run.outcome = std::move(o);
                                        });
    job = scanner.startScan(kTest, dpi, scan::ScanSource::Feeder);
    (void)QTest::qWaitFor([&] { return run.outcome != nullptr; }, 60000);
    QObject::disconnect(sheet);
    QObject::disconnect(ended);
    return run;
}

QStringList SourcesOf(scan::SaneScanner& scanner, const QByteArray& device) {
    QStringList sources;
    bool answered = false;
    quint64 request = 0;
    const auto c = QObject::connect(&scanner, &scan::SaneScanner::sourcesListed,
                                    [&](quint64 r, QByteArray, QStringList list) {
                                        if (r == request) {
                                            sources = list;
                                            answered = true;
                                        }
                                    });
    request = scanner.listSources(device);
    (void)QTest::qWaitFor([&] { return answered; }, 30000);
    QObject::disconnect(c);
    return sources;
}

/// Every sheet is whole, numbered in order from 1, of the flatbed page's size and resolution.
void ExpectSheetsInOrder(const FeederRun& run, const detect::Bitmap24& flatbed, int dpi) {
    for (int i = 0; i < run.sheets.size(); ++i) {
        SCOPED_TRACE(i);
        const scan::ScanOutcome& s = *run.sheets[i];
        EXPECT_EQ(s.result, ScanResult::Scanned);
        EXPECT_EQ(s.sheets, i + 1);
        EXPECT_EQ(s.dpi, dpi);
        EXPECT_EQ(s.page.width(), flatbed.width());
        EXPECT_EQ(s.page.height(), flatbed.height());
    }
}

} // namespace

// The sources of a device with a feeder and of one without; then the whole stack, which the
// same process scans again in full, and a flatbed scan after it still gives one page.
TEST(FeederScan, EverySheetArrivesInOrderWithTheScansResolution) {
    scan::SaneScanner scanner(tilvane::testing::TestDevice("Grid"));
    EXPECT_FALSE(scan::FeederSourceOf(SourcesOf(scanner, kTest)).isEmpty());
    EXPECT_TRUE(scan::FeederSourceOf(SourcesOf(scanner, "pnm:0")).isEmpty());

    const auto flatbed = tilvane::testing::ScanAndWait(scanner, kTest, 75);
    ASSERT_TRUE(flatbed.outcome);
    ASSERT_EQ(flatbed.outcome->result, ScanResult::Scanned);
    ASSERT_EQ(flatbed.outcome->sheets, 0);

    const FeederRun first = ScanFeeder(scanner, 75);
    ASSERT_TRUE(first.outcome);
    ASSERT_EQ(first.outcome->result, ScanResult::Scanned) << first.outcome->detail.toStdString();
    // The test device decides how many sheets its feeder holds; the scan reports all it got.
    const int stack = static_cast<int>(first.sheets.size());
    ASSERT_GE(stack, 2);
    EXPECT_EQ(first.outcome->sheets, stack);
    EXPECT_TRUE(first.outcome->page.isEmpty());
    ExpectSheetsInOrder(first, flatbed.outcome->page, 75);

    const FeederRun again = ScanFeeder(scanner, 75);
    ASSERT_TRUE(again.outcome);
    EXPECT_EQ(again.outcome->result, ScanResult::Scanned);
    EXPECT_EQ(again.sheets.size(), stack);

    const auto after = tilvane::testing::ScanAndWait(scanner, kTest, 75);
    ASSERT_TRUE(after.outcome);
    EXPECT_EQ(after.outcome->result, ScanResult::Scanned);
    EXPECT_EQ(after.outcome->page.width(), flatbed.outcome->page.width());
}

// Cancel as the second sheet arrives (each sheet takes most of a second): the scan ends as
// cancelled, the two sheets stay delivered and nothing comes after them; the next feeder scan
// gives the whole stack.
TEST(FeederScan, CancelKeepsTheSheetsBeforeIt) {
    scan::SaneScanner scanner(tilvane::testing::TestDevice("Grid"));
    const FeederRun whole = ScanFeeder(scanner, 75);
    ASSERT_TRUE(whole.outcome);
    ASSERT_EQ(whole.outcome->result, ScanResult::Scanned);
    const int stack = static_cast<int>(whole.sheets.size());
    ASSERT_GE(stack, 3);

    scanner.setPresets(tilvane::testing::TestDevice(
        "Grid", {{"read-delay", "yes"}, {"read-delay-duration", "20000"}}));
    const FeederRun cancelled = ScanFeeder(scanner, 75, [&](quint64 job, int count) {
        if (count == 2)
            scanner.cancel(job);
    });
    ASSERT_TRUE(cancelled.outcome) << "the cancelled scan did not end";
    EXPECT_EQ(cancelled.outcome->result, ScanResult::Cancelled);
    EXPECT_EQ(cancelled.sheets.size(), 2);
    ExpectSheetsInOrder(cancelled, whole.sheets.front()->page, 75);

    scanner.setPresets(tilvane::testing::TestDevice("Grid"));
    const FeederRun next = ScanFeeder(scanner, 75);
    ASSERT_TRUE(next.outcome);
    EXPECT_EQ(next.outcome->result, ScanResult::Scanned);
    EXPECT_EQ(next.sheets.size(), stack);
}
