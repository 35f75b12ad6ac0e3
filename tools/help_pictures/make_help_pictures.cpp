// Also draws the program's icon (make_help_pictures --icons <folder>): the SVG and the PNG
// sizes of the icon theme from one description.
// Makes the pictures of the hints and troubleshooter pages from the real window: the sample
// page and pages composed from its stamps are opened, and parts of the window are grabbed.
//   make_help_pictures <samples folder> <output folder>
// Run on the offscreen platform; the pictures are committed under ui/hints/pictures.
#include "core/StampFrame.h"
#include "detect/SplitGeometry.h"
#include "output/Splitter.h"
#include "ui/AppCursors.h"
#include "ui/commands/MainMenus.h"
#include "ui/hints/HintsPanel.h"
#include "ui/hints/TutorialsMenu.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/pageview/PageView.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/progress/ProgressWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QToolButton>

#include <cstdio>

using namespace tilvane;

namespace {

QString g_out;

void Save(const QImage& image, const QString& name, int maxWidth, int maxHeight) {
    const QImage small =
        image.scaled(maxWidth, maxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QString path = g_out + QLatin1Char('/') + name;
    if (!small.convertToFormat(QImage::Format_RGB888).save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

void Settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
}

/// The page the user sees: the part of the page view the scaled page covers (the view's
/// white is cut away; the composed pages are a shade darker).
QImage PageShot(ui::MainWindow& w) {
    Settle();
    const QImage view = w.pageView()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb outside = view.pixel(view.width() - 1, view.height() - 1);
    QRect used;
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x)
            if (view.pixel(x, y) != outside)
                used |= QRect(x, y, 1, 1);
    return used.isEmpty() ? view : view.copy(used.adjusted(-2, -2, 2, 2));
}

/// A page of the first `count` detected stamps of `sample`, `gap` pixels apart (0: touching),
/// `perRow` to a row, on a white page with a margin of 60 pixels.
struct Sample {
    detect::Bitmap24 PageBitmap;
    std::vector<core::StampFrame> Splits;
};

detect::Bitmap24 ComposedPage(const Sample& sample, int count, int perRow, int gap) {
    std::vector<QRect> boxes;
    for (int i = 0; i < count && i < static_cast<int>(sample.Splits.size()); ++i) {
        const core::StampFrame& f = sample.Splits[i];
        long double x0 = f.rotpts[0].X, x1 = x0, y0 = f.rotpts[0].Y, y1 = y0;
        for (const auto& p : f.rotpts) {
            x0 = std::min(x0, p.X), x1 = std::max(x1, p.X);
            y0 = std::min(y0, p.Y), y1 = std::max(y1, p.Y);
        }
        boxes.emplace_back(QPoint(int(x0) + 4, int(y0) + 4), QPoint(int(x1) - 4, int(y1) - 4));
    }
    int cellW = 0, cellH = 0;
    for (const QRect& b : boxes)
        cellW = std::max(cellW, b.width()), cellH = std::max(cellH, b.height());
    const int rows = (static_cast<int>(boxes.size()) + perRow - 1) / perRow;
    const int margin = 60;
    detect::Bitmap24 page(2 * margin + perRow * cellW + (perRow - 1) * gap,
                          2 * margin + rows * cellH + (rows - 1) * gap,
                          detect::RGB32{250, 250, 250});
    int x = margin, y = margin;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const QRect& b = boxes[i];
        for (int yy = 0; yy < b.height(); ++yy)
            for (int xx = 0; xx < b.width(); ++xx)
                page.row(y + yy)[x + xx] = sample.PageBitmap.pixel(b.x() + xx, b.y() + yy);
        // Touching stamps share their edges: the next one starts where this one ends.
        x += (gap == 0 ? b.width() : cellW + gap);
        if ((i + 1) % perRow == 0) {
            x = margin;
            y += cellH + gap;
        }
    }
    return page;
}

/// After the splits were changed here: previews extracted again, both panels redrawn.
void Refresh(ui::MainWindow& w) {
    output::DrawSplits(w.workspace(), w.host(), false, -1);
    w.drawPreview();
    w.drawGui();
    w.validateControls();
}

/// The icon on a 256 x 256 canvas: a blue tile, a tilted perforated stamp and the dashed
/// frame of a detected split around it.
struct IconShape {
    static constexpr double kAngle = -8;
    static QList<QPointF> holes() {
        QList<QPointF> holes;
        for (int x = 64; x <= 192; x += 16)
            holes << QPointF(x, 52) << QPointF(x, 204);
        for (int y = 68; y <= 188; y += 17)
            holes << QPointF(64, y) << QPointF(192, y);
        return holes;
    }
};

QString IconSvg() {
    QString holes;
    for (const QPointF& h : IconShape::holes())
        holes += QStringLiteral("    <circle cx=\"%1\" cy=\"%2\" r=\"6\" fill=\"#2B579A\"/>\n")
                     .arg(h.x())
                     .arg(h.y());
    return QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
               "viewBox=\"0 0 256 256\">\n"
               "  <rect x=\"8\" y=\"8\" width=\"240\" height=\"240\" rx=\"40\" "
               "fill=\"#2B579A\"/>\n"
               "  <g transform=\"rotate(%1 128 128)\">\n"
               "    <rect x=\"64\" y=\"52\" width=\"128\" height=\"152\" fill=\"#F0E7E0\"/>\n"
               "%2"
               "    <rect x=\"82\" y=\"70\" width=\"92\" height=\"116\" fill=\"#DD542A\"/>\n"
               "    <circle cx=\"128\" cy=\"116\" r=\"24\" fill=\"#F0E7E0\"/>\n"
               "  </g>\n"
               "  <rect x=\"40\" y=\"32\" width=\"176\" height=\"192\" fill=\"none\" "
               "stroke=\"#FFFFFF\" stroke-width=\"6\" stroke-dasharray=\"14 10\"/>\n"
               "</svg>\n")
        .arg(IconShape::kAngle)
        .arg(holes);
}

