#include "PreviewIcons.h"

#include "ui/preview/PreviewLayout.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <numbers>

namespace tilvane::ui {

namespace {

constexpr int kIcon = PreviewMetrics::kIconSide;
constexpr int kGlyph = PreviewMetrics::kGlyphSide;

QPixmap Blank(int side) {
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    return pm;
}

QPen WhitePen(qreal width) {
    return QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

/// A filled disc with a white mark drawn by `mark`.
template <typename Mark> QPixmap Disc(const QColor& fill, Mark mark) {
    QPixmap pm = Blank(kIcon);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(1, 1, kIcon - 2, kIcon - 2));
    mark(p);
    return pm;
}

QPixmap AvailableIcon() {
    return Disc(QColor(0x2E, 0x9E, 0x4A), [](QPainter& p) {
        p.setPen(WhitePen(2.2));
        p.drawPolyline(QPolygonF({QPointF(5, 9.5), QPointF(8, 12.5), QPointF(13, 6)}));
    });
}

QPixmap TakenIcon() {
    QPixmap pm = Blank(kIcon);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE8, 0x9B, 0x17));
    p.drawPolygon(QPolygonF({QPointF(9, 1), QPointF(17, 16.5), QPointF(1, 16.5)}));
    p.setPen(WhitePen(2));
    p.drawLine(QPointF(9, 6.5), QPointF(9, 10.5));
    p.drawPoint(QPointF(9, 13.5));
    return pm;
}

QPixmap InvalidIcon() {
    return Disc(QColor(0xCC, 0x33, 0x33), [](QPainter& p) {
        p.setPen(WhitePen(2.2));
        p.drawLine(QPointF(6, 6), QPointF(12, 12));
        p.drawLine(QPointF(12, 6), QPointF(6, 12));
    });
}

/// A blue disc with an arrow down into a tray: written to disc. `single` adds a dot for a
/// stamp written on its own.
QPixmap SavedIcon(bool single) {
    QPixmap pm = Blank(kIcon);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kPreviewSelectedFrame);
    p.drawRoundedRect(QRectF(1, 1, kIcon - 2, kIcon - 2), 3, 3);
    p.setPen(WhitePen(1.8));
    p.drawLine(QPointF(9, 4), QPointF(9, 10.5));
    p.drawPolyline(QPolygonF({QPointF(6, 8), QPointF(9, 11), QPointF(12, 8)}));
    p.drawPolyline(
        QPolygonF({QPointF(4.5, 11.5), QPointF(4.5, 14), QPointF(13.5, 14), QPointF(13.5, 11.5)}));
    if (single) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xDD, 0x54, 0x2A));
        p.drawEllipse(QRectF(11.5, 0.5, 6, 6));
    }
    return pm;
}

/// A three-quarter circle with an arrow head at its end, clockwise or counter-clockwise.
QPixmap TurnArrow(bool clockwise) {
    QPixmap pm = Blank(kGlyph);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = kPreviewSelectedFrame;
    const QRectF circle(5, 5, kGlyph - 10, kGlyph - 10);
    const QPointF centre = circle.center();
    const double radius = circle.width() / 2;
    // Qt's angles are counter-clockwise from three o'clock. The arc runs three quarters round
    // and ends just past the top, where the head points the way of the turn.
    const double startDeg = clockwise ? -20 : 200;
    const double spanDeg = clockwise ? -270 : 270;
    QPainterPath arc;
    arc.arcMoveTo(circle, startDeg);
    arc.arcTo(circle, startDeg, spanDeg);
    p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);

    const double endRad = (startDeg + spanDeg) * std::numbers::pi / 180;
    const QPointF tip(centre.x() + radius * std::cos(endRad),
                      centre.y() - radius * std::sin(endRad));
    // Direction of travel at the end of the arc (screen coordinates, y down).
    const double dir = clockwise ? 1 : -1;
    const QPointF along(dir * std::sin(endRad), dir * std::cos(endRad));
    const QPointF across(along.y(), -along.x());
    const double len = 6;
    QPolygonF head({tip + along * len * 0.8, tip + across * len * 0.6 - along * len * 0.2,
                    tip - across * len * 0.6 - along * len * 0.2});
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(head);
    return pm;
}

} // namespace

const QPixmap& NameStatusIcon(core::FileNameResult r) {
    static const std::array<QPixmap, 6> icons = {QPixmap(),     AvailableIcon(),  TakenIcon(),
                                                 InvalidIcon(), SavedIcon(false), SavedIcon(true)};
    const auto index = static_cast<std::size_t>(r);
    return index < icons.size() ? icons[index] : icons[0];
}

const QPixmap& TurnGlyph(int index) {
    static const std::array<QPixmap, 2> glyphs = {TurnArrow(true), TurnArrow(false)};
    return glyphs[index == 1 ? 1 : 0];
}

} // namespace tilvane::ui
