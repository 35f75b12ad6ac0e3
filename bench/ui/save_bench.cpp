// "Save all" from the window against the command line, and the memory it leaves behind.
//
//   save_bench [RUNS]
//
// For samples/stamps1.jpg (12 stamps) and a synthetic A4 album page at 600 DPI with 30
// stamps, JPEG stamps at quality 80 into an empty folder, best of RUNS (default 5):
//   - the window: from the click on "Save all" to the completion line in the activity log;
//   - tilvane-split --jobs 1 writing the same stamps, without its start-up: its whole run
//     less a --detect-only run of the same page (process start, decoding and detection);
//   - window / command line (target <= 1.2);
//   - the window with the stamps cut out and encoded on the default threads against one stamp
//     at a time (TILVANE_STAMP_THREADS=1, the saving of earlier versions), runs interleaved,
//     with the processor time (user + system) of each beside it (target <= 0.7).
// After "Save all" of the 600 DPI page: the process's resident memory (VmRSS) against the
// page bitmap + previews + 100 MB, and its peak (VmHWM).
// What a stamp carries: "Save all" of the 600 DPI page with a 64 KiB colour profile, XMP and
// the manifest against the same without them, runs interleaved, best of RUNS each
// (target <= 1.10).
#include "bench/ui/BenchWindow.h"
#include "bench/ui/BestOf.h"
#include "core/EngineHost.h"
#include "output/SaveStamps.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/progress/ProgressWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <sys/time.h>

using namespace tilvane;
using tilvane::bench::StatusMiB;
using tilvane::bench::BestMs;

