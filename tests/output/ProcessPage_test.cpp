/*
 * Runs the whole page pipeline on a decoded sample page or a generated scenario page and checks
 * the outcome. That outcome covers the splits found, named in reading order and cropped to
 * previews, the page flags cleared, the process counter raised, and the progress lines sent to a
 * scripted host. The helper gives each test an identically loaded workspace. RedetectPage is
 * expected to work only after ProcessPage has run on that workspace. Before that it returns false.
 * The same DetectionState is passed to every call on one workspace.
 */
#include "core/DecodePage.h"
#include "output/ProcessPage.h"
#include "output/RedetectPage.h"
#include "tests/support/SamplePages.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/pagegen/ScenarioPages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace tilvane;
using tilvane::testing::ScriptedHost;

namespace {

/// A workspace holding sample page 1 as a freshly loaded page.
core::Workspace loadedSample() {
    core::Workspace ws;
    core::DecodedPage page =
        core::DecodePageFile(tilvane::testing::SamplePage(1), core::PageLoader::LoadJPG);
    // EXPECT rather than ASSERT: a function that returns a value cannot use ASSERT_* in gtest, so
    // a failed decode still yields a workspace and the later checks fail instead.
    EXPECT_EQ(page.status, core::DecodeStatus::Ok);
    ws.doc.PageBitmap = std::move(page.bitmap);
    ws.doc.PageDPI = 300;
    // The folder part of this name becomes each split's directory and the base name its file name
    // prefix, as the first test checks with /albums/ and stamps1_N.jpg.
    ws.doc.PageName = QStringLiteral("/albums/stamps1.jpg");
    // Both flags start set so the first test can see ProcessPage clear them.
    ws.doc.LayoutChanged = true;
    ws.doc.CounterAdvanced = true;
    // A folder that does not exist, so the name check finds no taken file there.
    ws.settings.OutputFolder = QStringLiteral("/nonexistent-output/");
    return ws;
}

} // namespace

TEST(ProcessPage, DetectsNamesAndPreviewsEveryStampOfAPage) {
    core::Workspace ws = loadedSample();
    detect::DetectionState state;
    ScriptedHost host;
    // Called with the default previews argument; the test expects stamps and previews for all
    // twelve splits.
    output::ProcessPage(ws, state, host);

    const core::PageDocument& doc = ws.doc;
    EXPECT_FALSE(doc.LayoutChanged);
    EXPECT_FALSE(doc.CounterAdvanced);
    EXPECT_EQ(ws.settings.ProcessCount, 1);
    // 2480 by 3508 is the decoded sample's pixel size, copied into the page dimensions.
    EXPECT_EQ(doc.PageWidth, 2480);
    EXPECT_EQ(doc.PageHeight, 3508);
    ASSERT_EQ(doc.Splits.size(), 12u);
    // After detection the first split is selected.
    EXPECT_EQ(doc.selected, 0);
    ASSERT_EQ(doc.StampBitmaps.size(), 12u);
    ASSERT_EQ(doc.PreviewImages.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        const core::StampFrame& f = doc.Splits[i];
        EXPECT_EQ(f.filename, QStringLiteral("stamps1_%1.jpg").arg(i + 1));
        EXPECT_EQ(f.method, core::kMethodDetected);
        EXPECT_EQ(f.ScanDPI, 300);
        EXPECT_EQ(f.directory, QStringLiteral("/albums/"));
        EXPECT_EQ(f.rotangle, 0);
        EXPECT_TRUE(f.changed);
        ASSERT_TRUE(doc.StampBitmaps[i]);
        // Stamps are kept at preview size, at most 250 pixels high, while OutWidth keeps the
        // split's rounded full width.
        EXPECT_LE(doc.StampBitmaps[i]->height(), 250);
        EXPECT_EQ(doc.StampBitmaps[i]->OutWidth, static_cast<int>(std::nearbyint(f.width)));
    }
    // Reading order: rows of stamps from the top, each row from the left.
    for (int i = 1; i < 12; ++i) {
        const core::StampFrame& a = doc.Splits[i - 1];
        const core::StampFrame& b = doc.Splits[i];
        // A stamp follows its predecessor either by starting a lower row, its centre below the
        // predecessor's bottom edge, or by lying further right in the same row.
        EXPECT_TRUE(b.centerpt.Y > a.centerpt.Y + a.height / 2 || b.centerpt.X > a.centerpt.X) << i;
    }
    // Progress opens with an init line, passes the detection phase at 48 and 75 percent and ends
    // with the crop of the last stamp at 100.
    EXPECT_EQ(host.progress.first(), QStringLiteral("init"));
    EXPECT_TRUE(host.progress.contains(QStringLiteral("48 Finding splits")));
    EXPECT_TRUE(host.progress.contains(QStringLiteral("75 Finding splits")));
    EXPECT_EQ(host.progress.last(), QStringLiteral("100 Cropping stamp #12"));
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST(ProcessPage, WithoutAutomaticDetectionThePageArrivesWithoutSplits) {
    core::Workspace ws = loadedSample();
    ws.settings.AutoSplit = false;
    detect::DetectionState state;
    ScriptedHost host;
    host.visible = true; // opened by the loader
    output::ProcessPage(ws, state, host, output::Previews::Extract);
    EXPECT_TRUE(ws.doc.Splits.empty());
    // With no splits nothing is selected, shown as -1.
    EXPECT_EQ(ws.doc.selected, -1);
    EXPECT_EQ(ws.doc.PageWidth, 2480);
    EXPECT_EQ(ws.settings.ProcessCount, 1);
    EXPECT_TRUE(host.progress.isEmpty()) << "the open progress display is left as it is";
}

TEST(ProcessPage, RedetectingFollowsTheChosenDetector) {
    core::Workspace ws = loadedSample();
    detect::DetectionState state;
    ScriptedHost host;
    EXPECT_FALSE(output::RedetectPage(ws, state, host)) << "no page has been processed yet";
    output::ProcessPage(ws, state, host, output::Previews::Skip);
    // A copy of the standard detector's splits, kept to compare both later runs against.
    const std::vector<core::StampFrame> standard = ws.doc.Splits;
    ASSERT_EQ(standard.size(), 12u);

    // Enhanced: the same stamps in the same reading order, each rectangle tight inside the
    // grown standard one, named and previewed like any detected split.
    ws.settings.EnhancedDetection = true;
    ASSERT_TRUE(output::RedetectPage(ws, state, host));
    const core::PageDocument& doc = ws.doc;
    ASSERT_EQ(doc.Splits.size(), 12u);
    ASSERT_EQ(doc.PreviewImages.size(), 12u);
    EXPECT_EQ(doc.selected, 0);
    for (int i = 0; i < 12; ++i) {
        const core::StampFrame& f = doc.Splits[i];
        const core::StampFrame& s = standard[static_cast<std::size_t>(i)];
        EXPECT_EQ(f.filename, QStringLiteral("stamps1_%1.jpg").arg(i + 1));
        EXPECT_EQ(f.method, core::kMethodDetected);
        // Smaller area and a centre within a quarter of the standard size: the same stamp, framed
        // tighter.
        EXPECT_LT(f.width * f.height, s.width * s.height) << i;
        EXPECT_LT(std::fabs(f.centerpt.X - s.centerpt.X), s.width / 4) << i;
        EXPECT_LT(std::fabs(f.centerpt.Y - s.centerpt.Y), s.height / 4) << i;
    }

    // Back to standard: exactly the first result again.
    ws.settings.EnhancedDetection = false;
    ASSERT_TRUE(output::RedetectPage(ws, state, host));
    ASSERT_EQ(ws.doc.Splits.size(), standard.size());
    // Exact equality of all four corners of every split shows that switching back reproduces the
    // standard result, with nothing left over from the enhanced run.
    for (std::size_t i = 0; i < standard.size(); ++i)
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(ws.doc.Splits[i].rotpts[k].X, standard[i].rotpts[k].X);
            EXPECT_EQ(ws.doc.Splits[i].rotpts[k].Y, standard[i].rotpts[k].Y);
        }
}

