// Scanning, measured on the scanner library's virtual devices with the real windows on the
// offscreen platform. Prints figures; asserts nothing.
//
//   scan_bench [RUNS]
//
// 1. A synthetic A4 album page at 600 DPI (4960 x 7016) scanned through the file-reader
//    device by an instant scan, RUNS times:
//    - hand-over: from the page delivered by the scanner to its stamps shown, against opening
//      the same page from a JPEG file and from a BMP file (best of RUNS each);
//    - memory: the peak resident size during the scan above the size before it, in page sizes;
//    - the user-interface thread: the longest gap between two ticks of a 5 ms timer while the
//      scan ran.
// 2. A slow scan on the test device cancelled RUNS times: from the Cancel click to the
//    "Scanning has been interrupted by user." box.
//
// The scanner library reads a configuration folder written here, naming its two virtual
// backends; HOME and XDG_CONFIG_HOME point into a temporary folder.

#include "core/BmpCodec.h"
#include "output/JpegEncoder.h"
#include "scan/ScanDialog.h"
#include "scan/ScanProgressWindow.h"
#include "scan/ScannerLaunch.h"
#include "tests/support/pagegen/AlbumPageGenerator.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/progress/ProgressWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

using namespace tilvane;

namespace {

/// A /proc/self/status field in KiB.
long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    }
    return -1;
}

/// Lets the peak resident size start again from the current one.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void WritePpm(const detect::Bitmap24& page, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QByteArray("P6\n") + QByteArray::number(page.width()) + ' ' +
               QByteArray::number(page.height()) + "\n255\n");
    QByteArray row(page.width() * 3, Qt::Uninitialized);
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const detect::RGB32 p = page.pixel(x, y);
            row[3 * x] = static_cast<char>(p.R);
            row[3 * x + 1] = static_cast<char>(p.G);
            row[3 * x + 2] = static_cast<char>(p.B);
        }
        file.write(row);
    }
}

/// Answers every message box with its default button and remembers the last text.
struct BoxAnswerer {
    QString last;
    QElapsedTimer* clock = nullptr;
    qint64 seenAt = -1;
    QTimer timer;
    BoxAnswerer() {
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            if (clock)
                seenAt = clock->elapsed();
            last = box->text();
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->accept();
        });
        timer.start();
    }
};

