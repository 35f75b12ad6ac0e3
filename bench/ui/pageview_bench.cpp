// Speed of the page view on a large page: a synthetic A4 album page at 600 DPI with 30
// stamps, the main window at 1600 x 1000 on the offscreen platform.
//
//   pageview_bench [RUNS]
//
// Prints, best of RUNS (default 5):
//   - one step of a drag: the mouse move and the repaint of the view (target <= 8 ms);
//   - the release of an edit: the preview extracted and the view repainted (target <= 30 ms);
//   - opening the page in the window until the page and its splits are drawn, against
//     `tilvane-split --detect-only` on the same file (target ratio <= 1.3).
#include "bench/ui/BenchWindow.h"
#include "bench/ui/BestOf.h"
#include "core/EngineHost.h"
#include "output/AreaAverageScale.h"
#include "output/Splitter.h"
#include "ui/commands/MainMenus.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/pageview/PageView.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/progress/ProgressWindow.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

using namespace tilvane;
using tilvane::bench::BestMs;

namespace {

void SendMove(QWidget* w, QPoint p, Qt::MouseButtons buttons) {
    QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

void SendButton(QWidget* w, QEvent::Type type, QPoint p) {
    QMouseEvent e(type, p, w->mapToGlobal(p), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    bench::UseOffscreenHome(home);
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    const QString path = bench::WriteA4AlbumPage(home.path());
    if (path.isEmpty())
        return 1;

    ui::MainWindow window(QStringList{QStringLiteral("tilvane")});
    ui::ProgressWindow progressWindow(&window);
    window.attachProgressWindow(&progressWindow);
    window.show();
    window.setWindowState(Qt::WindowNoState);
    window.resize(1600, 1000);
    QApplication::processEvents();

    core::PageDocument& doc = window.workspace().doc;
    auto markSaved = [&] {
        for (core::StampFrame& f : doc.Splits)
            f.changed = false;
    };
    const double openMs = BestMs(runs, [&] {
        markSaved();
        window.openImageFile(path);
        window.pageView()->repaint();
    });
    const double detectMs = BestMs(runs, [&] {
        QProcess split;
        split.start(
            QStringLiteral(TILVANE_SPLIT_PATH),
            {QStringLiteral("--detect-only"), QStringLiteral("--jobs"), QStringLiteral("1"), path});
        split.waitForFinished(-1);
    });
    const double scaleMs = BestMs(runs, [&] {
        (void)output::AreaAverageScale(doc.PageBitmap, window.pageView()->imageSize().width(),
                                       window.pageView()->imageSize().height());
    });
    const double previewsMs = BestMs(runs, [&] {
        output::DrawSplits(window.workspace(), window.host(), false, -1);
        window.host().progressDone();
    });
    std::printf("parts of the open: view scaling %.1f ms, previews %.1f ms\n", scaleMs, previewsMs);
    std::printf("page %dx%d, %zu splits, view %dx%d\n", doc.PageWidth, doc.PageHeight,
                doc.Splits.size(), window.pageView()->width(), window.pageView()->height());
    if (doc.Splits.empty())
        return 1;

    ui::PageView* view = window.pageView();
    doc.selected = 0;
    const core::StampFrame& f = doc.Splits[0];
    const QPoint centre(static_cast<int>(std::nearbyint(f.centerpt.X * view->rx())),
                        static_cast<int>(std::nearbyint(f.centerpt.Y * view->rx())));
    SendButton(view, QEvent::MouseButtonPress, centre);
    int step = 0;
    const double dragMs = BestMs(runs * 4, [&] {
        ++step;
        SendMove(view, centre + QPoint(step % 7, step % 5), Qt::LeftButton);
        view->repaint();
    });
    SendButton(view, QEvent::MouseButtonRelease, centre + QPoint(step % 7, step % 5));

    // The release alone, timed apart from the press and the move before it.
    double releaseOnly = 1e300;
    for (int i = 0; i < runs; ++i) {
        const QPoint from = centre + QPoint(i % 3, 1);
        SendButton(view, QEvent::MouseButtonPress, from);
        SendMove(view, from + QPoint(4, 1), Qt::LeftButton);
        QElapsedTimer t;
        t.start();
        SendButton(view, QEvent::MouseButtonRelease, from + QPoint(4, 1));
        view->repaint();
        releaseOnly = std::min(releaseOnly, t.nsecsElapsed() / 1e6);
    }

    // A quarter turn from the click to both panels repainted.
    QWidget* stamps = window.previewPanel();
    int turn = 0;
    const double turnMs = BestMs(runs, [&] {
        (++turn % 2 ? window.menus().turnRightAction : window.menus().noRotationAction)->trigger();
        view->repaint();
        stamps->repaint();
    });
    markSaved();

    std::printf("drag step (move + repaint):     %8.2f ms   target <= 8 ms    %s\n", dragMs,
                dragMs <= 8 ? "ok" : "OVER");
    std::printf("release (extract + repaint):    %8.2f ms   target <= 30 ms   %s\n", releaseOnly,
                releaseOnly <= 30 ? "ok" : "OVER");
    std::printf("quarter turn (both panels):     %8.2f ms   target <= 30 ms   %s\n", turnMs,
                turnMs <= 30 ? "ok" : "OVER");
    std::printf("open in window:                 %8.1f ms\n", openMs);
    std::printf("tilvane-split --detect-only:    %8.1f ms\n", detectMs);
    std::printf("open / detect-only:             %8.2f     target <= 1.30    %s\n",
                openMs / detectMs, openMs / detectMs <= 1.3 ? "ok" : "OVER");
    window.close();
    return 0;
}
