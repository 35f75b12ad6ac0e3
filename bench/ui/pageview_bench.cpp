// Speed of the page view on a large page: a synthetic A4 album page at 600 DPI with 30
// stamps, the main window at 1600 x 1000 on the offscreen platform.
//
//   pageview_bench [RUNS]
//
// Prints, best of RUNS (default 5):
//   - one step of a drag: the mouse move and the repaint of the view (target <= 8 ms);
//   - the release of an edit: the preview extracted and the view repainted (target <= 30 ms);
//   - opening the page in the window until the page and its splits are drawn, against
//     `tilvane-split --detect-only` on the same file (target ratio <= 1.3);
//   - a step of a corner drag with the loupe against the same step without it (target: the
//     loupe adds <= 2 ms);
//   - a click in add mode on a stamp whose frame was removed, to the new frame drawn
//     (target <= 150 ms);
//   - the marks of the frames that need a look, for 100 frames compared with 200 frames of the
//     standard detector (target <= 1 ms).
#include "bench/ui/BenchWindow.h"
#include "bench/ui/BestOf.h"
#include "core/EngineHost.h"
#include "output/AreaAverageScale.h"
#include "output/FrameChecks.h"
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
#include <vector>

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
    // The window's memory with the page shown, above the empty window (target <= 1.5 x the
    // page bitmap): after the first opening, and after the page was opened again and again.
    const double emptyRssMiB = bench::StatusMiB("VmRSS");
    markSaved();
    window.openImageFile(path);
    window.pageView()->repaint();
    QApplication::processEvents();
    const double firstRssMiB = bench::StatusMiB("VmRSS");
    const double pageMiB = doc.PageBitmap.byteCount() / 1048576.0;
    const double openMs = BestMs(runs, [&] {
        markSaved();
        window.openImageFile(path);
        window.pageView()->repaint();
    });
    const double againRssMiB = bench::StatusMiB("VmRSS");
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

    // A corner drag, with and without the loupe: the bottom-right corner of the first split,
    // pulled out and back a few pixels at a time.
    const core::StampFrame& g = doc.Splits[0];
    const QPoint corner(
        static_cast<int>(std::nearbyint((g.centerpt.X + g.width / 2) * view->rx())),
        static_cast<int>(std::nearbyint((g.centerpt.Y + g.height / 2) * view->rx())));
    auto cornerStepMs = [&](bool loupe) {
        view->setLoupeShown(loupe);
        SendButton(view, QEvent::MouseButtonPress, corner);
        int n = 0;
        const double ms = BestMs(runs * 4, [&] {
            ++n;
            SendMove(view, corner + QPoint(4 + n % 5, 4 + n % 3), Qt::LeftButton);
            view->repaint();
        });
        SendButton(view, QEvent::MouseButtonRelease, corner + QPoint(4 + n % 5, 4 + n % 3));
        window.undoStack().undo();
        return ms;
    };
    const double cornerPlainMs = cornerStepMs(false);
    const double cornerLoupeMs = cornerStepMs(true);
    markSaved();

    // A click on a stamp whose frame was taken away: from the press to the new frame drawn.
    const int missed = static_cast<int>(doc.Splits.size()) / 2;
    const detect::PointF missedCentre = doc.Splits[static_cast<std::size_t>(missed)].centerpt;
    const QPoint onStamp(static_cast<int>(std::nearbyint(missedCentre.X * view->rx())),
                         static_cast<int>(std::nearbyint(missedCentre.Y * view->rx())));
    doc.Splits.erase(doc.Splits.begin() + missed);
    doc.selected = 0;
    window.drawGui();
    bool framed = true;
    const double clickMs = BestMs(runs, [&] {
        view->onAddStampClicked();
        const std::size_t before = doc.Splits.size();
        SendButton(view, QEvent::MouseButtonPress, onStamp);
        SendButton(view, QEvent::MouseButtonRelease, onStamp + QPoint(1, 1));
        view->repaint();
        framed = framed && doc.Splits.size() == before + 1;
        window.undoStack().undo();
    });
    markSaved();

    // The marks of 100 frames: the page's first frame, a tenth of the page apart in a grid of
    // 10 x 10, every fifth one a little larger.
    std::vector<core::StampFrame> hundred;
    for (int i = 0; i < 100; ++i) {
        core::StampFrame f = doc.Splits[0];
        f.centerpt = {(i % 10 + 0.5L) * doc.PageWidth / 10, (i / 10 + 0.5L) * doc.PageHeight / 10};
        f.width = std::min<long double>(f.width, doc.PageWidth / 12.0L) * (i % 5 == 0 ? 1.15L : 1);
        f.height = std::min<long double>(f.height, doc.PageHeight / 12.0L);
        f.rotangle = i % 7;
        detect::UpdateCorners(f);
        hundred.push_back(f);
    }
    // Compared with a second detector's frames, twice as many (as found and as grown).
    std::vector<detect::SplitShape> standard;
    for (const core::StampFrame& f : hundred) {
        detect::SplitShape a = f, b = f;
        a.centerpt.X += 3;
        b.width += doc.PageWidth / 35.0L;
        b.height += doc.PageHeight / 30.0L;
        detect::UpdateCorners(a);
        detect::UpdateCorners(b);
        standard.push_back(a);
        standard.push_back(b);
    }
    std::size_t marked = 0;
    const double marksMs = BestMs(runs * 20, [&] {
        const auto reasons = output::FrameChecks(hundred, doc.PageWidth, doc.PageHeight, &standard);
        marked = static_cast<std::size_t>(std::count_if(
            reasons.begin(), reasons.end(), [](auto r) { return r != core::CheckReason::None; }));
    });

    std::printf("drag step (move + repaint):     %8.2f ms   target <= 8 ms    %s\n", dragMs,
                dragMs <= 8 ? "ok" : "OVER");
    std::printf("release (extract + repaint):    %8.2f ms   target <= 30 ms   %s\n", releaseOnly,
                releaseOnly <= 30 ? "ok" : "OVER");
    std::printf("quarter turn (both panels):     %8.2f ms   target <= 30 ms   %s\n", turnMs,
                turnMs <= 30 ? "ok" : "OVER");
    std::printf("corner drag step, no loupe:     %8.2f ms\n", cornerPlainMs);
    std::printf("corner drag step with loupe:    %8.2f ms   adds %5.2f ms, target <= 2 ms   %s\n",
                cornerLoupeMs, cornerLoupeMs - cornerPlainMs,
                cornerLoupeMs - cornerPlainMs <= 2 ? "ok" : "OVER");
    std::printf("click to frame (600 DPI):       %8.1f ms   target <= 150 ms  %s%s\n", clickMs,
                clickMs <= 150 ? "ok" : "OVER", framed ? "" : "   (NO FRAME FOUND)");
    std::printf("marks for 100 frames:           %8.3f ms   target <= 1 ms    %s   (%zu marked)\n",
                marksMs, marksMs <= 1 ? "ok" : "OVER", marked);
    std::printf("memory with the page shown:     %8.1f MiB above the empty window = %.2f x the "
                "page (target <= 1.5); after %d more openings %.1f MiB = %.2f x\n",
                firstRssMiB - emptyRssMiB, (firstRssMiB - emptyRssMiB) / pageMiB, runs,
                againRssMiB - emptyRssMiB, (againRssMiB - emptyRssMiB) / pageMiB);
    std::printf("open in window:                 %8.1f ms\n", openMs);
    std::printf("tilvane-split --detect-only:    %8.1f ms\n", detectMs);
    std::printf("open / detect-only:             %8.2f     target <= 1.30    %s\n",
                openMs / detectMs, openMs / detectMs <= 1.3 ? "ok" : "OVER");
    window.close();
    return 0;
}
