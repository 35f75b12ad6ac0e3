// The arithmetic of the stamps panel: the cell flow, the rectangles of a cell, the hit test,
// the quarter-turn cycles, the texts and the popup position.
#include "ui/preview/PreviewLayout.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tilvane;
using ui::PreviewCell;

// Readable failures: gtest finds these printers next to the types.
void PrintTo(const QRect& r, std::ostream* os) {
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}
// Prints a point as a bare pair, so that a failing hit-test or popup case shows both coordinates
// instead of raw bytes.
void PrintTo(const QPoint& p, std::ostream* os) {
    *os << "(" << p.x() << ", " << p.y() << ")";
}

namespace tilvane::ui {
// Lives in the cell's own namespace so that argument-dependent lookup finds it, and prints a cell
// as {x, y, w}, the same order the expected cells are written in below.
void PrintTo(const PreviewCell& c, std::ostream* os) {
    *os << "{" << c.x << ", " << c.y << ", " << c.w << "}";
}
} // namespace tilvane::ui

// Cells start 16 pixels in and 16 apart, and wrap when x + width would pass panelWidth - 16; rows
// are 309 apart. For example, at 700 the third 200-wide cell sits at 448, so the next cell would
// start at 448 + 200 + 16 = 664, and 664 + 120 > 684 sends it to y = 16 + 309 = 325.
TEST(PreviewLayout, CellsFlowLeftToRightAndWrapOnlyAfterANonEmptyRow) {
    struct Case {
        const char* what;
        int panelWidth;
        std::vector<int> widths;
        // The expected cells as {x, y, w}; any width under 120, including 0, becomes 120.
        std::vector<PreviewCell> cells;
    } cases[] = {
        {"three in a row, the fourth wraps (664 + 120 > 684)",
         700,
         {200, 200, 200, 100},
         {{16, 16, 200}, {232, 16, 200}, {448, 16, 200}, {16, 325, 120}}},
        {"narrow previews and missing ones take 120",
         700,
         {40, 0},
         {{16, 16, 120}, {152, 16, 120}}},
        {"a row fills up to exactly 16 pixels from the right edge",
         288,
         {100, 100},
         {{16, 16, 120}, {152, 16, 120}}},
        {"one pixel less wraps", 287, {100, 100}, {{16, 16, 120}, {16, 325, 120}}},
        {"a cell wider than the panel stays in the first row, alone",
         300,
         {400, 100, 500},
         {{16, 16, 400}, {16, 325, 120}, {16, 634, 500}}},
        {"no splits, no cells", 700, {}, {}},
        {"a panel too narrow for anything still gives one cell per row",
         0,
         {10, 10},
         {{16, 16, 120}, {16, 325, 120}}},
    };
    // Each case reports its description on failure, so the broken layout rule is named.
    for (const Case& c : cases)
        EXPECT_EQ(ui::FlowCells(c.panelWidth, c.widths), c.cells) << c.what;
}

// As these cases show, the height is the larger of clientHeight - 2 and the last row's top plus
// 309, with no cells counting as one row at 16: 200 gives 16 + 309 = 325, and two rows at 500 give
// 325 + 309 = 634.
TEST(PreviewLayout, PanelHeightCoversTheLastRowOrTheClientArea) {
    const std::vector<PreviewCell> tworows = ui::FlowCells(700, {200, 200, 200, 100});
    EXPECT_EQ(ui::PanelHeight(500, {}), 498);
    EXPECT_EQ(ui::PanelHeight(200, {}), 325); // the first row's top + 309
    EXPECT_EQ(ui::PanelHeight(500, tworows), 634);
    EXPECT_EQ(ui::PanelHeight(900, tworows), 898);
}

