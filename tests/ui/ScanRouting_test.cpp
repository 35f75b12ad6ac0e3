#include "core/PageDocument.h"
#include "core/Settings.h"
#include "tests/support/ScriptedHost.h"
#include "ui/main/ScanRouting.h"
#include "ui/main/ScanService.h"

#include <gtest/gtest.h>

using namespace tilvane;

namespace {

/// Records which way the window asked to scan.
struct RecordingScanner : ui::ScanService {
    int dialogs = 0;
    int instant = 0;
    void Scan() override { ++dialogs; }
    void InstantScan() override { ++instant; }
};

} // namespace

TEST(ScanRouting, EachTriggerTakesItsWay) {
    using ui::TScanRoute;
    using ui::TScanTrigger;
    struct Case {
        const char* scanner;
        int dpi;
        TScanTrigger trigger;
        TScanRoute route;
    } cases[] = {
        {"Noname PNM file reader", 600, TScanTrigger::ScanButton, TScanRoute::Instant},
        {"Noname PNM file reader", 100, TScanTrigger::ScanButton, TScanRoute::Instant},
        {"Noname PNM file reader", 99, TScanTrigger::ScanButton, TScanRoute::Dialog},
        {"Noname PNM file reader", 75, TScanTrigger::ScanButton, TScanRoute::Dialog},
        {"", 600, TScanTrigger::ScanButton, TScanRoute::Dialog},
        {"Noname PNM file reader", 600, TScanTrigger::ChooseScanner, TScanRoute::Dialog},
        {"", -1, TScanTrigger::DefaultScan, TScanRoute::Instant},
        {"Noname PNM file reader", 75, TScanTrigger::DefaultScan, TScanRoute::Instant},
    };
    for (const Case& c : cases) {
        core::Settings settings;
        settings.DefaultScanner = QString::fromLatin1(c.scanner);
        settings.ScanDPI = c.dpi;
        core::PageDocument doc;
        tilvane::testing::ScriptedHost host;
        RecordingScanner scanner;
        EXPECT_EQ(ui::StartScan(c.trigger, doc, settings, host, scanner), c.route);
        EXPECT_EQ(scanner.instant, c.route == TScanRoute::Instant ? 1 : 0);
        EXPECT_EQ(scanner.dialogs, c.route == TScanRoute::Dialog ? 1 : 0);
        EXPECT_TRUE(host.questions.isEmpty()); // nothing unsaved, nothing asked
    }
}

TEST(ScanRouting, UnsavedStampsAnsweredNoStartNothing) {
    core::Settings settings;
    settings.DefaultScanner = QStringLiteral("Noname PNM file reader");
    settings.ScanDPI = 300;
    core::PageDocument doc;
    doc.Splits.resize(2);
    doc.Splits[1].changed = true;
    for (const bool yes : {false, true}) {
        tilvane::testing::ScriptedHost host;
        host.answers.push_back(yes);
        RecordingScanner scanner;
        const ui::TScanRoute route =
            ui::StartScan(ui::TScanTrigger::ScanButton, doc, settings, host, scanner);
        EXPECT_EQ(route, yes ? ui::TScanRoute::Instant : ui::TScanRoute::None);
        EXPECT_EQ(scanner.instant + scanner.dialogs, yes ? 1 : 0);
        ASSERT_EQ(host.questions.size(), 1);
        EXPECT_EQ(host.questions.front(),
                  QStringLiteral("There are unsaved stamps, are you sure to proceed?"));
    }
}
