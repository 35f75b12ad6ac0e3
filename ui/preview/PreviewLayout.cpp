/*
 * Places the stamps panel's cells and turns split state into panel texts. FlowCells wraps cells
 * left to right into rows 309 pixels apart. Every other rectangle is a fixed offset from one
 * PreviewCell, so they all move together with their cell. The rest maps rotations, name states,
 * methods and flips to strings, steps rotations for the hover buttons and places the popup.
 */
#include "PreviewLayout.h"

#include <algorithm>

namespace tilvane::ui {

namespace {

using M = PreviewMetrics;

/// A rectangle from its left, top, right and bottom edges (right and bottom excluded).
QRect FromEdges(int left, int top, int right, int bottom) {
    // Width and height are differences, so the right and bottom edges are excluded: left 15 and
    // right 137 give width 122, and contains then covers x 15 to 136.
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

std::vector<PreviewCell> FlowCells(int panelWidth, const std::vector<int>& previewWidths) {
    std::vector<PreviewCell> cells;
    cells.reserve(previewWidths.size());
    int x = M::kMargin;
    int y = M::kMargin;
    int inRow = 0;
    for (const int previewWidth : previewWidths) {
        // A split without a preview (width 0) still gets a 120-pixel cell.
        const int w = std::max(M::kMinCellWidth, previewWidth);
        // With panelWidth 400, cells of 200 and 150 fit (16 + 200 and 232 + 150, both at most
        // 384). A third cell at x 398 wraps to a new row at y 325.
        if (panelWidth - M::kMargin < x + w) {
            x = M::kMargin;
            // A row never stays empty: a cell too wide for the panel starts its own row.
            if (inRow > 0) {
                y += M::kRowPitch;
                inRow = 0;
            }
        }
        cells.push_back({x, y, w});
        ++inRow;
        // The next cell starts 16 pixels after this one's right edge, so adjacent hit rectangles
        // never overlap.
        x += w + M::kGap;
    }
    return cells;
}

int PanelHeight(int clientHeight, const std::vector<PreviewCell>& cells) {
    // With no cells the result is max(clientHeight - 2, 325).
    const int lastRowTop = cells.empty() ? M::kMargin : cells.back().y;
    return std::max(clientHeight - 2, lastRowTop + M::kRowPitch);
}

QRect ThumbnailRect(const PreviewCell& c, int previewWidth, int previewHeight) {
    // Only the height is capped; the width needs no cap because w is never below the preview
    // width.
    return QRect(c.x, c.y, previewWidth, std::min(previewHeight, M::kMaxThumbHeight));
}

QRect NameFieldRect(const PreviewCell& c) {
    // The field starts right of the status icon (x - 2 to x + 15) and ends at x + w + 1, the cell
    // rectangle's right edge.
    return QRect(c.x + 19, c.y + 253, c.w - 18, 16);
}

QRect StatusLabelRect(const PreviewCell& c) {
    return QRect(c.x, c.y + 274, c.w, 16);
}

QRect CellRect(const PreviewCell& c) {
    // The hit area ends at y + 268, the name field's last row, so the status label at y + 274 is
    // outside it.
    return FromEdges(c.x - 1, c.y, c.x + c.w + 1, c.y + 269);
}

QRect StatusIconRect(const PreviewCell& c) {
    return QRect(c.x - 2, c.y + 252, M::kIconSide, M::kIconSide);
}

QRect TurnLeftButtonRect(const QRect& cellRect) {
    return QRect(cellRect.left() + 8, cellRect.top() + 8, M::kButtonSide, M::kButtonSide);
}

QRect TurnRightButtonRect(const QRect& cellRect) {
    return QRect(cellRect.left() + 40, cellRect.top() + 8, M::kButtonSide, M::kButtonSide);
}

QRect SelectionRect(const PreviewCell& c) {
    // Reaches y + 291, below the status label's last row at y + 289.
    return FromEdges(c.x - 8, c.y - 8, c.x + c.w + 8, c.y + 292);
}

int StampAtPoint(const std::vector<QRect>& cellRects, QPoint p) {
    for (std::size_t i = 0; i < cellRects.size(); ++i)
        if (cellRects[i].contains(p))
            return static_cast<int>(i);
    return -1;
}

// Four calls bring any value back to where it started.
core::Rotations TurnLeft(core::Rotations r) {
    using R = core::Rotations;
    switch (r) {
    case R::rotNone:
        return R::rotLeft;
    case R::rotLeft:
        return R::rot180;
    case R::rot180:
        return R::rotRight;
    case R::rotRight:
        return R::rotNone;
    }
    // Reached only for values outside the enumeration.
    return R::rotNone;
}

core::Rotations TurnRight(core::Rotations r) {
    using R = core::Rotations;
    switch (r) {
    case R::rotNone:
        return R::rotRight;
    case R::rotRight:
        return R::rot180;
    case R::rot180:
        return R::rotLeft;
    case R::rotLeft:
        return R::rotNone;
    }
    return R::rotNone;
}

// fnUnknown and values outside the enumeration both fall through to "status unknown".
QString NameStatusText(core::FileNameResult r) {
    using F = core::FileNameResult;
    switch (r) {
    case F::fnAvailable:
        return QStringLiteral("filename available");
    case F::fnTaken:
        return QStringLiteral("filename taken!");
    case F::fnInvalid:
        return QStringLiteral("filename invalid!");
    case F::fnSaved:
        return QStringLiteral("image saved");
    case F::fnSavedSeparately:
        return QStringLiteral("image saved individually");
    case F::fnUnknown:
        break;
    }
    return QStringLiteral("status unknown");
}

QColor EditColor(int i, int selected) {
    // A `selected` of -1 leaves every field white.
    return i == selected ? kPreviewSelectedFill : QColor(Qt::white);
}

QString RotationText(core::Rotations r) {
    using R = core::Rotations;
    switch (r) {
    case R::rotNone:
        break;
    case R::rotRight:
        return QStringLiteral("right by 90°");
    case R::rotLeft:
        return QStringLiteral("left by 90°");
    case R::rot180:
        return QStringLiteral("by 180°");
    }
    // rotNone and values outside the enumeration both read "none".
    return QStringLiteral("none");
}

QString NameInfoText(core::FileNameResult r) {
    using F = core::FileNameResult;
    switch (r) {
    case F::fnAvailable:
        return QStringLiteral("filename available, can save");
    case F::fnTaken:
        return QStringLiteral("filename already taken!");
    case F::fnInvalid:
        return QStringLiteral("filename invalid, change it!");
    case F::fnSaved:
        return QStringLiteral("image saved to disc");
    case F::fnSavedSeparately:
        return QStringLiteral("image saved to disc individually");
    case F::fnUnknown:
        break;
    }
    return QStringLiteral("unknown");
}

QString MethodText(int method) {
    if (method == core::kMethodManual)
        return QStringLiteral("added manually");
    if (method == core::kMethodDetected)
        return QStringLiteral("cluster");
    // Any method other than the two known constants reads "unknown".
    return QStringLiteral("unknown");
}

QString FlipText(bool fliphorz, bool flipvert) {
    if (fliphorz && flipvert)
        return QStringLiteral("both directions");
    if (fliphorz)
        return QStringLiteral("horizontally");
    if (flipvert)
        return QStringLiteral("vertically");
    return QStringLiteral("none");
}

StampInfoTexts StampInfo(const core::StampFrame& split, const core::StampBitmap* stamp) {
    StampInfoTexts t;
    t.fileName = split.filename;
    t.nameInfo = NameInfoText(split.nameinfo);
    // A split whose extraction failed has no stamp to measure.
    t.dimensions = stamp ? QString::number(stamp->OutWidth) + QStringLiteral(" X ") +
                               QString::number(stamp->OutHeight) + QStringLiteral(" pixels (") +
                               QString::number(split.ScanDPI) + QStringLiteral(" DPI)")
                         : QStringLiteral("unknown");
    t.rotation = RotationText(split.rotate);
    t.method = MethodText(split.method);
    t.flip = FlipText(split.fliphorz, split.flipvert);
    return t;
}

QPoint PopupPosition(QPoint cellTopLeft, QSize popupSize, int clientHeight) {
    // For a cell at (400, 500), a popup of 335 x 225 and a client height of 600, left is 64 and
    // top is min(499, 365) = 365. A stamp near the left edge clamps left to 0.
    const int left = cellTopLeft.x() - popupSize.width() - 1;
    const int top = std::min(cellTopLeft.y() - 1, clientHeight - (popupSize.height() + 10));
    return {std::max(0, left), std::max(0, top)};
}

} // namespace tilvane::ui
