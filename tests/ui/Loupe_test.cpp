// The loupe's place beside the pointer, and what it shows.
#include "ui/pageview/Loupe.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

using namespace tilvane;
using ui::LoupePlacement;

TEST(Loupe, SitsBesideThePointerAwayFromTheFrame) {
    // A 160 px loupe in an 800 x 600 view; the gap keeps its circle 24 px clear of the pointer.
    struct Case {
        const char* name;
        QPoint pointer;
        QPointF frameCentre;
        QPoint loupeCentre;
    };
    const Case cases[] = {
        {"right edge dragged: to the right", {400, 300}, {300, 300}, {504, 300}},
        {"bottom edge dragged: below", {400, 300}, {400, 200}, {400, 404}},
        {"top-left corner: up and left", {300, 300}, {400, 400}, {226, 226}},
        {"right edge near the view's right: turned to the left",
         {700, 300},
         {600, 300},
         {596, 300}},
        {"bottom near the view's bottom: turned upwards", {400, 550}, {400, 450}, {400, 446}},
        {"pointer on the centre: up and to the right", {400, 300}, {400, 300}, {474, 226}},
    };
    for (const Case& c : cases) {
        const QRect r = LoupePlacement(c.pointer, c.frameCentre, 160, QSize(800, 600));
        EXPECT_EQ(r.size(), QSize(160, 160)) << c.name;
        EXPECT_EQ(r.topLeft() + QPoint(80, 80), c.loupeCentre) << c.name;
        const QPointF fromCentre = QPointF(c.pointer) - QRectF(r).center();
        EXPECT_GT(std::hypot(fromCentre.x(), fromCentre.y()), 80 + 20) << c.name;
    }
    // A view smaller than the loupe: it stays at the view's top-left rather than beyond it.
    const QRect tiny = LoupePlacement({50, 50}, {0, 0}, 160, QSize(100, 100));
    EXPECT_EQ(tiny.topLeft(), QPoint(0, 0));
}

TEST(Loupe, ShowsThePageUnderThePointerMagnified) {
    // A page of four coloured quarters meeting at (100, 100), shown at half size: three times
    // that puts the quarters' meeting point at the loupe's centre, each quarter in its place.
    detect::Bitmap24 page(200, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            page.setPixel(x, y,
                          x < 100
                              ? (y < 100 ? detect::RGB32{0, 0, 255} : detect::RGB32{0, 255, 0})
                              : (y < 100 ? detect::RGB32{255, 0, 0} : detect::RGB32{0, 255, 255}));
    QImage canvas(400, 400, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        QPainter p(&canvas);
        ui::PaintLoupe(p, page, QPointF(100, 100), 0.5, QRect(100, 100, 160, 160));
    }
    const QPoint centre(180, 180);
    EXPECT_EQ(canvas.pixelColor(centre + QPoint(-40, -40)), QColor(255, 0, 0)); // top-left red
    EXPECT_EQ(canvas.pixelColor(centre + QPoint(40, -40)), QColor(0, 0, 255));  // top-right blue
    EXPECT_EQ(canvas.pixelColor(centre + QPoint(-40, 40)), QColor(0, 255, 0));  // bottom-left green
    EXPECT_EQ(canvas.pixelColor(centre + QPoint(40, 40)), QColor(255, 255, 0)); // bottom-right
    // Outside the circle nothing is painted.
    EXPECT_EQ(canvas.pixelColor(QPoint(104, 104)), QColor(Qt::black));
}
