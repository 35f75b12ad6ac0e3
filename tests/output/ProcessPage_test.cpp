#include "core/DecodePage.h"
#include "output/ProcessPage.h"
#include "tests/support/SamplePages.h"
#include "tests/support/ScriptedHost.h"

#include <gtest/gtest.h>

using namespace tilvane;
using tilvane::testing::ScriptedHost;

namespace {

/// A workspace holding sample page 1 as a freshly loaded page.
core::Workspace loadedSample() {
    core::Workspace ws;
    core::TDecodedPage page =
        core::DecodePageFile(tilvane::testing::SamplePage(1), core::TPageLoader::LoadJPG);
    EXPECT_EQ(page.status, core::TDecodeStatus::Ok);
    ws.doc.PageBitmap = std::move(page.bitmap);
    ws.doc.PageDPI = 300;
    ws.doc.PageName = QStringLiteral("/albums/stamps1.jpg");
    ws.doc.LayoutChanged = true;
    ws.doc.CounterAdvanced = true;
    ws.settings.OutputFolder = QStringLiteral("/nonexistent-output/");
    return ws;
}

} // namespace

TEST(ProcessPage, DetectsNamesAndPreviewsEveryStampOfAPage) {
    core::Workspace ws = loadedSample();
    detect::TDetectionState state;
    ScriptedHost host;
    output::ProcessPage(ws, state, host);

    const core::PageDocument& doc = ws.doc;
    EXPECT_FALSE(doc.LayoutChanged);
    EXPECT_FALSE(doc.CounterAdvanced);
    EXPECT_EQ(ws.settings.ProcessCount, 1);
    EXPECT_EQ(doc.PageWidth, 2480);
    EXPECT_EQ(doc.PageHeight, 3508);
    ASSERT_EQ(doc.Splits.size(), 12u);
    EXPECT_EQ(doc.selected, 0);
    ASSERT_EQ(doc.StampBitmaps.size(), 12u);
    ASSERT_EQ(doc.PreviewImages.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        const core::TFrame& f = doc.Splits[i];
        EXPECT_EQ(f.filename, QStringLiteral("stamps1_%1.jpg").arg(i + 1));
        EXPECT_EQ(f.method, core::kMethodDetected);
        EXPECT_EQ(f.ScanDPI, 300);
        EXPECT_EQ(f.directory, QStringLiteral("/albums/"));
        EXPECT_EQ(f.rotangle, 0);
        EXPECT_TRUE(f.changed);
        ASSERT_TRUE(doc.StampBitmaps[i]);
        EXPECT_LE(doc.StampBitmaps[i]->height(), 250);
        EXPECT_EQ(doc.StampBitmaps[i]->OutWidth, static_cast<int>(std::nearbyint(f.width)));
    }
    // Reading order: rows of stamps from the top, each row from the left.
    for (int i = 1; i < 12; ++i) {
        const core::TFrame& a = doc.Splits[i - 1];
        const core::TFrame& b = doc.Splits[i];
        EXPECT_TRUE(b.centerpt.Y > a.centerpt.Y + a.height / 2 || b.centerpt.X > a.centerpt.X) << i;
    }
    EXPECT_EQ(host.progress.first(), QStringLiteral("init"));
    EXPECT_TRUE(host.progress.contains(QStringLiteral("48 Finding splits")));
    EXPECT_TRUE(host.progress.contains(QStringLiteral("75 Finding splits")));
    EXPECT_EQ(host.progress.last(), QStringLiteral("100 Cropping stamp #12"));
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST(ProcessPage, WithoutAutomaticDetectionThePageArrivesWithoutSplits) {
    core::Workspace ws = loadedSample();
    ws.settings.AutoSplit = false;
    detect::TDetectionState state;
    ScriptedHost host;
    host.visible = true; // opened by the loader
    output::ProcessPage(ws, state, host, output::TPreviews::Extract);
    EXPECT_TRUE(ws.doc.Splits.empty());
    EXPECT_EQ(ws.doc.selected, -1);
    EXPECT_EQ(ws.doc.PageWidth, 2480);
    EXPECT_EQ(ws.settings.ProcessCount, 1);
    EXPECT_TRUE(host.progress.isEmpty()) << "the open progress display is left as it is";
}
