/*
 * Draws one split over the scaled page view. The outline comes from the split's centre, size and
 * angle through SplitCorner and is scaled by PageToView. drawFrame strokes it twice, first a
 * 5-pixel coloured (or dashed) line and then a 1-pixel white line. After each stroke it calls
 * drawFrameMarks, first with numbers false (the marker disc) and then with numbers true (the
 * asterisk), so each layer lies on its stroke. When showNumber is set, the number glyphs are
 * filled in both calls. The stroked outline of each distinct number is built once and kept in
 * numberPaths_.
 */
#include "SplitPainter.h"

#include "core/PageDocument.h"
#include "ui/pageview/SplitEditing.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPathStroker>

namespace tilvane::ui {

namespace {

QPoint ToView(const detect::PointF& p, long double rx) {
    return {PageToView(p.X, rx), PageToView(p.Y, rx)};
}

// Round caps and joins keep the corners of the 5-pixel outline closed and rounded.
QPen SolidPen(const QColor& colour, int width) {
    QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    return pen;
}

} // namespace

SplitPainter::SplitPainter()
    : numberFont_(QStringLiteral("Tahoma")), markerFont_(QStringLiteral("Times New Roman")) {
    // Size 30 in points at the 96 DPI the window is designed for.
    numberFont_.setPixelSize(40);
    numberFont_.setBold(true);
    markerFont_.setPixelSize(40);
    markerFont_.setBold(true);
}

// The selection wins over `outline`: for the selected split the result is kSelectedColour whatever
// `outline` says.
QColor SplitPainter::frameColor(const core::PageDocument& doc, int nr, bool outline) {
    if (nr == doc.selected)
        return kSelectedColour;
    return outline ? kOutlineColour : QColor(Qt::white);
}

void SplitPainter::drawFrame(QPainter& p, const core::PageDocument& doc, int nr, long double rx,
                             int imageHeight, bool showNumber) {
    // drawFrameMarks indexes Splits without a check of its own, so this guard covers both calls
    // below.
    if (nr < 0 || nr >= static_cast<int>(doc.Splits.size()))
        return;
    const core::StampFrame& frame = doc.Splits[nr];
    // The outline follows the split's centre, size and angle, not its stored corners.
    const QPoint tl = ToView(detect::SplitCorner(frame, -1, -1), rx);
    const QPoint tr = ToView(detect::SplitCorner(frame, 1, -1), rx);
    const QPoint br = ToView(detect::SplitCorner(frame, 1, 1), rx);
    const QPoint bl = ToView(detect::SplitCorner(frame, -1, 1), rx);
    // The fifth point repeats tl so that drawPolyline closes the quadrilateral.
    const QPoint outline[5] = {tl, tr, br, bl, tl};

    p.setBrush(Qt::NoBrush);
    if (frame.check != core::CheckReason::None) {
        // A frame that needs a look stands out from the sound ones even while selected.
        QPen dashed(nr == doc.selected ? kSelectedColour : kCheckColour, 5, Qt::DashLine,
                    Qt::FlatCap, Qt::MiterJoin);
        // Dash lengths are in pen widths: at width 5 this gives 15-pixel dashes and 8-pixel gaps.
        dashed.setDashPattern({3, 1.6});
        p.setPen(dashed);
    } else {
        p.setPen(SolidPen(frameColor(doc, nr, true), 5));
    }
    p.drawPolyline(outline, 5);
    drawFrameMarks(p, doc, nr, false, rx, imageHeight, showNumber);
    p.setPen(SolidPen(Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(outline, 5);
    drawFrameMarks(p, doc, nr, true, rx, imageHeight, showNumber);
}

void SplitPainter::drawFrameMarks(QPainter& p, const core::PageDocument& doc, int nr, bool numbers,
                                  long double rx, int imageHeight, bool showNumber) {
    const core::StampFrame& frame = doc.Splits[nr];
    const QColor colour = frameColor(doc, nr, true);
    if (frame.rotate != core::Rotations::rotNone || frame.fliphorz || frame.flipvert) {
        const MarkerRect m = markerRectOf(frame, rx, imageHeight);
        // MarkerRect's right and bottom are excluded, while a QRect built from two corners
        // includes both; left 10 and right 30 give a width of 20.
        const QRect marker(QPoint(m.left, m.top), QPoint(m.right - 1, m.bottom - 1));
        if (!numbers) {
            p.setPen(SolidPen(colour, 2));
            p.setBrush(Qt::white);
            p.drawEllipse(marker);
            p.setBrush(Qt::NoBrush);
        } else {
            p.setPen(colour);
            p.setFont(markerFont_);
            // The 200 x 200 box only anchors the asterisk's top-left corner; the text is not
            // clipped to the marker.
            p.drawText(QRect(m.left + 1, m.top - 5, 200, 200), Qt::AlignLeft | Qt::AlignTop,
                       QStringLiteral("*"));
        }
    }
    if (showNumber) {
        const NumberGlyphs& glyphs = numberPath(nr + 1);
        const QFontMetrics metrics(numberFont_);
        const QString text = QString::number(nr + 1);
        const QPoint centre = ToView(frame.centerpt, rx);
        // Centres the number on the split: with advance 44, height 48 and centre (300, 200), the
        // text box starts at (278, 176).
        const int left = centre.x() - metrics.horizontalAdvance(text) / 2;
        const int top = centre.y() - metrics.height() / 2;
        p.save();
        // The cached paths have their baseline at y = 0, so the origin moves to the baseline,
        // ascent pixels below the box top.
        p.translate(left, top + metrics.ascent());
        // The stroke is filled first and the white digits over it, leaving a 3.5-pixel halo around
        // each glyph (half of the 7-pixel stroke).
        p.fillPath(glyphs.outline, nr == doc.selected ? kSelectedColour : QColor(Qt::black));
        p.fillPath(glyphs.glyphs, Qt::white);
        p.restore();
    }
}

const SplitPainter::NumberGlyphs& SplitPainter::numberPath(int number) {
    auto it = numberPaths_.find(number);
    if (it == numberPaths_.end()) {
        NumberGlyphs g;
        g.glyphs.addText(0, 0, numberFont_, QString::number(number));
        // The 7-pixel stroke of the outline, made once: stroking curves on every repaint
        // would cost more than the rest of the view.
        QPainterPathStroker stroker;
        stroker.setWidth(7);
        stroker.setJoinStyle(Qt::RoundJoin);
        stroker.setCapStyle(Qt::RoundCap);
        g.outline = stroker.createStroke(g.glyphs);
        // The returned reference stays valid only until the next insertion into numberPaths_,
        // which may rehash it.
        it = numberPaths_.insert(number, g);
    }
    return it.value();
}

} // namespace tilvane::ui
