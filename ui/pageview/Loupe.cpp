#include "Loupe.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tilvane::ui {

namespace {

/// Pointer to loupe edge, view pixels: the pointer and the cursor stay in sight.
constexpr int kGap = 24;

/// The loupe centre's offset along one axis: `wanted` (signed) unless that puts the loupe
/// outside [0, extent), then the other way round.
int Side(int pointer, double wanted, int radius, int extent) {
    const int offset = static_cast<int>(std::lround(wanted));
    const auto fits = [&](int c) { return c - radius >= 0 && c + radius <= extent; };
    if (fits(pointer + offset) || offset == 0)
        return pointer + offset;
    if (fits(pointer - offset))
        return pointer - offset;
    return pointer + offset;
}

} // namespace

QRect LoupePlacement(QPoint pointer, QPointF frameCentre, int diameter, QSize view) {
    const int radius = diameter / 2;
    double dx = pointer.x() - frameCentre.x();
    double dy = pointer.y() - frameCentre.y();
    const double length = std::hypot(dx, dy);
    if (length < 1e-9) {
        dx = std::numbers::sqrt2 / 2; // no side to go by: up and to the right
        dy = -std::numbers::sqrt2 / 2;
    } else {
        dx /= length;
        dy /= length;
    }
    // Far enough along the direction that the loupe's circle clears the pointer by the gap.
    const double reach = radius + kGap;
    int cx = Side(pointer.x(), dx * reach, radius, view.width());
    int cy = Side(pointer.y(), dy * reach, radius, view.height());
    // A view too small for the loupe on either side: keep it inside as far as it goes.
    cx = std::clamp(cx, radius, std::max(radius, view.width() - radius));
    cy = std::clamp(cy, radius, std::max(radius, view.height() - radius));
    return {cx - radius, cy - radius, diameter, diameter};
}

void PaintLoupe(QPainter& painter, const detect::Bitmap24& page, QPointF at, long double rx,
                const QRect& target) {
    if (rx <= 0 || target.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath circle;
    circle.addEllipse(QRectF(target));
    painter.setClipPath(circle);
    painter.fillRect(target, QColor(0x80, 0x80, 0x80));

    // Page pixels shown across the loupe, and the part of them that lies on the page.
    const double zoom = static_cast<double>(rx) * kLoupeMagnification; // view px per page px
    const double side = target.width() / zoom;
    const QRectF wanted(at.x() - side / 2, at.y() - side / 2, side, side);
    const QRectF onPage = wanted.intersected(QRectF(0, 0, page.width(), page.height()));
    if (!page.isEmpty() && !onPage.isEmpty()) {
        // The page's own rows, wrapped without a copy.
        const QImage pixels(page.bits(), page.width(), page.height(),
                            static_cast<qsizetype>(page.rowBytes()), QImage::Format_BGR888);
        const QRectF into(target.x() + (onPage.x() - wanted.x()) * zoom,
                          target.y() + (onPage.y() - wanted.y()) * zoom, onPage.width() * zoom,
                          onPage.height() * zoom);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom < 1);
        painter.drawImage(into, pixels, onPage);
    }

    const QPointF centre = QRectF(target).center();
    painter.setPen(QPen(QColor(255, 255, 255, 200), 3));
    painter.drawLine(centre - QPointF(10, 0), centre + QPointF(10, 0));
    painter.drawLine(centre - QPointF(0, 10), centre + QPointF(0, 10));
    painter.setPen(QPen(QColor(0xD8, 0x1B, 0x60), 1));
    painter.drawLine(centre - QPointF(10, 0), centre + QPointF(10, 0));
    painter.drawLine(centre - QPointF(0, 10), centre + QPointF(0, 10));
    painter.setClipping(false);
    painter.setPen(QPen(QColor(0x2B, 0x57, 0x9A), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(target).adjusted(1, 1, -1, -1));
    painter.restore();
}

} // namespace tilvane::ui
