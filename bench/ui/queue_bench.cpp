// A stack of pages in the window: moving on with "Save all and next page" against "Save all"
// alone, the memory of a long stack, and the first page of a large folder.
//
//   queue_bench [RUNS]
//
// For samples/stamps1.jpg (300 DPI) and a synthetic A4 album page at 600 DPI with 30 stamps,
// best of RUNS (default 3):
//   - "Save all and next page" on a folder of copies of the page, the next page already
//     prepared, from the key to the next page painted with its frames, against "Save all"
//     alone on the same page (target <= 1.2);
//   - a folder of 500 copies of the 600 DPI page opened: from the call to the first page
//     painted with its frames, against opening the page alone (target <= 1.2), and the resident
//     memory once the next page is prepared, against the empty window (target: at most two
//     page bitmaps + 150 MB above it).
#include "bench/ui/BenchWindow.h"
#include "bench/ui/BestOf.h"
#include "output/SaveStamps.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/pageview/PageView.h"
#include "ui/progress/ProgressWindow.h"
#include "ui/queue/PagePrefetcher.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

using namespace tilvane;
using tilvane::bench::StatusMiB;

namespace {


/// A folder of `count` names for the page at `path` (hard links: one file on disk).
QString FolderOf(const QString& path, int count, const QString& folder) {
    QDir().mkpath(folder);
    for (int i = 1; i <= count; ++i) {
        const QString name = QDir(folder).filePath(QStringLiteral("page%1.jpg").arg(i));
        if (!QFile::exists(name) && ::link(QFile::encodeName(path).constData(),
                                           QFile::encodeName(name).constData()) != 0 &&
            !QFile::copy(path, name)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(name));
            std::exit(1);
        }
    }
    return folder;
}

struct Window {
    Window() : window(QStringList{QStringLiteral("tilvane")}), progress(&window) {
        window.attachProgressWindow(&progress);
        window.show();
        window.setWindowState(Qt::WindowNoState);
        window.resize(1600, 1000);
        QApplication::processEvents();
    }
    // Closing would ask about unsaved stamps and the pages left; the window just goes.
    ~Window() = default;
    ui::MainWindow window;
    ui::ProgressWindow progress;
};

void Painted(ui::MainWindow& window) {
    window.pageView()->repaint();
}

/// Runs the event loop until `done` or `ms` have passed; true when done.
template <typename Done>
bool WaitFor(Done done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

/// Waits until the page after the open one is prepared.
void WaitForNext(ui::MainWindow& window) {
    const ui::PageQueue& queue = window.pageQueue();
    const int next = queue.nextWaiting(queue.current());
    const auto key = ui::PrefetchKey::Of(queue.at(next).ref, window.workspace().settings);
    if (!WaitFor([&] { return !window.prefetcher()->readyThumbnail(key).isNull(); }, 600000)) {
        std::fprintf(stderr, "the next page was never prepared\n");
        std::exit(1);
    }
}

void SaveAndNext(const QString& path, const QString& work, int runs) {
    double saveMs = 1e300;
    double nextMs = 1e300;
    for (int run = 0; run < runs; ++run) {
        const QString folder = FolderOf(path, 2, work + QStringLiteral("/pages%1").arg(run));
        {
            Window w;
            output::SetOutputFolder(w.window.workspace(), w.window.host(),
                                    work + QStringLiteral("/alone%1").arg(run));
            QDir().mkpath(work + QStringLiteral("/alone%1").arg(run));
            w.window.openImageFile(path);
            QElapsedTimer t;
            t.start();
            w.window.findChild<QToolButton*>(QStringLiteral("saveAllButton"))->click();
            saveMs = std::min(saveMs, t.nsecsElapsed() / 1e6);
        }
        Window w;
        QDir().mkpath(work + QStringLiteral("/next%1").arg(run));
        output::SetOutputFolder(w.window.workspace(), w.window.host(),
                                work + QStringLiteral("/next%1").arg(run));
        w.window.openPages({folder});
        WaitForNext(w.window);
        QElapsedTimer t;
        t.start();
        w.window.saveAllAndNextPage();
        Painted(w.window);
        nextMs = std::min(nextMs, t.nsecsElapsed() / 1e6);
        if (w.window.pageQueue().current() != 1) {
            std::fprintf(stderr, "did not move on\n");
            std::exit(1);
        }
    }
    std::printf("  Save all %.1f ms; Save all and next page, to the next page painted %.1f ms; "
                "ratio %.2f (target <= 1.2)\n",
                saveMs, nextMs, nextMs / saveMs);
}

void LargeFolder(const QString& path, const QString& work, int runs) {
    const QString folder = FolderOf(path, 500, work + QStringLiteral("/500"));
    double aloneMs = 1e300;
    double folderMs = 1e300;
    double emptyRss = 0;
    double queueRss = 0;
    double pageMiB = 0;
    for (int run = 0; run < runs; ++run) {
        {
            Window w;
            aloneMs = std::min(aloneMs, bench::BestMs(1, [&] {
                                   w.window.openImageFile(path);
                                   Painted(w.window);
                               }));
        }
        Window w;
        QApplication::processEvents();
        emptyRss = StatusMiB("VmRSS");
        QElapsedTimer t;
        t.start();
        w.window.openPages({folder});
        Painted(w.window);
        folderMs = std::min(folderMs, t.nsecsElapsed() / 1e6);
        WaitForNext(w.window);
        WaitFor([] { return false; }, 200); // the thumbnails in view
        queueRss = StatusMiB("VmRSS");
        pageMiB = static_cast<double>(w.window.workspace().doc.PageBitmap.byteCount()) / (1 << 20);
    }
    std::printf("  open the page alone %.1f ms; a folder of 500 such pages %.1f ms; ratio %.2f "
                "(target <= 1.2)\n",
                aloneMs, folderMs, folderMs / aloneMs);
    const double above = queueRss - emptyRss;
    std::printf("  memory with 500 pages, the next one prepared: %.0f MiB above the empty window "
                "(%.0f MiB); budget two pages + 150 = %.0f MiB  %s\n",
                above, emptyRss, 2 * pageMiB + 150, above <= 2 * pageMiB + 150 ? "ok" : "OVER");
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    bench::UseOffscreenHome(home);
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const QString a4 = bench::WriteA4AlbumPage(home.path());
    if (a4.isEmpty())
        return 1;
    const QString sample = QStringLiteral(TILVANE_SAMPLES_DIR) + QStringLiteral("/stamps1.jpg");
    std::printf("stamps1.jpg (300 DPI):\n");
    SaveAndNext(sample, home.filePath(QStringLiteral("s1")), runs);
    std::printf("A4 at 600 DPI:\n");
    SaveAndNext(a4, home.filePath(QStringLiteral("a4")), runs);
    LargeFolder(a4, home.filePath(QStringLiteral("a4")), runs);
    return 0;
}