// For the cell {16, 16, 200}, the name field is x + 19, y + 253 and w - 18 wide, the status label
// sits 274 below the top, and the selection frame is 8 pixels wider on each side and 300 high.
TEST(PreviewLayout, RectanglesOfACell) {
    const PreviewCell c{16, 16, 200};
    EXPECT_EQ(ui::NameFieldRect(c), QRect(35, 269, 182, 16));
    EXPECT_EQ(ui::StatusLabelRect(c), QRect(16, 290, 200, 16));
    // The hit area starts one pixel left of the cell and ends at the name field's right and bottom
    // edges: 35 + 182 = 217 and 269 + 16 = 285.
    const QRect cell = ui::CellRect(c); // (15, 16) to (217, 285)
    EXPECT_EQ(cell, QRect(15, 16, 202, 269));
    // The hit area reaches from 20 pixels left of the name field to its right edge and its
    // bottom.
    const QRect field = ui::NameFieldRect(c);
    EXPECT_EQ(cell.x(), field.x() - 20);
    EXPECT_EQ(cell.x() + cell.width(), field.x() + field.width());
    EXPECT_EQ(cell.y() + cell.height(), field.y() + field.height());
    EXPECT_EQ(ui::StatusIconRect(c), QRect(14, 268, 18, 18));
    EXPECT_EQ(ui::TurnLeftButtonRect(cell), QRect(23, 24, 28, 28));  // x + 7
    EXPECT_EQ(ui::TurnRightButtonRect(cell), QRect(55, 24, 28, 28)); // x + 39
    EXPECT_EQ(ui::SelectionRect(c), QRect(8, 8, 216, 300));          // (8, 8) to (224, 308)

    // A 40-pixel preview sits at the left of its 120-pixel cell at its own width; thumbnails
    // are at most 250 high.
    const PreviewCell narrow = ui::FlowCells(700, {40}).front();
    EXPECT_EQ(narrow.w, 120);
    // The thumbnail keeps the preview's own width. Its height is capped at 250, so 400 becomes 250
    // and 90 stays 90.
    EXPECT_EQ(ui::ThumbnailRect(narrow, 40, 250), QRect(16, 16, 40, 250));
    EXPECT_EQ(ui::ThumbnailRect(narrow, 40, 400), QRect(16, 16, 40, 250));
    EXPECT_EQ(ui::ThumbnailRect(narrow, 40, 90), QRect(16, 16, 40, 90));
}

// With QRect's inclusive corners, cell 0's rectangle (15, 16, 202, 269) holds x from 15 to 216 and
// y from 16 to 284. Cell 1 starts at 232 - 1 = 231, so x = 230 falls in the gap. Row 2 holds only
// one 122-wide rectangle, so (300, 400) hits nothing.
TEST(PreviewLayout, StampAtPointTakesTheFirstCellHoldingThePoint) {
    const std::vector<PreviewCell> cells = ui::FlowCells(700, {200, 200, 200, 100});
    std::vector<QRect> rects;
    for (const PreviewCell& c : cells)
        rects.push_back(ui::CellRect(c));
    struct Case {
        QPoint p;
        int stamp;
    } cases[] = {
        {{15, 16}, 0},  {{216, 284}, 0},  {{217, 16}, -1},  {{100, 285}, -1}, // edges of cell 0
        {{15, 15}, -1}, {{231, 100}, 1},  {{230, 100}, -1},                   // the gap
        {{16, 325}, 3}, {{300, 400}, -1},                                     // row 2 ends early
        {{-5, -5}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::StampAtPoint(rects, c.p), c.stamp) << c.p.x() << "," << c.p.y();
    // Overlapping rectangles: the first in list order wins.
    EXPECT_EQ(ui::StampAtPoint({QRect(0, 0, 10, 10), QRect(5, 5, 10, 10)}, {7, 7}), 0);
    // An empty list never matches and gives -1, the same value as a miss.
    EXPECT_EQ(ui::StampAtPoint({}, {7, 7}), -1);
}

// A left turn runs none, left, 180, right and back to none, and a right turn runs the same cycle
// the other way, so four turns in one direction always return to the start.
TEST(PreviewLayout, HoverButtonsTurnInQuarterCycles) {
    using R = core::Rotations;
    const R leftCycle[] = {R::rotNone, R::rotLeft, R::rot180, R::rotRight, R::rotNone};
    const R rightCycle[] = {R::rotNone, R::rotRight, R::rot180, R::rotLeft, R::rotNone};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ui::TurnLeft(leftCycle[i]), leftCycle[i + 1]) << i;
        EXPECT_EQ(ui::TurnRight(rightCycle[i]), rightCycle[i + 1]) << i;
    }
    // One turn each way gives back the start, from every state.
    for (const R r : {R::rotNone, R::rotRight, R::rotLeft, R::rot180}) {
        EXPECT_EQ(ui::TurnRight(ui::TurnLeft(r)), r);
        EXPECT_EQ(ui::TurnLeft(ui::TurnRight(r)), r);
    }
}

