// The scanning process as the window sees it, on the scanner library's virtual devices: cancels
// that land at any moment, device errors on the first read, and the watchdog that ends a process
// which stops answering or dies. Each loop here once froze the window in some of its rounds.
#include "scan/SaneScanner.h"
#include "tests/scan/support/SaneTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <signal.h>
#include <unistd.h>

#include <thread>

using namespace tilvane;
using scan::ScanResult;

namespace {

const QByteArray kTest = "test:0";

/// The standard watchdog made short, so that a process that hangs costs a loop little time.
scan::ScannerLaunch QuickWatchdog() {
    scan::ScannerLaunch launch = scan::DefaultScannerLaunch();
    launch.watchdog.cancelMs = 1500;
    launch.watchdog.silenceMs = 2500;
    launch.watchdog.quitMs = 1000;
    return launch;
}

/// The scanning processes this test program has started and not yet collected.
QList<pid_t> ScanningProcesses() {
    QList<pid_t> found;
    const QString self = QString::number(getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...
        const QString line = QString::fromLatin1(stat.readAll());
        const qsizetype close = line.lastIndexOf(QLatin1Char(')'));
        const QStringList rest = line.mid(close + 2).split(QLatin1Char(' '));
        if (line.contains(QStringLiteral("(tilvane-scanner)")) && rest.value(1) == self)
            found << entry.toInt();
    }
    return found;
}

/// A test device that sends 64 KiB every 50 ms.
QList<scan::OptionPreset> SlowDevice() {
    return tilvane::testing::TestDevice("Grid",
                                        {{"read-delay", "yes"}, {"read-delay-duration", "50000"}});
}

/// One scan whose outcome is awaited while `during` runs once the scan has started; the
/// outcome is null when it did not come within `limitMs`.
struct Watched {
    std::shared_ptr<scan::ScanOutcome> outcome;
    qint64 endedAfterMs = -1; ///< from the start of the scan
};

Watched ScanWhile(scan::SaneScanner& scanner, int dpi, const std::function<void(quint64)>& during,
                  int limitMs = 20000) {
    Watched w;
    quint64 job = 0;
    QElapsedTimer clock;
    const auto c = QObject::connect(&scanner, &scan::SaneScanner::scanEnded,
                                    [&](quint64 j, std::shared_ptr<scan::ScanOutcome> o) {
                                        if (j == job) {
                                            w.outcome = std::move(o);
                                            w.endedAfterMs = clock.elapsed();
                                        }
                                    });
    clock.start();
    job = scanner.startScan(kTest, dpi);
    during(job);
    (void)QTest::qWaitFor([&] { return w.outcome != nullptr; }, limitMs);
    QObject::disconnect(c);
    return w;
}

} // namespace

