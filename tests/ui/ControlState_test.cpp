/*
 * Checks ComputeControlState, which derives every control's visibility, enabled state and caption
 * from a page document, the settings and whether add mode is on, with no window involved. Page
 * builds a document of a given size with a number of default splits, a selected index and a fixed
 * page path. The table test runs page, selection and mode combinations through the same checks,
 * and the settings test flips settings between two calls. The last test checks how ShowMapArray
 * turns debug maps into grey images.
 */
#include "core/PageDocument.h"
#include "core/Settings.h"
#include "ui/commands/ControlState.h"

#include <gtest/gtest.h>

using namespace tilvane;

namespace {

// The path has a folder and two dots; every state made from it expects the base name "page 7".
core::PageDocument Page(int width, int height, int splits, int selected) {
    core::PageDocument doc;
    doc.PageWidth = width;
    doc.PageHeight = height;
    doc.PageName = QStringLiteral("/albums/page 7.scan.jpg");
    doc.Splits.resize(splits);
    doc.selected = selected;
    return doc;
}

} // namespace

TEST(ControlState, BeforeAnyPageOnlyThePageCommandsAreOffered) {
    // A default document, which stands for no page loaded.
    const core::PageDocument empty;
    const ui::ControlState s = ui::ComputeControlState(empty, core::Settings{}, false);
    EXPECT_TRUE(s.placeholders);
    EXPECT_FALSE(s.addStampButton || s.addStampActiveButton || s.deleteStampButton ||
                 s.saveAllButton);
    EXPECT_FALSE(s.pageCommands || s.selectionCommands || s.bevel || s.baseNameControls);
    // The base name box is read-only until a page is there.
    EXPECT_TRUE(s.baseNameReadOnly);
    EXPECT_FALSE(s.noStampsPanel);
    EXPECT_EQ(s.dims, QStringLiteral("(scan or open file to start)"));
    // Add mode without a page shows neither add button.
    EXPECT_FALSE(ui::ComputeControlState(empty, core::Settings{}, true).addStampActiveButton);
}

TEST(ControlState, PageSelectionAndModeRules) {
    struct Case {
        int splits, selected;
        bool addMode, layoutChanged;
        // Expected states for the add button, the active add button, delete, save all, the
        // selection commands and the no-stamps panel, in that order.
        bool addFrame, addFrameActve, delFrame, save, selection, zero;
        const char* dims;
    } cases[] = {
        {0, -1, false, false, true, false, false, false, false, true, "2480 x 3508"},
        {3, 0, false, false, true, false, true, true, true, false, "2480 x 3508"},
        {3, -1, true, false, false, true, false, true, false, false, "2480 x 3508"},
        // A stale index past the end is no selection.
        {3, 3, false, true, true, false, false, true, false, false, "2480 x 3508 (CHANGED)"},
    };
    for (const Case& c : cases) {
        core::PageDocument doc = Page(2480, 3508, c.splits, c.selected);
        doc.LayoutChanged = c.layoutChanged;
        const ui::ControlState s = ui::ComputeControlState(doc, core::Settings{}, c.addMode);
        SCOPED_TRACE(c.dims);
        EXPECT_FALSE(s.placeholders);
        EXPECT_EQ(s.addStampButton, c.addFrame);
        EXPECT_EQ(s.addStampActiveButton, c.addFrameActve);
        EXPECT_EQ(s.deleteStampButton, c.delFrame);
        EXPECT_EQ(s.saveAllButton, c.save);
        EXPECT_EQ(s.selectionCommands, c.selection);
        EXPECT_EQ(s.noStampsPanel, c.zero);
        // These hold whenever a page is loaded, whatever the splits, selection or mode.
        EXPECT_TRUE(s.pageCommands && s.bevel && s.baseNameControls && !s.baseNameReadOnly);
        EXPECT_EQ(s.dims, QString::fromLatin1(c.dims));
        EXPECT_EQ(s.baseName, QStringLiteral("page 7"));
    }
}

