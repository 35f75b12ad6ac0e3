#pragma once

// The arithmetic of the stamps panel: where each stamp's cell, thumbnail, name field, status
// line, icon, turn buttons and selection frame go, which cell a point hits, and the texts the
// panel and its information popup show. Plain functions without widgets, so that tables of
// cases test them; the panel widget calls them, paints and forwards events.
//
// Coordinates are pixels of the paint box (the panel's content), origin at its top-left
// corner, y growing downwards. A cell is placed at (x, y): x is its left edge, y the top of its
// row, w its width. Rectangles are QRect (left, top, width, height); `QRect::contains` then
// includes the left and top edges and excludes the right and bottom ones.

#include "core/StampFrame.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

namespace tilvane::ui {

/// Layout constants of the stamps panel, in pixels.
struct PreviewMetrics {
    static constexpr int kMargin = 16;        ///< left and top margin of the flow
    static constexpr int kGap = 16;           ///< between two cells of a row
    static constexpr int kMinCellWidth = 120; ///< a narrower preview still gets this
    static constexpr int kRowPitch = 309;     ///< from one row's top to the next
    static constexpr int kMaxThumbHeight = 250;
    static constexpr int kButtonSide = 28; ///< the hover turn buttons
    static constexpr int kIconSide = 18;   ///< the name-status icons
    static constexpr int kGlyphSide = 24;  ///< the turn glyphs
};

/// One cell of the flow.
struct PreviewCell {
    int x = 0; ///< left edge
    int y = 0; ///< top of the row
    int w = 0; ///< width: max(120, preview width)
    friend bool operator==(const PreviewCell&, const PreviewCell&) = default;
};

/// The cells of a paint box `panelWidth` wide for previews of the given widths (0 for a split
/// without a preview), in list order. A cell goes to the next row when
/// panelWidth - 16 < x + w; the row advances only when the current row already holds a
/// cell, so a cell wider than the panel sits alone at the left of its own row.
std::vector<PreviewCell> FlowCells(int panelWidth, const std::vector<int>& previewWidths);

/// Height of the paint box: max(clientHeight - 2, top of the last row + 309); with no cells
/// the last row is the first one (top 16).
int PanelHeight(int clientHeight, const std::vector<PreviewCell>& cells);

/// Thumbnail: (x, y) to (x + preview width, y + min(preview height, 250)).
QRect ThumbnailRect(const PreviewCell& c, int previewWidth, int previewHeight);
/// File-name field: left x + 19, top y + 253, width w - 18, height 16.
QRect NameFieldRect(const PreviewCell& c);
/// Status label: left x, top y + 274, width w, height 16.
QRect StatusLabelRect(const PreviewCell& c);
/// Cell rectangle, the hit area of the stamp: (x - 1, y) to (x + w + 1, y + 269).
QRect CellRect(const PreviewCell& c);
/// Status icon: left x - 2, top y + 252, 18 x 18.
QRect StatusIconRect(const PreviewCell& c);
/// Hover buttons, 28 x 28, at cell-rectangle left + 8 (turn left) and + 40 (turn right),
/// top + 8, in paint-box coordinates (they scroll with the stamps).
QRect TurnLeftButtonRect(const QRect& cellRect);
QRect TurnRightButtonRect(const QRect& cellRect);
/// Selection frame: (x - 8, y - 8) to (x + w + 8, y + 292).
QRect SelectionRect(const PreviewCell& c);

/// Index of the first cell rectangle (in list order) that contains `p`, or -1.
int StampAtPoint(const std::vector<QRect>& cellRects, QPoint p);

/// Quarter turn of the left hover button: none -> left -> 180 -> right -> none.
core::Rotations TurnLeft(core::Rotations r);
/// Quarter turn of the right hover button: none -> right -> 180 -> left -> none.
core::Rotations TurnRight(core::Rotations r);

/// The status line under a stamp ("filename available", ..., "status unknown").
QString NameStatusText(core::FileNameResult r);

/// Fill colour of split `i`'s name field: #E0E7F0 for the selected split, white otherwise.
QColor EditColor(int i, int selected);

/// Colours of the panel.
inline const QColor kPreviewSelectedFrame{0x2B, 0x57, 0x9A};
inline const QColor kPreviewSelectedFill{0xE0, 0xE7, 0xF0};
inline const QColor kPreviewStatusText{0x33, 0x33, 0x66};

/// The texts of the information popup for one split. `stamp` is its extracted stamp, null
/// when there is none (the dimensions then read "unknown").
struct StampInfoTexts {
    QString fileName;
    QString nameInfo;
    QString dimensions; ///< "<OutWidth> X <OutHeight> pixels (<ScanDPI> DPI)"
    QString rotation;
    QString method;
    QString flip;
};
StampInfoTexts StampInfo(const core::StampFrame& split, const core::StampBitmap* stamp);

/// Texts of the single popup lines.
QString RotationText(core::Rotations r);
QString NameInfoText(core::FileNameResult r);
QString MethodText(int method);
QString FlipText(bool fliphorz, bool flipvert);

/// Top-left corner of the popup: `cellTopLeft` is the cell rectangle's top-left corner in the
/// coordinates of the widget holding the popup, `clientHeight` that widget's height. The popup
/// sits left of the stamp: left = X - popup width - 1, top = min(Y - 1, clientHeight -
/// (popup height + 10)); neither is allowed below 0, so the popup stays inside the window.
QPoint PopupPosition(QPoint cellTopLeft, QSize popupSize, int clientHeight);

} // namespace tilvane::ui