// Cancel 0 to 3 ms after the start (while the device starts its reader) and at the end of the
// page (as its last bytes arrive, or just after them): every scan ends as cancelled, and the scan after the loop
// gives a page. A backend that hangs in its own cancel holds the process, never the window.
TEST(ScannerProcess, CancelsAtAnyMomentEndTheScan) {
    // 64 KiB every 2 ms: a page takes about 0.3 s, so no page is over before a cancel of the
    // first milliseconds lands, and its end is a moment that can be aimed at.
    scan::SaneScanner scanner(
        tilvane::testing::TestDevice("Grid", {{"read-delay", "yes"}, {"read-delay-duration", "2000"}}),
        QuickWatchdog());
    int restarts = 0;
    QObject::connect(&scanner, &scan::SaneScanner::notice, [&](const QString&) { ++restarts; });
    struct Case {
        const char* name;
        int afterMs; ///< -1: when the page's last bytes are arriving
    };
    const Case cases[] = {{"0 ms", 0}, {"1 ms", 1}, {"2 ms", 2}, {"3 ms", 3}, {"page end", -1}};
    int cancelled = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 50; ++round) {
            QMetaObject::Connection atEnd;
            const Watched w = ScanWhile(scanner, 150, [&](quint64 job) {
                if (c.afterMs >= 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(c.afterMs));
                    scanner.cancel(job);
                    return;
                }
                atEnd = QObject::connect(&scanner, &scan::SaneScanner::scanProgress,
                                         [&scanner, job](quint64 j, int percent) {
                                             if (j == job && percent >= 85)
                                                 scanner.cancel(job);
                                         });
            });
            QObject::disconnect(atEnd);
            ASSERT_TRUE(w.outcome) << "round " << round << ": the scan did not end";
            // A cancel that comes after the page's end finds no scan to stop (the dialog
            // still reports it as cancelled).
            if (c.afterMs < 0 && w.outcome->result == ScanResult::Scanned) {
                EXPECT_FALSE(w.outcome->page.isEmpty());
                continue;
            }
            ASSERT_EQ(w.outcome->result, ScanResult::Cancelled) << "round " << round;
            EXPECT_TRUE(w.outcome->page.isEmpty());
            ++cancelled;
        }
    }
    const auto again = tilvane::testing::ScanAndWait(scanner, kTest, 75);
    ASSERT_TRUE(again.outcome);
    EXPECT_EQ(again.outcome->result, ScanResult::Scanned) << again.outcome->detail.toStdString();
    std::printf("%d of 250 scans cancelled; scanning processes ended after hanging in the "
                "backend's cancel: %d\n",
                cancelled, restarts);
}

// A device error on the first read is a failed scan, every time, and the device scans again.
TEST(ScannerProcess, DeviceErrorsOnTheFirstReadEndTheScan) {
    scan::SaneScanner scanner({}, QuickWatchdog());
    const char* statuses[] = {"SANE_STATUS_IO_ERROR", "SANE_STATUS_JAMMED",
                              "SANE_STATUS_COVER_OPEN", "SANE_STATUS_NO_DOCS",
                              "SANE_STATUS_DEVICE_BUSY"};
    for (int round = 0; round < 50; ++round) {
        const char* status = statuses[round % 5];
        scanner.setPresets(tilvane::testing::TestDevice("Grid", {{"read-return-value", status}}));
        const auto run = tilvane::testing::ScanAndWait(scanner, kTest, 75, 20000);
        ASSERT_TRUE(run.outcome) << "round " << round << ": the scan did not end";
        ASSERT_EQ(run.outcome->result, ScanResult::Failed) << status;
        EXPECT_FALSE(run.outcome->detail.isEmpty());
        if (round % 10 == 9) {
            scanner.setPresets(tilvane::testing::TestDevice("Grid"));
            const auto again = tilvane::testing::ScanAndWait(scanner, kTest, 75, 20000);
            ASSERT_TRUE(again.outcome);
            EXPECT_EQ(again.outcome->result, ScanResult::Scanned);
        }
    }
}

// A process that stops answering (stopped) or dies (killed) in the middle of a page: the scan
// ends as NoResponse after the watchdog's time (stopped: without a word for the silence limit,
// or unanswered for the cancel limit) or at once (killed), the process is collected, and the
// next scan starts a fresh one.
TEST(ScannerProcess, TheWatchdogEndsAProcessThatStopsAnswering) {
    struct Case {
        const char* name;
        int signal;
        bool cancel;
        qint64 atLeastMs; ///< after the signal
    };
    const scan::ScanWatchdog limits = QuickWatchdog().watchdog;
    const Case cases[] = {
        // The silence is counted from the process's last message, which came a little
        // before the stop (its bytes are sent every 50 ms; the scheduler may add to that).
        {"stopped", SIGSTOP, false, limits.silenceMs - 500},
        {"stopped, then cancelled", SIGSTOP, true, limits.cancelMs},
        {"killed", SIGKILL, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scan::SaneScanner scanner(SlowDevice(), QuickWatchdog());
        QList<int> progress;
        QObject::connect(&scanner, &scan::SaneScanner::scanProgress,
                         [&](quint64, int percent) { progress << percent; });
        pid_t pid = -1;
        QElapsedTimer sinceSignal;
        const Watched w = ScanWhile(scanner, 300, [&](quint64 job) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !progress.isEmpty(); }, 10000));
            ASSERT_EQ(ScanningProcesses().size(), 1);
            pid = ScanningProcesses().first();
            kill(pid, c.signal);
            sinceSignal.start();
            if (c.cancel)
                scanner.cancel(job);
        });
        ASSERT_TRUE(w.outcome) << "the scan did not end";
        EXPECT_EQ(w.outcome->result, ScanResult::NoResponse);
        EXPECT_GE(sinceSignal.elapsed(), c.atLeastMs);
        EXPECT_FALSE(ScanningProcesses().contains(pid)); // ended and collected

        scanner.setPresets(tilvane::testing::TestDevice("Grid"));
        const auto again = tilvane::testing::ScanAndWait(scanner, kTest, 75);
        ASSERT_TRUE(again.outcome);
        EXPECT_EQ(again.outcome->result, ScanResult::Scanned);
        EXPECT_EQ(ScanningProcesses().size(), 1);
        EXPECT_FALSE(ScanningProcesses().contains(pid));
    }
}