QImage IconPng(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2B579A));
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 40, 40);
    p.save();
    p.translate(128, 128);
    p.rotate(IconShape::kAngle);
    p.translate(-128, -128);
    p.setBrush(QColor(0xF0E7E0));
    p.drawRect(QRectF(64, 52, 128, 152));
    p.setBrush(QColor(0x2B579A));
    for (const QPointF& h : IconShape::holes())
        p.drawEllipse(h, 6, 6);
    p.setBrush(QColor(0xDD542A));
    p.drawRect(QRectF(82, 70, 92, 116));
    p.setBrush(QColor(0xF0E7E0));
    p.drawEllipse(QPointF(128, 116), 24, 24);
    p.restore();
    QPen dash(Qt::white, 6);
    dash.setDashPattern({14.0 / 6, 10.0 / 6});
    dash.setCapStyle(Qt::FlatCap);
    p.setPen(dash);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(40, 32, 176, 192));
    return image;
}

int WriteIcons(const QString& folder) {
    QDir().mkpath(folder);
    QFile svg(folder + QStringLiteral("/tilvane.svg"));
    if (!svg.open(QIODevice::WriteOnly))
        return 1;
    svg.write(IconSvg().toUtf8());
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        if (!IconPng(size).save(folder + QStringLiteral("/tilvane-%1.png").arg(size)))
            return 1;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--icons") == 0)
        return WriteIcons(QString::fromLocal8Bit(argv[2]));
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_help_pictures <samples folder> <output folder>\n");
        return 2;
    }
    const QString samples = QString::fromLocal8Bit(argv[1]);
    g_out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(g_out);
    // A settings folder of its own, so that no hints panel covers the window.
    qputenv("XDG_CONFIG_HOME",
            QDir::temp().filePath(QStringLiteral("tilvane-pictures")).toLocal8Bit());
    // Nor does the user's recovery record reach it.
    qputenv("XDG_STATE_HOME",
            QDir::temp().filePath(QStringLiteral("tilvane-pictures/state")).toLocal8Bit());

    ui::MainWindow w(QStringList{QStringLiteral("tilvane")});
    ui::ProgressWindow progressWindow(&w);
    w.attachProgressWindow(&progressWindow);
    w.show();
    w.setWindowState(Qt::WindowNoState);
    w.resize(1107, 802);
    Settle();
    w.hintsPanel()->hide();

    // The sample page for the menus and the panels.
    w.openImageFile(samples + QStringLiteral("/stamps1.jpg"));
    w.hintsPanel()->hide();
    w.troubleOffer()->hide();
    Settle();
    // A copy of the page and its splits to compose pages from.
    const Sample sample{w.workspace().doc.PageBitmap,
                        {w.workspace().doc.Splits.begin(), w.workspace().doc.Splits.end()}};

    // The toolbar around "Add Stamp".
    auto* add = w.findChild<QToolButton*>(QStringLiteral("addStampButton"));
    const QRect around = add->geometry().adjusted(-84, -2, 84, 16);
    Save(add->parentWidget()->grab(around).toImage(), QStringLiteral("add_button.png"), 260, 120);

    // "Save images to:" and Browse at the bottom right.
    QWidget* outputFolderBar = w.findChild<QWidget*>(QStringLiteral("outputFolderBar"));
    const QImage bottom = outputFolderBar->grab().toImage();
    Save(bottom.copy(bottom.width() - 420, 0, 420, bottom.height()), QStringLiteral("browse.png"),
         260, 60);

    // The menus.
    ui::MainMenus& m = w.menus();
    m.optionsMenu->popup(w.mapToGlobal(QPoint(700, 90)));
    Settle();
    Save(m.optionsMenu->grab().toImage(), QStringLiteral("options_menu.png"), 240, 200);
    m.optionsMenu->hide();
    ui::TutorialsMenu& t = w.tutorialsMenu();
    t.tutorialsMenu->popup(w.mapToGlobal(QPoint(700, 90)));
    Settle();
    const QImage menu = t.tutorialsMenu->grab().toImage();
    const int below = t.tutorialsMenu->actionGeometry(t.sample2Action).bottom() + 6;
    Save(menu.copy(0, 0, menu.width(), below), QStringLiteral("samples_menu.png"), menu.width(),
         below);
    t.tutorialsMenu->hide();

    // The selected stamp in the stamps panel with its two turn buttons.
    w.previewPanel()->scrollToSplit(0);
    Settle();
    const QImage previews = w.previewPanel()->grab().toImage();
    Save(previews.copy(0, 0, std::min(previews.width(), 420), std::min(previews.height(), 300)),
         QStringLiteral("realign.png"), 300, 200);

    // Good and bad placement: the same stamps with gaps and touching.
    core::Workspace& ws = w.workspace();
    ws.doc.LayoutChanged = false;
    w.acceptScannedPage(ComposedPage(sample, 4, 2, 70), 300);
    ws.doc.LayoutChanged = false;
    Save(PageShot(w), QStringLiteral("good_placement.png"), 250, 170);
    w.acceptScannedPage(ComposedPage(sample, 4, 2, 0), 300);
    ws.doc.LayoutChanged = false;
    const QImage touching = PageShot(w);
    Save(touching, QStringLiteral("bad_placement.png"), 250, 170);
    Save(touching, QStringLiteral("big_split.png"), 300, 140);

    // A stamp left undetected: one split of three removed.
    w.acceptScannedPage(ComposedPage(sample, 3, 3, 70), 300);
    // Every split over the middle stamp goes.
    const long double third = ws.doc.PageWidth / 3.0L;
    std::erase_if(ws.doc.Splits, [third](const core::StampFrame& f) {
        return f.centerpt.X > third && f.centerpt.X < 2 * third;
    });
    ws.doc.selected = -1;
    Refresh(w);
    ws.doc.LayoutChanged = false;
    Save(PageShot(w), QStringLiteral("not_detected.png"), 300, 110);

    // Drawing a new stamp: no split yet, add mode and the diagonal of the stamp half drawn.
    w.acceptScannedPage(ComposedPage(sample, 1, 1, 0), 300);
    ws.doc.Splits.clear();
    ws.doc.selected = -1;
    Refresh(w);
    ui::PageView* view = w.pageView();
    Settle();
    const auto toView = [view](long double x, long double y) {
        return QPoint(int(x * view->rx()), int(y * view->rx()));
    };
    const int margin = 60; // of the composed page
    const QPoint from = toView(margin, margin);
    const QPoint to = toView(ws.doc.PageWidth - margin, ws.doc.PageHeight - margin);
    QTest::mouseClick(add, Qt::LeftButton);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    const QPoint halfway = from + (to - from) * 2 / 3;
    for (int i = 1; i <= 6; ++i)
        QTest::mouseMove(view, from + (halfway - from) * i / 6);
    QImage drawing = PageShot(w);
    {
        QPainter p(&drawing);
        p.drawPixmap(halfway - QPoint(2, 2), QCursor(Qt::CrossCursor).pixmap());
    }
    Save(drawing, QStringLiteral("add_draw.png"), 260, 170);
    for (int i = 1; i <= 3; ++i)
        QTest::mouseMove(view, halfway + (to - halfway) * i / 3);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    Settle();

    // Fine rotation: the stamp turned by 6 degrees with the rotation cursor at its corner.
    if (!ws.doc.Splits.empty()) {
        core::StampFrame& f = ws.doc.Splits.front();
        f.rotangle = 6;
        detect::UpdateCorners(f);
        ws.doc.selected = 0;
        Refresh(w);
        QImage rotated = PageShot(w);
        const double scale = double(view->width()) / ws.doc.PageWidth;
        const QPoint corner(int(f.rotpts[1].X * scale), int(f.rotpts[1].Y * scale));
        QPainter p(&rotated);
        ui::AppCursors::load();
        p.drawPixmap(corner + QPoint(4, -20), ui::AppCursors::rotate().pixmap());
        p.end();
        Save(rotated, QStringLiteral("rotate.png"), 300, 200);
    }
    ws.doc.LayoutChanged = false;
    std::printf("pictures written to %s\n", qPrintable(g_out));
    return 0;
}