TEST(ControlState, SettingsDecideTheMenusHintsAndWarning) {
    core::PageDocument doc = Page(1000, 800, 2, 1);
    core::Settings settings;
    settings.ExpertMode = false;
    settings.SaveIndividually = true;
    settings.AutoSplit = false;
    settings.ShowNumber = false;
    settings.InfoPopup = true;
    ui::ControlState s = ui::ComputeControlState(doc, settings, false);
    EXPECT_FALSE(s.expertItems);
    EXPECT_EQ(s.expertCaption, QStringLiteral("<Show expert menu>"));
    // "Save single photo as..." follows the start switch, whatever expert mode says.
    EXPECT_TRUE(s.saveSeparatelyVisible);
    EXPECT_TRUE(s.saveSeparatelyEnabled);
    // AutoSplit off shows the bar telling that detection is off.
    EXPECT_TRUE(s.detectionOffBar);
    EXPECT_FALSE(s.showNumber);
    EXPECT_TRUE(s.infoPopup);
    // With no default scanner set, the hint asks the user to choose a device.
    EXPECT_EQ(s.scanHint, QStringLiteral("Choose scanner device and scan (hotkey = F5)"));
    EXPECT_EQ(ui::DefaultScanCaption(settings), QStringLiteral("Scan with default device"));

    settings.ExpertMode = true;
    settings.SaveIndividually = false;
    settings.DefaultScanner = QStringLiteral("Noname PNM file reader (pnm:0)");
    settings.ScanDPI = 600;
    s = ui::ComputeControlState(doc, settings, false);
    EXPECT_TRUE(s.expertItems);
    EXPECT_EQ(s.expertCaption, QStringLiteral("<Stop expert mode>"));
    EXPECT_FALSE(s.saveSeparatelyVisible);
    EXPECT_FALSE(s.saveSeparatelyEnabled);
    // With a default scanner the hint names it and the scan resolution.
    EXPECT_EQ(s.scanHint,
              QStringLiteral("Scan with Noname PNM file reader (pnm:0) @ 600DPI (hotkey = F5)"));
    EXPECT_EQ(ui::DefaultScanCaption(settings),
              QStringLiteral("Scan with Noname PNM file reader (pnm:0) @ 600DPI"));
}

#include "detect/Visual.h"
#include "ui/debug/DebugMaps.h"

TEST(DebugMaps, LevelsScaleToGreyAndWrapAboveTheScale) {
    detect::VisualMaps visual;
    visual.rwidth = 3;
    visual.rheight = 2;
    visual.dwidth = 1;
    visual.dheight = 1;
    detect::MapArray map(3, 2);
    map.at(0, 0) = 0;
    // Levels map to value / scale * 255, truncated.
    map.at(1, 0) = 100; // 100 / 200 * 255 = 127.5 -> 127
    map.at(2, 0) = 200;
    map.at(0, 1) = 201; // 256.275 -> 256, low byte 0
    map.at(1, 1) = 400; // 510 -> low byte 254
    const QImage image = ui::ShowMapArray(visual, map, 200);
    ASSERT_EQ(image.size(), QSize(3, 2));
    // Each expected number is the red channel of the pixel at that row and column.
    const int expected[2][3] = {{0, 127, 255}, {0, 254, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(qRed(image.pixel(x, y)), expected[y][x]) << x << "," << y;
    // A map narrower than the grid is a density map and takes the density grid's size.
    EXPECT_EQ(ui::ShowMapArray(visual, detect::MapArray(1, 1), 37).size(), QSize(1, 1));
    // The byte maps (masks, grey level, hue, saturation) show the same way.
    detect::ByteMap mask(3, 2);
    mask.at(1, 1) = 1;
    EXPECT_EQ(qRed(ui::ShowMapArray(visual, mask, 1).pixel(1, 1)), 255);
    // An empty reference produces a null image rather than a blank one.
    EXPECT_TRUE(ui::ShowMapArray(visual, ui::DebugMapRef{}, 1).isNull());
    EXPECT_EQ(ui::DebugMapEntries().size(), 18);
    EXPECT_EQ(ui::DebugMapEntries().at(16).scale, 37);
}
