#pragma once

#include <QApplication>
#include <QList>
#include <QMouseEvent>
#include <QPoint>
#include <QTest>
#include <QWidget>

namespace tilvane::testing {

/// A drag with the left button through `points` on `widget`: pressed at the first, moved
/// through each one after it, released at the last, as the window system delivers them.
inline void Drag(QWidget* widget, const QList<QPoint>& points) {
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, points.front());
    for (const QPoint& p : points.mid(1)) {
        QMouseEvent move(QEvent::MouseMove, p, widget->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, points.back());
}

} // namespace tilvane::testing