// A device listing that the process never answers, given up by the user (an instant scan
// cancelled while it looks for its device): the process is ended after the cancel limit
// instead of the silence limit, and the next listing starts a fresh one.
TEST(ScannerProcess, AGivenUpListingEndsAStoppedProcess) {
    scan::ScannerLaunch launch = QuickWatchdog();
    launch.watchdog.silenceMs = 8000;
    scan::SaneScanner scanner({}, launch);
    ASSERT_FALSE(tilvane::testing::ListAndWait(scanner).isEmpty());
    ASSERT_EQ(ScanningProcesses().size(), 1);
    const pid_t pid = ScanningProcesses().first();
    kill(pid, SIGSTOP);
    bool answered = false;
    QList<scan::SaneDeviceInfo> devices;
    const quint64 request = scanner.listDevices();
    QObject::connect(&scanner, &scan::SaneScanner::devicesListed,
                     [&](quint64 r, QList<scan::SaneDeviceInfo> list) {
                         answered = answered || r == request;
                         devices = list;
                     });
    QElapsedTimer clock;
    clock.start();
    scanner.cancel(request);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 20000));
    EXPECT_GE(clock.elapsed(), launch.watchdog.cancelMs);
    EXPECT_LT(clock.elapsed(), launch.watchdog.silenceMs);
    EXPECT_TRUE(devices.isEmpty());
    EXPECT_FALSE(ScanningProcesses().contains(pid));
    EXPECT_FALSE(tilvane::testing::ListAndWait(scanner).isEmpty());
}

// Closing the window while its scanning process is stopped in the middle of a page: the scanner
// layer ends it instead of waiting for it.
TEST(ScannerProcess, ClosingDoesNotWaitForAStoppedProcess) {
    QElapsedTimer clock;
    {
        scan::SaneScanner scanner(SlowDevice(), QuickWatchdog());
        bool progressed = false;
        QObject::connect(&scanner, &scan::SaneScanner::scanProgress,
                         [&](quint64, int) { progressed = true; });
        scanner.startScan(kTest, 300);
        ASSERT_TRUE(QTest::qWaitFor([&] { return progressed; }, 10000));
        ASSERT_EQ(ScanningProcesses().size(), 1);
        kill(ScanningProcesses().first(), SIGSTOP);
        clock.start();
    }
    EXPECT_TRUE(ScanningProcesses().isEmpty());
    std::printf("closed %lld ms after the process was stopped\n",
                static_cast<long long>(clock.elapsed()));
}

// A device that does not open says why, in words for the user.
TEST(ScannerProcess, AFailedOpenCarriesTheReason) {
    scan::SaneScanner scanner({}, QuickWatchdog());
    const auto run = tilvane::testing::ScanAndWait(scanner, "test:7", 300);
    ASSERT_TRUE(run.outcome);
    EXPECT_EQ(run.outcome->result, ScanResult::OpenFailed);
    EXPECT_EQ(run.outcome->reason, QStringLiteral("No scanner of this name is connected."));
}