// With the enhanced detector the window also runs the standard one and marks the frames the
// two disagree about: none on a plain page, the touching stamps the standard detector takes
// as one on a page of touching rows. The command line (no previews) shows no marks and runs
// no second detection.
TEST(ProcessPage, EnhancedFramesTheStandardDetectorDisagreesWithAreMarkedInTheWindowOnly) {
    struct Case {
        pagegen::Scenario scenario;
        bool someDisagree;
    };
    for (const Case c :
         {Case{pagegen::Scenario::Backgrounds, false}, Case{pagegen::Scenario::Touching, true}}) {
        // Each scenario page is generated once at 150 DPI and reused for both preview modes.
        const pagegen::ScenarioPage page = pagegen::GenerateScenarioPage(c.scenario, 150, 1);
        for (const output::Previews previews :
             {output::Previews::Extract, output::Previews::Skip}) {
            SCOPED_TRACE(std::string(pagegen::ScenarioName(c.scenario)) +
                         (previews == output::Previews::Extract ? " in the window"
                                                                : " on the command line"));
            core::Workspace ws;
            ws.doc.PageBitmap = page.bitmap;
            ws.doc.PageDPI = 150;
            ws.doc.PageName = QStringLiteral("/albums/page.jpg");
            ws.settings.EnhancedDetection = true;
            ws.settings.OutputFolder = QStringLiteral("/nonexistent-output/");
            detect::DetectionState state;
            ScriptedHost host;
            output::ProcessPage(ws, state, host, previews);
            ASSERT_FALSE(ws.doc.Splits.empty());
            // Counts the frames that carry the disagreement reason in their check flags.
            std::size_t disagree = 0;
            for (const core::StampFrame& f : ws.doc.Splits)
                disagree += core::HasReason(f.check, core::CheckReason::Disagreement) ? 1 : 0;
            if (c.someDisagree && previews == output::Previews::Extract) {
                // Some but not all frames disagree: only the touching stamps, not every frame of
                // the page.
                EXPECT_GT(disagree, 0u);
                EXPECT_LT(disagree, ws.doc.Splits.size());
            } else {
                EXPECT_EQ(disagree, 0u);
            }
            EXPECT_TRUE(host.messages.isEmpty());
        }
    }
}