scan::ScanProgressWindow* VisibleProgress() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* p = qobject_cast<scan::ScanProgressWindow*>(w); p && p->isVisible())
            return p;
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir work;
    const QString config = work.filePath(QStringLiteral("sane"));
    QDir().mkpath(config);
    {
        QFile dll(config + QStringLiteral("/dll.conf"));
        dll.open(QIODevice::WriteOnly);
        dll.write("test\npnm\n");
        QFile test(config + QStringLiteral("/test.conf"));
        test.open(QIODevice::WriteOnly);
        test.write("geometry_max 297.0\n");
    }
    qputenv("SANE_CONFIG_DIR", config.toLocal8Bit());
    qputenv("HOME", work.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", work.filePath(QStringLiteral("config")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    scan::ScannerLaunch launch;
    launch.program = QStringLiteral(TILVANE_SCANNER_PROGRAM);
    scan::SetDefaultScannerLaunch(launch);

    // The page, as the device reads it and as files.
    const QString ppm = work.filePath(QStringLiteral("page.ppm"));
    const QString jpg = work.filePath(QStringLiteral("page.jpg"));
    const QString bmp = work.filePath(QStringLiteral("page.bmp"));
    std::size_t pageBytes = 0;
    {
        pagegen::AlbumPageOptions options;
        options.width = 4960;
        options.height = 7016;
        options.dpi = 600;
        const pagegen::AlbumPage page = pagegen::GenerateAlbumPage(options);
        pageBytes = page.bitmap.byteCount();
        WritePpm(page.bitmap, ppm);
        QByteArray bytes;
        QString reason;
        output::EncodeJpeg(page.bitmap, 90, 600, &bytes, &reason);
        QFile j(jpg);
        j.open(QIODevice::WriteOnly);
        j.write(bytes);
        QFile b(bmp);
        b.open(QIODevice::WriteOnly);
        b.write(core::EncodeBmp(page.bitmap));
    }
    malloc_trim(0);

    const QList<scan::OptionPreset> presets = {
        {"pnm:0", "filename", ppm.toLocal8Bit()},
        {"test:0", "test-picture", "Grid"},
        {"test:0", "read-delay", "yes"},
        {"test:0", "read-delay-duration", "50000"},
    };
    scan::ScanDialog scanner(nullptr, presets);
    ui::MainWindow window(QStringList{QStringLiteral("tilvane")});
    ui::ProgressWindow progressWindow(&window);
    scanner.attachMainWindow(&window);
    window.setScanService(&scanner);
    window.attachProgressWindow(&progressWindow);
    window.show();
    QTest::qWait(200);
    BoxAnswerer boxes;
    core::Settings& settings = window.workspace().settings;

    // 1. The 600 DPI page: hand-over, memory and the event loop.
    qint64 bestHandOver = -1, bestJpeg = -1, bestBmp = -1, worstGap = 0;
    double worstPeak = 0;
    for (int run = 0; run < runs; ++run) {
        window.workspace().doc.Splits.clear(); // nothing unsaved: no question in the timing
        // As the window's loaders do: the view's scaling of the old page ends first.
        window.host().pageReplacing();
        window.workspace().doc.PageBitmap = detect::Bitmap24();
        malloc_trim(0);
        const long before = StatusKiB("VmRSS");
        ResetPeak();
        settings.DefaultScanner = QStringLiteral("Noname PNM file reader (pnm:0)");
        settings.ScanDPI = 600;

        QElapsedTimer clock;
        qint64 lastTick = -1, gap = 0, delivered = -1, shown = -1;
        long peakDuringScan = -1;
        bool scanning = true;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(5);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (scanning && lastTick >= 0)
                gap = std::max(gap, now - lastTick);
            lastTick = now;
        });
        const auto c1 = QObject::connect(&scanner, &scan::ScanDialog::pageReceived, [&] {
            delivered = clock.elapsed();
            scanning = false;
            peakDuringScan = StatusKiB("VmHWM");
        });
        const auto c2 = QObject::connect(&scanner, &scan::ScanDialog::scanFinished,
                                         [&] { shown = clock.elapsed(); });
        clock.start();
        probe.start();
        scanner.instantScan();
        if (!QTest::qWaitFor([&] { return shown >= 0; }, 120000) || delivered < 0) {
            std::printf("the scan did not deliver a page: %s\n", qPrintable(boxes.last));
            return 1;
        }
        probe.stop();
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        const qint64 handOver = shown - delivered;
        bestHandOver = bestHandOver < 0 ? handOver : std::min(bestHandOver, handOver);
        worstGap = std::max(worstGap, gap);
        const double peak = (peakDuringScan - before) * 1024.0 / static_cast<double>(pageBytes);
        worstPeak = std::max(worstPeak, peak);
        std::printf("scan %d: %lld ms to the page, hand-over %lld ms, %zu splits, memory added "
                    "%.2f x the page, longest event-loop gap %lld ms\n",
                    run + 1, static_cast<long long>(delivered), static_cast<long long>(handOver),
                    window.workspace().doc.Splits.size(), peak, static_cast<long long>(gap));

        for (const QString& file : {jpg, bmp}) {
            window.workspace().doc.Splits.clear();
            QElapsedTimer open;
            open.start();
            window.openImageFile(file);
            const qint64 took = open.elapsed();
            qint64& best = file == jpg ? bestJpeg : bestBmp;
            best = best < 0 ? took : std::min(best, took);
        }
    }
    std::printf("\n600 DPI A4 page (%zu bytes), best of %d:\n", pageBytes, runs);
    std::printf("  hand-over to stamps shown  %6lld ms\n", static_cast<long long>(bestHandOver));
    std::printf("  opening the JPEG file      %6lld ms   hand-over / open = %.2f (target <= 1)\n",
                static_cast<long long>(bestJpeg), double(bestHandOver) / double(bestJpeg));
    std::printf("  opening the BMP file       %6lld ms   hand-over / open = %.2f (target <= 1)\n",
                static_cast<long long>(bestBmp), double(bestHandOver) / double(bestBmp));
    std::printf("  memory added during the scan, at its peak: %.2f x the page (the page itself "
                "and %.2f x beyond it; target: at most 1.2 x beyond it), worst run\n",
                worstPeak, worstPeak - 1.0);
    std::printf("  longest event-loop gap while scanning: %lld ms (target < 100 ms), worst run\n\n",
                static_cast<long long>(worstGap));

    // 2. Cancel on a slow device.
    qint64 worstCancel = 0;
    for (int run = 0; run < runs; ++run) {
        window.workspace().doc.Splits.clear();
        settings.DefaultScanner = QStringLiteral("Noname frontend-tester (test:0)");
        settings.ScanDPI = 300;
        bool finished = false;
        const auto c =
            QObject::connect(&scanner, &scan::ScanDialog::scanFinished, [&] { finished = true; });
        scanner.instantScan();
        (void)QTest::qWaitFor(
            [] {
                scan::ScanProgressWindow* p = VisibleProgress();
                return p && p->progressBar()->value() >= 2;
            },
            30000);
        QElapsedTimer clock;
        boxes.clock = &clock;
        boxes.seenAt = -1;
        clock.start();
        if (scan::ScanProgressWindow* p = VisibleProgress())
            QTest::mouseClick(p->cancelButton(), Qt::LeftButton);
        (void)QTest::qWaitFor([&] { return finished; }, 30000);
        QObject::disconnect(c);
        boxes.clock = nullptr;
        std::printf("cancel %d: %lld ms from the click to \"%s\"\n", run + 1,
                    static_cast<long long>(boxes.seenAt), qPrintable(boxes.last));
        worstCancel = std::max(worstCancel, boxes.seenAt);
    }
    std::printf("  Cancel click to the message, worst of %d: %lld ms (target < 500 ms)\n", runs,
                static_cast<long long>(worstCancel));
    return 0;
}