// The status line is the short text and the popup the long one. An enumerator value outside the
// named ones, such as 9, falls back to the unknown texts.
TEST(PreviewLayout, TextsOfTheStatusLineAndThePopup) {
    using F = core::FileNameResult;
    struct Case {
        F state;
        const char* status;
        const char* info;
    } cases[] = {
        {F::fnUnknown, "status unknown", "unknown"},
        {F::fnAvailable, "filename available", "filename available, can save"},
        {F::fnTaken, "filename taken!", "filename already taken!"},
        {F::fnInvalid, "filename invalid!", "filename invalid, change it!"},
        {F::fnSaved, "image saved", "image saved to disc"},
        {F::fnSavedSeparately, "image saved individually", "image saved to disc individually"},
        {static_cast<F>(9), "status unknown", "unknown"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::NameStatusText(c.state), QString::fromUtf8(c.status));
        EXPECT_EQ(ui::NameInfoText(c.state), QString::fromUtf8(c.info));
    }

    using R = core::Rotations;
    EXPECT_EQ(ui::RotationText(R::rotNone), QStringLiteral("none"));
    EXPECT_EQ(ui::RotationText(R::rotRight), QStringLiteral("right by 90°"));
    EXPECT_EQ(ui::RotationText(R::rotLeft), QStringLiteral("left by 90°"));
    EXPECT_EQ(ui::RotationText(R::rot180), QStringLiteral("by 180°"));

    // Only 0 and 99 have names here; 1 stands for any other value and reads as unknown.
    EXPECT_EQ(ui::MethodText(0), QStringLiteral("added manually"));
    EXPECT_EQ(ui::MethodText(99), QStringLiteral("cluster"));
    EXPECT_EQ(ui::MethodText(1), QStringLiteral("unknown"));

    EXPECT_EQ(ui::FlipText(false, false), QStringLiteral("none"));
    EXPECT_EQ(ui::FlipText(true, false), QStringLiteral("horizontally"));
    EXPECT_EQ(ui::FlipText(false, true), QStringLiteral("vertically"));
    EXPECT_EQ(ui::FlipText(true, true), QStringLiteral("both directions"));

    // Equal arguments give the tint, and the unequal pairs shown, including a -1, give white.
    EXPECT_EQ(ui::EditColor(2, 2), QColor(0xE0, 0xE7, 0xF0));
    EXPECT_EQ(ui::EditColor(1, 2), QColor(Qt::white));
    EXPECT_EQ(ui::EditColor(0, -1), QColor(Qt::white));
}

TEST(PreviewLayout, StampInfoReadsTheSplitAndItsStamp) {
    core::StampFrame split;
    split.filename = QStringLiteral("album_3.jpg");
    split.nameinfo = core::FileNameResult::fnTaken;
    split.rotate = core::Rotations::rotLeft;
    split.fliphorz = true;
    split.ScanDPI = 300;
    split.method = core::kMethodDetected;
    // The bitmap is 4 by 3 while OutWidth and OutHeight say 640 by 480, so the expected text shows
    // the dimensions come from the output size, with the DPI taken from the split's ScanDPI.
    core::StampBitmap stamp(4, 3);
    stamp.OutWidth = 640;
    stamp.OutHeight = 480;

    const ui::StampInfoTexts t = ui::StampInfo(split, &stamp);
    EXPECT_EQ(t.fileName, QStringLiteral("album_3.jpg"));
    EXPECT_EQ(t.nameInfo, QStringLiteral("filename already taken!"));
    EXPECT_EQ(t.dimensions, QStringLiteral("640 X 480 pixels (300 DPI)"));
    EXPECT_EQ(t.rotation, QStringLiteral("left by 90°"));
    EXPECT_EQ(t.method, QStringLiteral("cluster"));
    EXPECT_EQ(t.flip, QStringLiteral("horizontally"));
    // A split whose extraction failed has no stamp: nothing is read from it.
    EXPECT_EQ(ui::StampInfo(split, nullptr).dimensions, QStringLiteral("unknown"));
}

// The popup's right edge sits one pixel left of the cell and its top one pixel above the cell's
// top. The top is then held to at most clientHeight - 181 - 10 and clamped to 0 on both axes: 700
// - 335 - 1 = 364, and 800 - 181 - 10 = 609.
TEST(PreviewLayout, PopupSitsLeftOfTheStampInsideTheWindow) {
    const QSize popup(335, 181);
    struct Case {
        const char* what;
        QPoint cell;
        int clientHeight;
        QPoint expected;
    } cases[] = {
        {"left of the cell, one pixel up", {700, 100}, 800, {364, 99}},
        {"low cells lift the popup to 10 pixels above the bottom", {700, 700}, 800, {364, 609}},
        {"exactly at the limit", {700, 610}, 800, {364, 609}},
        {"never left of the window", {200, 100}, 800, {0, 99}},
        {"never above the window", {700, 100}, 150, {364, 0}},
    };
    // Each case names the rule it checks in its failure message.
    for (const Case& c : cases)
        EXPECT_EQ(ui::PopupPosition(c.cell, popup, c.clientHeight), c.expected) << c.what;
}