namespace {


void RunSplit(const QStringList& arguments) {
    QProcess split;
    split.start(QStringLiteral(TILVANE_SPLIT_PATH), arguments);
    split.waitForFinished(-1);
    if (split.exitStatus() != QProcess::NormalExit || split.exitCode() != 0) {
        std::fprintf(stderr, "tilvane-split failed: %s\n",
                     split.readAllStandardError().constData());
        std::exit(1);
    }
}

/// Clicks "Save all" into `folder` and returns the milliseconds to the completion line; ends
/// the bench when the save did not complete.
double TimedSaveAll(ui::MainWindow& window, const QString& folder) {
    output::SetOutputFolder(window.workspace(), window.host(), folder);
    auto* save = window.findChild<QToolButton*>(QStringLiteral("saveAllButton"));
    auto* log = window.activityLog();
    log->clear();
    QElapsedTimer t;
    t.start();
    save->click();
    const double ms = t.nsecsElapsed() / 1e6;
    if (!log->toPlainText().contains(QStringLiteral("All stamps saved"))) {
        std::fprintf(stderr, "Save all did not complete:\n%s\n", qPrintable(log->toPlainText()));
        std::exit(1);
    }
    return ms;
}

/// Processor time (user + system) of the process so far, in milliseconds.
double CpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct Figures {
    double windowMs = 0;
    double windowCpuMs = 0; ///< processor time of the fastest run
    double serialMs = 0;    ///< the window with one stamp at a time (TILVANE_STAMP_THREADS=1)
    double serialCpuMs = 0;
    double splitSaveMs = 0;
    std::size_t stamps = 0;
};

/// Opens `path` in the window and times "Save all" and the command line on it.
Figures Measure(ui::MainWindow& window, const QString& path, const QString& work, int runs) {
    window.openImageFile(path);
    core::Workspace& ws = window.workspace();
    int folder = 0;
    auto freshFolder = [&] {
        const QString dir = work + QStringLiteral("/out%1").arg(++folder);
        QDir().mkpath(dir);
        return dir;
    };

    Figures f;
    f.stamps = ws.doc.Splits.size();
    f.windowMs = f.serialMs = 1e300;
    // Runs interleaved: the default stamp threads, then one stamp at a time.
    for (int i = 0; i < runs; ++i)
        for (const bool serial : {false, true}) {
            if (serial)
                qputenv("TILVANE_STAMP_THREADS", "1");
            const double cpu0 = CpuMs();
            const double ms = TimedSaveAll(window, freshFolder());
            const double cpu = CpuMs() - cpu0;
            qunsetenv("TILVANE_STAMP_THREADS");
            double& best = serial ? f.serialMs : f.windowMs;
            if (ms < best) {
                best = ms;
                (serial ? f.serialCpuMs : f.windowCpuMs) = cpu;
            }
        }
    const double wholeMs = BestMs(runs, [&] {
        RunSplit({QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--output"),
                  freshFolder(), path});
    });
    const double detectMs = BestMs(runs, [&] {
        RunSplit(
            {QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--detect-only"), path});
    });
    f.splitSaveMs = wholeMs - detectMs;
    std::printf("  tilvane-split: whole run %.1f ms, --detect-only %.1f ms\n", wholeMs, detectMs);
    return f;
}

/// "Save all" of the page open in the window, with and without profile, XMP and manifest.
void MeasureMetadata(ui::MainWindow& window, const QString& work, int runs) {
    core::Workspace& ws = window.workspace();
    QByteArray profile(64 * 1024, '\x5A');
    // A header that agrees with its length is all the writers look at.
    const auto size = static_cast<std::uint32_t>(profile.size());
    for (int i = 0; i < 4; ++i)
        profile[i] = static_cast<char>((size >> (24 - 8 * i)) & 0xFF);
    int folder = 0;
    auto once = [&](bool carry) {
        ws.settings.StampMetadata = carry;
        ws.settings.WriteManifest = carry;
        ws.doc.PageIccProfile = carry ? profile : QByteArray();
        const QString dir = work + QStringLiteral("/meta%1").arg(++folder);
        QDir().mkpath(dir);
        return TimedSaveAll(window, dir);
    };
    double with = 1e300, without = 1e300;
    for (int i = 0; i < runs; ++i) {
        without = std::min(without, once(false));
        with = std::min(with, once(true));
    }
    ws.settings.StampMetadata = true;
    ws.settings.WriteManifest = true;
    const double ratio = with / without;
    std::printf("%-22s %2zu stamps  with profile+XMP+manifest %8.1f ms  without %8.1f ms  "
                "ratio %5.3f  target <= 1.10  %s\n",
                "A4 600 DPI metadata", ws.doc.Splits.size(), with, without, ratio,
                ratio <= 1.1 ? "ok" : "OVER");
}

void Report(const char* name, const Figures& f) {
    const double ratio = f.windowMs / f.splitSaveMs;
    std::printf("%-22s %2zu stamps  window %8.1f ms  command line %8.1f ms  ratio %5.2f  "
                "target <= 1.20  %s\n",
                name, f.stamps, f.windowMs, f.splitSaveMs, ratio, ratio <= 1.2 ? "ok" : "OVER");
    const double parallel = f.windowMs / f.serialMs;
    std::printf("%-22s %2zu stamps  window: stamps in parallel %8.1f ms (user+sys %8.1f ms), "
                "one at a time %8.1f ms (user+sys %8.1f ms)  ratio %5.2f  target <= 0.70  %s\n",
                name, f.stamps, f.windowMs, f.windowCpuMs, f.serialMs, f.serialCpuMs, parallel,
                parallel <= 0.7 ? "ok" : "OVER");
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    bench::UseOffscreenHome(home);
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    const QString a4 = bench::WriteA4AlbumPage(home.path());
    if (a4.isEmpty())
        return 1;

    ui::MainWindow window(QStringList{QStringLiteral("tilvane")});
    ui::ProgressWindow progressWindow(&window);
    window.attachProgressWindow(&progressWindow);
    window.show();
    window.setWindowState(Qt::WindowNoState);
    window.resize(1600, 1000);
    QApplication::processEvents();

    const QString sample = QStringLiteral(TILVANE_SAMPLES_DIR) + QStringLiteral("/stamps1.jpg");
    std::printf("stamps1.jpg:\n");
    const Figures small = Measure(window, sample, home.filePath(QStringLiteral("s1")), runs);
    std::printf("A4 at 600 DPI:\n");
    const Figures large = Measure(window, a4, home.filePath(QStringLiteral("a4")), runs);

    // Memory once the last "Save all" of the 600 DPI page is over.
    const core::PageDocument& doc = window.workspace().doc;
    double previews = 0;
    for (const auto& p : doc.PreviewImages)
        previews += p ? static_cast<double>(p->byteCount()) : 0;
    const double pageMiB = static_cast<double>(doc.PageBitmap.byteCount()) / (1 << 20);
    const double budget = pageMiB + previews / (1 << 20) + 100;
    const double rss = StatusMiB("VmRSS");
    std::printf("\n");
    MeasureMetadata(window, home.filePath(QStringLiteral("meta")), runs);
    Report("stamps1.jpg", small);
    Report("A4 600 DPI", large);
    std::printf("memory after Save all (A4 600 DPI): VmRSS %.0f MiB, budget %.0f MiB (page %.0f + "
                "previews %.1f + 100)  %s; peak VmHWM %.0f MiB\n",
                rss, budget, pageMiB, previews / (1 << 20), rss <= budget ? "ok" : "OVER",
                StatusMiB("VmHWM"));
    for (core::StampFrame& f : window.workspace().doc.Splits)
        f.changed = false;
    window.close();
    return 0;
}
