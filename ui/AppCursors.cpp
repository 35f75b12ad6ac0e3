#include "AppCursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <optional>

namespace tilvane::ui {

namespace {

std::optional<QCursor>& RotateCursor() {
    static std::optional<QCursor> cursor;
    return cursor;
}

/// A three-quarter circle with an arrow head, black with a white rim so that it shows on
/// every page colour; the hot spot is its centre.
QCursor MakeRotateCursor() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arc;
    const QRectF circle(7, 7, 18, 18);
    arc.arcMoveTo(circle, 90);
    arc.arcTo(circle, 90, 270);
    QPainterPath head;
    head.moveTo(16, 2);
    head.lineTo(22, 7);
    head.lineTo(16, 12);
    head.closeSubpath();
    for (const auto& [colour, width] :
         {std::pair{QColor(Qt::white), 5.0}, {QColor(Qt::black), 2.0}}) {
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arc);
        p.setBrush(colour);
        p.drawPath(head);
    }
    p.end();
    return QCursor(pixmap, 16, 16);
}

} // namespace

void AppCursors::load() {
    if (!RotateCursor())
        RotateCursor() = MakeRotateCursor();
}

const QCursor& AppCursors::rotate() {
    load();
    return *RotateCursor();
}

} // namespace tilvane::ui
