// Start-up of the window, from launch to the page shown with its frames, on the offscreen
// platform. Each start is a fresh process (this program started again with --child), built as
// the program's own main() builds its windows.
//
//   startup_bench [RUNS] [PAGE]
//
// Prints, best of RUNS (default 5), for PAGE (default samples/stamps1.jpg):
//   - the empty window, from launch to its first paint;
//   - the window started with the page, from launch to the first paint of the page view with
//     the page's frames;
//   - `tilvane-split --detect-only` of the same page, as a whole process;
//   - (page - empty) / detect-only, target <= 1.2.
#include "bench/ui/BenchWindow.h"
#include "scan/ScanDialog.h"
#include "ui/TilvaneApplication.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/pageview/PageView.h"
#include "ui/progress/ProgressWindow.h"
#include "ui/uninstall/UninstallSurvey.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unistd.h>

using namespace tilvane;

namespace {

/// Says "shown" on stdout and ends the process at the first paint of `watched` for which
/// `ready` holds; the parent measures up to that line.
class FirstPaint : public QObject {
  public:
    FirstPaint(QWidget* watched, std::function<bool()> ready)
        : watched_(watched), ready_(std::move(ready)) {
        watched_->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (object == watched_ && event->type() == QEvent::Paint && ready_()) {
            // After this paint has been done.
            QTimer::singleShot(0, [] {
                std::fputs("shown\n", stdout);
                std::fflush(stdout);
                ::_exit(0);
            });
        }
        return false;
    }

  private:
    QWidget* watched_;
    std::function<bool()> ready_;
};

/// One start of the window: the windows in the order the program's main() makes them.
int RunChild(int argc, char** argv, const QString& page) {
    ui::TilvaneApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tilvane"));
    QApplication::setOrganizationName(QStringLiteral("Vantrel"));
    QStringList arguments{QStringLiteral("tilvane")};
    if (!page.isEmpty())
        arguments << page;
    scan::ScanDialog scanDialog;
    ui::MainWindow window(arguments);
    scanDialog.attachMainWindow(&window);
    window.setScanService(&scanDialog);
    ui::ProgressWindow progressWindow(&window);
    window.attachProgressWindow(&progressWindow);
    ui::UninstallSurvey uninstallSurvey(&window);
    window.createSettingsDialogs();
    const core::PageDocument& doc = window.workspace().doc;
    FirstPaint watch(window.pageView(), [&] { return page.isEmpty() || !doc.Splits.empty(); });
    window.show();
    return app.exec();
}

/// Milliseconds from starting `program` to its first line on stdout (or to its end).
double StartMs(const QString& program, const QStringList& arguments, bool untilLine) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    process.start(program, arguments);
    if (untilLine) {
        // A question the window asks would hold it for good: a minute is plenty.
        while (!process.canReadLine() && process.state() != QProcess::NotRunning &&
               t.elapsed() < 60000)
            process.waitForReadyRead(1000);
    } else {
        process.waitForFinished(-1);
    }
    const double ms = t.nsecsElapsed() / 1e6;
    if (untilLine && !process.readLine().startsWith("shown")) {
        std::fprintf(stderr, "the window did not report its first paint\n");
        process.kill();
        std::exit(1);
    }
    process.waitForFinished(-1);
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argc, argv, QString::fromLocal8Bit(argc > 3 ? argv[3] : ""));

    QTemporaryDir home;
    bench::UseOffscreenHome(home);
    QCoreApplication app(argc, argv);
    // The hints would cover the page at every start of a fresh settings folder.
    QDir().mkpath(home.path() + QStringLiteral("/config/Vantrel/Tilvane"));
    QFile ini(home.path() + QStringLiteral("/config/Vantrel/Tilvane/Tilvane.ini"));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[Parameters]\r\nShowHintsOnStartup=0\r\nProcessCount=1\r\n");
    ini.close();

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString page = QFileInfo(argc > 2 ? QString::fromLocal8Bit(argv[2])
                                            : QStringLiteral(TILVANE_SAMPLES_DIR "/stamps1.jpg"))
                             .absoluteFilePath();
    const QString self = QCoreApplication::applicationFilePath();

    auto best = [runs](const std::function<double()>& start) {
        double ms = 1e300;
        for (int i = 0; i < runs; ++i)
            ms = std::min(ms, start());
        return ms;
    };
    // A child ends abruptly, which leaves a recovery record that the next start would offer.
    const QString state = home.path() + QStringLiteral("/state");
    const double emptyMs = best([&] {
        QDir(state).removeRecursively();
        return StartMs(self, {QStringLiteral("--child"), QStringLiteral("empty")}, true);
    });
    const double pageMs = best([&] {
        QDir(state).removeRecursively();
        return StartMs(self, {QStringLiteral("--child"), QStringLiteral("page"), page}, true);
    });
    const double detectMs = best([&] {
        return StartMs(QStringLiteral(TILVANE_SPLIT_PATH), {QStringLiteral("--detect-only"), page},
                       false);
    });

    std::printf("page: %s\n", qPrintable(page));
    std::printf("empty window to first paint:          %8.1f ms\n", emptyMs);
    std::printf("window with the page to frames shown: %8.1f ms\n", pageMs);
    std::printf("tilvane-split --detect-only:          %8.1f ms\n", detectMs);
    std::printf("(page - empty) / detect-only:         %8.2f     target <= 1.20\n",
                (pageMs - emptyMs) / detectMs);
    return 0;
}
