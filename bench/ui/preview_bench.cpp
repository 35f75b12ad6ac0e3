// Speed of the stamps panel with 100 stamps: previews 150 to 260 pixels wide and 250 high,
// the panel 800 x 850 on the offscreen platform.
//
//   preview_bench [RUNS]
//
// Prints, best of RUNS (default 20):
//   - the layout plus the repaint of the visible part, controls already there (target <= 10 ms);
//   - the same after a reset (a new page or a deletion: the controls are reused);
//   - the first layout of a new panel, when every name field and status line is made;
//   - painting all 100 thumbnails at once (the whole paint box, not just what is visible);
//   - one hover step: the move over a stamp with the popup filled and placed.
#include "bench/ui/BestOf.h"
#include "core/Workspace.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/preview/PreviewPanelHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace tilvane;
using tilvane::bench::BestMs;

namespace {

/// Selects on release and allows the popup; nothing else is timed here.
class BenchHost : public ui::PreviewPanelHost {
  public:
    explicit BenchHost(core::PageDocument& doc) : doc_(doc) {}
    void previewStampReleased(int i) override { doc_.selected = i; }
    void previewNameCommitted(int, const QString&) override {}
    void previewTurnStamp(int, core::Rotations) override {}
    void previewDoubleClicked(int) override {}
    void previewMenuRequested(int, const QPoint&) override {}
    bool previewInfoAllowed() const override { return true; }

  private:
    core::PageDocument& doc_;
};

/// A preview with some structure, so that nothing is a flat fill.
std::unique_ptr<detect::Bitmap24> MakePreview(int width, int seed) {
    auto image = std::make_unique<detect::Bitmap24>(width, 250);
    for (int y = 0; y < 250; ++y) {
        detect::RGB32* row = image->row(y);
        for (int x = 0; x < width; ++x)
            row[x] = {static_cast<std::uint8_t>((x * 3 + seed * 17) & 255),
                      static_cast<std::uint8_t>((y * 2 + seed * 29) & 255),
                      static_cast<std::uint8_t>(((x ^ y) + seed * 7) & 255)};
    }
    return image;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    constexpr int kStamps = 100;

    core::Workspace ws;
    core::PageDocument& doc = ws.doc;
    for (int i = 0; i < kStamps; ++i) {
        core::StampFrame f;
        f.filename = QStringLiteral("ST00001_%1.jpg").arg(i + 1);
        f.nameinfo = static_cast<core::FileNameResult>(i % 6);
        f.ScanDPI = 600;
        doc.Splits.push_back(f);
        const int width = 150 + (i * 37) % 111;
        doc.PreviewImages.push_back(MakePreview(width, i));
        auto stamp = std::make_unique<core::StampBitmap>(1, 1);
        stamp->OutWidth = width * 4;
        stamp->OutHeight = 1000;
        doc.StampBitmaps.push_back(std::move(stamp));
    }
    doc.selected = 0;

    QWidget window;
    window.resize(1200, 850);
    BenchHost host(doc);
    auto* panel = new ui::PreviewPanel(doc, ws.settings, &window, &window);
    panel->setGeometry(400, 0, 800, 850);
    panel->setHost(&host);
    window.show();
    QApplication::processEvents();
    QWidget* box = panel->stampsCanvas();

    const double freshMs = BestMs(runs, [&] {
        panel->resetPreviewControls();
        panel->drawPreview();
        box->repaint();
    });
    QApplication::processEvents(); // the dropped controls go
    const double layoutMs = BestMs(runs, [&] {
        panel->drawPreview();
        box->repaint();
    });
    panel->verticalScrollBar()->setValue(panel->verticalScrollBar()->maximum() / 2);
    const double layoutMiddleMs = BestMs(runs, [&] {
        panel->drawPreview();
        box->repaint();
    });
    QImage all(box->size(), QImage::Format_RGB32);
    const double paintAllMs = BestMs(
        runs, [&] { box->render(&all, QPoint(), QRegion(), QWidget::DrawWindowBackground); });
    double firstMs = 1e300;
    for (int i = 0; i < std::max(1, runs / 4); ++i) {
        auto* other = new ui::PreviewPanel(doc, ws.settings, &window, &window);
        other->setGeometry(400, 0, 800, 850);
        other->setHost(&host);
        other->show();
        QElapsedTimer t;
        t.start();
        other->drawPreview();
        other->stampsCanvas()->repaint();
        firstMs = std::min(firstMs, t.nsecsElapsed() / 1e6);
        delete other;
    }
    int step = 0;
    const double hoverMs = BestMs(runs * 5, [&] {
        const QRect cell = panel->cellRects()[static_cast<std::size_t>(50 + step++ % 6)];
        const QPoint p = cell.topLeft() + QPoint(40, 100);
        QMouseEvent move(QEvent::MouseMove, p, box->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(box, &move);
    });

    std::printf("%d stamps, paint box %dx%d, view %dx%d\n", kStamps, box->width(), box->height(),
                panel->viewport()->width(), panel->viewport()->height());
    std::printf("layout + repaint (controls kept):  %7.2f ms   target <= 10 ms   %s\n", layoutMs,
                layoutMs <= 10 ? "ok" : "OVER");
    std::printf("  the same, scrolled to the middle: %6.2f ms\n", layoutMiddleMs);
    std::printf("reset + layout + repaint:          %7.2f ms\n", freshMs);
    std::printf("first layout, every control made:  %7.2f ms\n", firstMs);
    std::printf("paint of all %d thumbnails:       %7.2f ms\n", kStamps, paintAllMs);
    std::printf("hover step (popup filled, placed): %7.3f ms\n", hoverMs);
    return 0;
}
