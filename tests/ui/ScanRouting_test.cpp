/*
 * Checks how StartScan chooses between an instant scan, the scanner dialog and doing nothing. The
 * choice depends on the trigger, the saved default scanner and DPI, and whether there are unsaved
 * stamps. A recording ScanService counts which path was taken. A scripted host supplies the yes or
 * no for the unsaved-stamps question and records each question asked.
 */
#include "core/PageDocument.h"
#include "core/Settings.h"
#include "tests/support/ScriptedHost.h"
#include "ui/commands/ScanRouting.h"
#include "ui/commands/ScanService.h"

#include <gtest/gtest.h>

using namespace tilvane;

namespace {

/// Records which way the window asked to scan.
struct RecordingScanner : ui::ScanService {
    // Counts calls to scan (the dialog path) and to instantScan; each route other than None is
    // expected to raise exactly one of them by one.
    int dialogs = 0;
    int instant = 0;
    void scan() override { ++dialogs; }
    void instantScan() override { ++instant; }
};

} // namespace

TEST(ScanRouting, EachTriggerTakesItsWay) {
    using ui::ScanRoute;
    using ui::ScanTrigger;
    // From the cases: the scan button goes instant only with a scanner named and at least 100 DPI
    // (100 goes instant, 99 and an empty name open the dialog). Choosing a scanner opens the
    // dialog. The default scan goes instant even with no scanner and DPI -1.
    struct Case {
        const char* scanner;
        int dpi;
        ScanTrigger trigger;
        ScanRoute route;
    } cases[] = {
        {"Noname PNM file reader", 600, ScanTrigger::ScanButton, ScanRoute::Instant},
        {"Noname PNM file reader", 100, ScanTrigger::ScanButton, ScanRoute::Instant},
        {"Noname PNM file reader", 99, ScanTrigger::ScanButton, ScanRoute::Dialog},
        {"Noname PNM file reader", 75, ScanTrigger::ScanButton, ScanRoute::Dialog},
        {"", 600, ScanTrigger::ScanButton, ScanRoute::Dialog},
        {"Noname PNM file reader", 600, ScanTrigger::ChooseScanner, ScanRoute::Dialog},
        {"", -1, ScanTrigger::DefaultScan, ScanRoute::Instant},
        {"Noname PNM file reader", 75, ScanTrigger::DefaultScan, ScanRoute::Instant},
    };
    // Fresh settings, document, host and scanner for each case, so every count starts at zero.
    for (const Case& c : cases) {
        core::Settings settings;
        settings.DefaultScanner = QString::fromLatin1(c.scanner);
        settings.ScanDPI = c.dpi;
        core::PageDocument doc;
        tilvane::testing::ScriptedHost host;
        RecordingScanner scanner;
        EXPECT_EQ(ui::StartScan(c.trigger, doc, settings, host, scanner), c.route);
        EXPECT_EQ(scanner.instant, c.route == ScanRoute::Instant ? 1 : 0);
        EXPECT_EQ(scanner.dialogs, c.route == ScanRoute::Dialog ? 1 : 0);
        EXPECT_TRUE(host.questions.isEmpty()); // nothing unsaved, nothing asked
    }
}

TEST(ScanRouting, UnsavedStampsAnsweredNoStartNothing) {
    core::Settings settings;
    settings.DefaultScanner = QStringLiteral("Noname PNM file reader");
    settings.ScanDPI = 300;
    core::PageDocument doc;
    // Two default splits with only the second marked changed are enough to raise the question.
    doc.Splits.resize(2);
    doc.Splits[1].changed = true;
    // Answering no returns None and calls neither path; answering yes goes on to the instant scan
    // these settings select. The question is asked exactly once either way.
    for (const bool yes : {false, true}) {
        tilvane::testing::ScriptedHost host;
        host.answers.push_back(yes);
        RecordingScanner scanner;
        const ui::ScanRoute route =
            ui::StartScan(ui::ScanTrigger::ScanButton, doc, settings, host, scanner);
        EXPECT_EQ(route, yes ? ui::ScanRoute::Instant : ui::ScanRoute::None);
        EXPECT_EQ(scanner.instant + scanner.dialogs, yes ? 1 : 0);
        ASSERT_EQ(host.questions.size(), 1);
        EXPECT_EQ(host.questions.front(),
                  QStringLiteral("There are unsaved stamps, are you sure to proceed?"));
    }
}
