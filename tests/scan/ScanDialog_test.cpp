// The scan dialog and the instant scan with the real main window, on the scanner library's
// virtual devices: the file-reader device scans a synthetic album page, the test device is the
// slow and the failing scanner.
#include "scan/ScanDialog.h"
#include "scan/ScanProgressWindow.h"
#include "tests/scan/support/ModalScript.h"
#include "tests/scan/support/SaneTestSupport.h"
#include "tests/scan/support/UserClick.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/TempHome.h"
#include "tests/support/pagegen/AlbumPageGenerator.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/queue/PageQueue.h"
#include "ui/progress/ProgressWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

#include "core/BmpCodec.h"

using namespace tilvane;
using tilvane::testing::MessageBoxAnswerer;
using tilvane::testing::ModalScript;
using tilvane::testing::UserClick;

namespace {

const QString kPnm0 = QStringLiteral("Noname PNM file reader (pnm:0)");
const QString kTest0 = QStringLiteral("Noname frontend-tester (test:0)");
const QString kInterruptedByUser = QStringLiteral("Scanning has been interrupted by user.");

/// The album page the file-reader device scans, written once as PPM for the device and as
/// BMP for opening it as a file.
struct AlbumFiles {
    QTemporaryDir dir;
    pagegen::AlbumPage page;
    QString ppm;
    QString bmp;

    AlbumFiles() {
        pagegen::AlbumPageOptions options;
        options.width = 827; // A4 at 100 DPI: small enough for the sanitizer build
        options.height = 1169;
        options.dpi = 100;
        options.stampCount = 4;
        page = pagegen::GenerateAlbumPage(options);
        ppm = dir.filePath(QStringLiteral("album.ppm"));
        bmp = dir.filePath(QStringLiteral("album.bmp"));
        tilvane::testing::WritePpm(page.bitmap, ppm);
        QFile file(bmp);
        if (file.open(QIODevice::WriteOnly))
            file.write(core::EncodeBmp(page.bitmap));
    }
};

AlbumFiles& Album() {
    static AlbumFiles files;
    return files;
}

/// The program's windows, created and tied together as the program does it.
struct ScanApp {
    explicit ScanApp(QList<scan::OptionPreset> presets)
        : scanner(nullptr, std::move(presets)), window(QStringList{QStringLiteral("tilvane")}),
          progressWindow(&window) {
        scanner.attachMainWindow(&window);
        window.setScanService(&scanner);
        window.attachProgressWindow(&progressWindow);
        window.show();
    }
    scan::ScanDialog scanner;
    ui::MainWindow window;
    ui::ProgressWindow progressWindow;

    /// Waits until the progress window of the last page has gone and the main window has the
    /// keyboard again, as it has when the user presses a key there.
    bool windowReady() {
        if (!QTest::qWaitFor([&] { return !progressWindow.isVisible(); }, 5000))
            return false;
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    core::Settings& settings() { return window.workspace().settings; }
    const core::PageDocument& doc() { return window.workspace().doc; }
    template <typename T> T* find(const char* name) {
        return scanner.findChild<T*>(QString::fromLatin1(name));
    }
    bool listed() { return find<QComboBox>("scannerCombo")->isEnabled(); }
    QStringList entries() {
        QStringList texts;
        QComboBox* cb = find<QComboBox>("scannerCombo");
        for (int i = 0; i < cb->count(); ++i)
            texts << cb->itemText(i);
        return texts;
    }
    void choose(const QString& device, int quality) {
        QComboBox* cb = find<QComboBox>("scannerCombo");
        cb->setCurrentIndex(cb->findText(device));
        find<QComboBox>("qualityCombo")->setCurrentIndex(quality);
    }
    void click(const char* name) { UserClick(find<QPushButton>(name)); }
    scan::ScanProgressWindow* progress() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* p = qobject_cast<scan::ScanProgressWindow*>(w); p && p->isVisible())
                return p;
        }
        return nullptr;
    }
    bool progressShows() {
        scan::ScanProgressWindow* p = progress();
        return p && p->progressBar()->value() > 0;
    }
    QString log() { return window.activityLog()->toPlainText(); }
};

/// Presets of the file-reader device for the album page.
QList<scan::OptionPreset> AlbumDevice(bool threePass) {
    return {tilvane::testing::Preset("pnm:0", "filename", Album().ppm.toLocal8Bit()),
            tilvane::testing::Preset("pnm:0", "three-pass", threePass ? "yes" : "no")};
}

/// A test device that sends 64 KiB every 50 ms: a 300 DPI page takes over a minute.
QList<scan::OptionPreset> SlowDevice() {
    return tilvane::testing::TestDevice("Grid",
                                        {{"read-delay", "yes"}, {"read-delay-duration", "50000"}});
}

struct SplitGeometry {
    long double x, y, w, h, angle;
    bool operator==(const SplitGeometry&) const = default;
};

std::vector<SplitGeometry> Geometry(const core::PageDocument& doc) {
    std::vector<SplitGeometry> out;
    for (const core::StampFrame& f : doc.Splits)
        out.push_back({f.centerpt.X, f.centerpt.Y, f.width, f.height, f.rotangle});
    return out;
}

} // namespace

class ScanDialog : public ::testing::Test {
  protected:
    tilvane::testing::TempHome home;
};

// The device list, its tags and the preselection of device and quality from the settings.
TEST_F(ScanDialog, OpensWithTheDevicesAndTheRememberedChoice) {
    struct Case {
        QString remembered;
        int dpi;
        int selected;
        int quality;
        int dpiSpin;
    };
    const Case cases[] = {
        {QString(), -1, -1, 0, 300},
        {QStringLiteral("noname PNM file reader (PNM:1)"), 600, 1, 1, 600},
        {QStringLiteral("Acme Gone"), 650, -1, 3, 650},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remembered.toStdString());
        MessageBoxAnswerer boxes;
        ScanApp app({});
        app.settings().DefaultScanner = c.remembered;
        app.settings().ScanDPI = c.dpi;
        QStringList entries;
        QList<int> tags;
        int selected = -2, quality = -2, dpi = 0;
        bool dpiVisible = false;
        ModalScript script(&app.scanner);
        script.when(
            QStringLiteral("listed"), [&] { return app.listed(); },
            [&] {
                entries = app.entries();
                auto* cb = app.find<QComboBox>("scannerCombo");
                for (int i = 0; i < cb->count(); ++i)
                    tags << cb->itemData(i).toInt();
                selected = cb->currentIndex();
                quality = app.find<QComboBox>("qualityCombo")->currentIndex();
                dpi = app.find<QSpinBox>("dpiSpin")->value();
                dpiVisible = app.find<QSpinBox>("dpiSpin")->isVisible();
                app.click("cancelButton");
            });
        app.scanner.scan();
        ASSERT_TRUE(script.finished()) << script.stuckAt().toStdString();
        EXPECT_EQ(entries,
                  QStringList({kPnm0, QStringLiteral("Noname PNM file reader (pnm:1)"), kTest0,
                               QStringLiteral("Noname frontend-tester (test:1)")}));
        EXPECT_EQ(tags, QList<int>({1, 1, 1, 1}));
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(quality, c.quality);
        EXPECT_EQ(dpi, c.dpiSpin);
        EXPECT_EQ(dpiVisible, c.quality == 3);
        EXPECT_TRUE(boxes.texts.isEmpty());
        EXPECT_EQ(app.settings().DefaultScanner, c.remembered); // Cancel stores nothing
    }
}

TEST_F(ScanDialog, TheQualityRowShowsItsTextsWhole) {
    ScanApp app({});
    auto* quality = app.find<QComboBox>("qualityCombo");
    QStyleOptionComboBox option;
    option.initFrom(quality);
    const QRect field = quality->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                         QStyle::SC_ComboBoxEditField, quality);
    const QFontMetrics metrics(quality->font());
    for (int i = 0; i < quality->count(); ++i) {
        SCOPED_TRACE(quality->itemText(i).toStdString());
        EXPECT_GE(field.width(), metrics.horizontalAdvance(quality->itemText(i)));
    }
    // The custom DPI field and its label follow the list inside the dialog.
    auto* spin = app.find<QSpinBox>("dpiSpin");
    auto* label = app.find<QLabel>("dpiLabel");
    EXPECT_GT(spin->geometry().left(), quality->geometry().right());
    EXPECT_GT(label->geometry().left(), spin->geometry().right());
    EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->text()));
    EXPECT_LE(label->geometry().right(), app.scanner.width());
    EXPECT_GE(spin->width(), spin->minimumSizeHint().width());
}

TEST_F(ScanDialog, ScanWithoutAChosenDeviceAsksForOne) {
    MessageBoxAnswerer boxes;
    ScanApp app({});
    ModalScript script(&app.scanner);
    script
        .when(
            QStringLiteral("listed"), [&] { return app.listed(); },
            [&] { app.click("scanButton"); })
        .when(
            QStringLiteral("asked"), [&] { return !boxes.texts.isEmpty(); },
            [&] { app.click("cancelButton"); });
    app.scanner.scan();
    ASSERT_TRUE(script.finished()) << script.stuckAt().toStdString();
    EXPECT_EQ(boxes.texts, QStringList({QStringLiteral("Choose a scanner device please!")}));
    EXPECT_EQ(app.doc().PageWidth, 0);
}

// From the dialog: the album page arrives through the file-reader device, plainly and in
// three passes, pixel for pixel; it is named by the base-name scheme, carries the resolution
// the device delivered (its list stops at 300 DPI), and gives the splits that opening the same
// page from a file gives. The dialog closes itself and remembers device and quality.
TEST_F(ScanDialog, ScannedPageArrivesLikeTheSameFileOpened) {
    for (bool threePass : {false, true}) {
        SCOPED_TRACE(threePass ? "three passes" : "one pass");
        MessageBoxAnswerer boxes;
        ScanApp app(AlbumDevice(threePass));
        ModalScript script(&app.scanner);
        script.when(
            QStringLiteral("listed"), [&] { return app.listed(); },
            [&] {
                app.choose(kPnm0, 1); // "Medium quality (600 DPI - recommended)"
                app.click("scanButton");
            });
        app.scanner.scan();
        ASSERT_TRUE(script.finished()) << script.stuckAt().toStdString();
        EXPECT_FALSE(app.scanner.isVisible());
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();

        const core::PageDocument& doc = app.doc();
        EXPECT_EQ(doc.PageName, QStringLiteral("ST00001.jpg"));
        EXPECT_EQ(doc.PageDPI, 300);
        EXPECT_TRUE(doc.PageBitmap == Album().page.bitmap);
        EXPECT_EQ(app.window.findChild<QLabel*>(QStringLiteral("pageSizeLabel"))->text(),
                  QStringLiteral("827 x 1169"));
        EXPECT_TRUE(app.log().contains(QStringLiteral("] Image scanned")));
        EXPECT_EQ(app.settings().DefaultScanner, kPnm0);
        EXPECT_EQ(app.settings().ScanDPI, 600);
        const std::vector<SplitGeometry> scanned = Geometry(doc);
        EXPECT_EQ(scanned.size(), Album().page.stamps.size());

        boxes.answers = {QMessageBox::Yes}; // the scanned stamps are not saved
        ASSERT_EQ(app.window.openImageFile(Album().bmp), core::LoadResult::Loaded);
        EXPECT_TRUE(Geometry(doc) == scanned);
    }
}

// The Source row shows for a device with a document feeder only. Scanning its feeder hands
// every sheet to the window, each with the scan's resolution, remembers the choice, and F5's
// instant scan takes the feeder again.
TEST_F(ScanDialog, TheFeederScansEverySheetIntoTheWindow) {
    MessageBoxAnswerer boxes;
    // A small blank sheet: nothing is detected on it, so no sheet asks about unsaved stamps.
    ScanApp app(tilvane::testing::TestDevice("Solid white", {{"br-x", "30"}, {"br-y", "30"}}));
    QSignalSpy pages(&app.scanner, &scan::ScanDialog::pageReceived);
    QSignalSpy finished(&app.scanner, &scan::ScanDialog::scanFinished);
    auto* source = app.find<QComboBox>("sourceCombo");
    bool hiddenForPnm = false;
    ModalScript script(&app.scanner);
    script
        .when(
            QStringLiteral("listed"), [&] { return app.listed(); }, [&] { app.choose(kTest0, 0); })
        .when(
            QStringLiteral("feeder offered"), [&] { return source->isVisible(); },
            [&] {
                app.choose(kPnm0, 0);
                hiddenForPnm = !source->isVisible();
                app.choose(kTest0, 0);
            })
        .when(
            QStringLiteral("feeder offered again"), [&] { return source->isVisible(); },
            [&] {
                EXPECT_EQ(source->currentText(), QStringLiteral("Flatbed"));
                source->setCurrentText(QStringLiteral("Document feeder"));
                app.click("scanButton");
            });
    app.scanner.scan();
    ASSERT_TRUE(script.finished()) << script.stuckAt().toStdString();
    EXPECT_TRUE(hiddenForPnm);
    ASSERT_TRUE(finished.size() > 0 || finished.wait(30000));
    EXPECT_FALSE(app.scanner.isVisible());
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    // The test device's feeder holds a number of sheets of its own; every one arrives.
    const qsizetype sheets = pages.size();
    EXPECT_GE(sheets, 2);
    EXPECT_EQ(app.settings().ScanSource, QStringLiteral("Document feeder"));
    // The sheets are kept on disk one after the other and make a stack; the first one opens.
    const ui::PageQueue& stack = app.window.pageQueue();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack.size() == sheets && stack.current() == 0; },
                                30000));
    EXPECT_EQ(app.doc().PageDPI, 300);
    EXPECT_EQ(app.doc().PageWidth, 354); // 30 mm at 300 DPI

    pages.clear();
    finished.clear();
    app.settings().DefaultScanner = kTest0;
    app.settings().ScanDPI = 300;
    app.scanner.instantScan();
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(pages.size(), sheets);
}

// F5 with a remembered device scans at once, without the dialog, after the question about
// the unsaved stamps of the page on screen.
TEST_F(ScanDialog, F5ScansAtOnceWithTheRememberedDevice) {
    MessageBoxAnswerer boxes;
    ScanApp app(AlbumDevice(false));
    ASSERT_EQ(app.window.openImageFile(Album().bmp), core::LoadResult::Loaded);
    app.settings().DefaultScanner = kPnm0;
    app.settings().ScanDPI = 300;
    ASSERT_TRUE(app.windowReady());
    QSignalSpy finished(&app.scanner, &scan::ScanDialog::scanFinished);
    boxes.answers = {QMessageBox::Yes};
    QTest::keyClick(app.window.windowHandle(), Qt::Key_F5);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_FALSE(app.scanner.isVisible());
    EXPECT_EQ(boxes.texts,
              QStringList({QStringLiteral("There are unsaved stamps, are you sure to proceed?")}));
    EXPECT_EQ(app.doc().PageName, QStringLiteral("ST00001.jpg"));
    EXPECT_TRUE(app.doc().PageBitmap == Album().page.bitmap);
    EXPECT_EQ(app.doc().Splits.size(), Album().page.stamps.size());
}

// A slow instant scan: while it runs, F5, F3 and the Open File button start nothing; Cancel
// ends it promptly with the user's message, and the page on screen keeps its pixels, name and
// resolution.
TEST_F(ScanDialog, CancelledInstantScanLeavesThePageAndTheWindowWaits) {
    MessageBoxAnswerer boxes;
    ScanApp app(SlowDevice());
    ASSERT_EQ(app.window.openImageFile(Album().bmp), core::LoadResult::Loaded);
    ASSERT_FALSE(app.doc().Splits.empty()); // F5 asks about them first
    const QString name = app.doc().PageName;
    const int dpi = app.doc().PageDPI;
    const detect::Bitmap24 before = app.doc().PageBitmap;
    app.settings().DefaultScanner = kTest0;
    app.settings().ScanDPI = 300;
    // A file dialog that opened would stop the test; it is recorded and closed instead.
    int fileDialogs = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            ++fileDialogs;
            d->reject();
        }
    });
    closer.start(10);

    ASSERT_TRUE(app.windowReady());
    QSignalSpy finished(&app.scanner, &scan::ScanDialog::scanFinished);
    boxes.answers = {QMessageBox::Yes};
    QTest::keyClick(app.window.windowHandle(), Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.progressShows(); }, 10000));
    EXPECT_TRUE(app.scanner.scanning());

    const qsizetype questions = boxes.texts.size();
    // Input as the window system delivers it, which the scan's progress window holds off.
    QTest::keyClick(app.window.windowHandle(), Qt::Key_F5);
    QTest::keyClick(app.window.windowHandle(), Qt::Key_F3);
    UserClick(app.window.findChild<QToolButton*>(QStringLiteral("openButton")));
    QTest::qWait(100);
    EXPECT_EQ(boxes.texts.size(), questions);
    EXPECT_EQ(fileDialogs, 0);
    EXPECT_TRUE(app.scanner.scanning());

    QElapsedTimer clock;
    clock.start();
    UserClick(app.progress()->cancelButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.texts.contains(kInterruptedByUser); }, 10000));
    std::printf("Cancel to the user's message: %lld ms\n", static_cast<long long>(clock.elapsed()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 5000));
    EXPECT_FALSE(app.scanner.scanning());
    EXPECT_EQ(app.progress(), nullptr);
    EXPECT_EQ(app.doc().PageName, name);
    EXPECT_EQ(app.doc().PageDPI, dpi);
    EXPECT_TRUE(app.doc().PageBitmap == before);
}

// A scan from the dialog is stopped by closing the dialog (which then closes once the scan
// has ended) or by Cancel in its progress window (the dialog stays, usable again). Device and
// resolution were stored when SCAN was pressed.
TEST_F(ScanDialog, StoppingTheDialogsScan) {
    for (bool closeDialog : {true, false}) {
        SCOPED_TRACE(closeDialog ? "closing the dialog" : "Cancel in the progress window");
        MessageBoxAnswerer boxes;
        ScanApp app(SlowDevice());
        bool usableAgain = false;
        ModalScript script(&app.scanner);
        script
            .when(
                QStringLiteral("listed"), [&] { return app.listed(); },
                [&] {
                    app.choose(kTest0, 0);
                    app.click("scanButton");
                })
            .when(
                QStringLiteral("scanning"), [&] { return app.progressShows(); },
                [&] {
                    EXPECT_FALSE(app.find<QWidget>("settingsArea")->isEnabled());
                    if (closeDialog)
                        app.scanner.close();
                    else
                        UserClick(app.progress()->cancelButton());
                });
        if (!closeDialog) {
            script.when(
                QStringLiteral("told"), [&] { return !boxes.texts.isEmpty(); },
                [&] {
                    usableAgain = app.find<QWidget>("settingsArea")->isEnabled();
                    app.click("cancelButton");
                });
        }
        app.scanner.scan();
        ASSERT_TRUE(script.finished()) << script.stuckAt().toStdString();
        EXPECT_FALSE(app.scanner.isVisible());
        EXPECT_FALSE(app.scanner.scanning());
        EXPECT_EQ(usableAgain, !closeDialog);
        EXPECT_EQ(boxes.texts, QStringList({kInterruptedByUser}));
        EXPECT_EQ(app.doc().PageWidth, 0);
        EXPECT_EQ(app.settings().DefaultScanner, kTest0);
        EXPECT_EQ(app.settings().ScanDPI, 300);
    }
}

// What the user is told when a scan does not give a page; the page on screen stays as it was.
TEST_F(ScanDialog, ScansThatGiveNoPageSaySoAndKeepThePage) {
    struct Case {
        const char* name;
        QString device;
        int dpi;
        QList<scan::OptionPreset> presets;
        QString message;
        QString log;
    };
    const Case cases[] = {
        {"device error", kTest0, 300,
         tilvane::testing::TestDevice("Grid", {{"read-return-value", "SANE_STATUS_IO_ERROR"}}),
         QStringLiteral("Scanning has been interrupted."),
         QStringLiteral("] Scanning failed: Error during device I/O")},
        {"cancelled on the device", kTest0, 300,
         tilvane::testing::TestDevice("Grid", {{"read-return-value", "SANE_STATUS_CANCELLED"}}),
         kInterruptedByUser, QString()},
        {"too large", kTest0, 19200, tilvane::testing::TestDevice("Grid"),
         QStringLiteral("A page scanned at 1200 DPI would be 14031 x 14031 pixels, more than the "
                        "150 million pixels and 65535 pixels a side this program can hold. Please "
                        "choose a lower resolution."),
         QStringLiteral("] Scanning refused: ")},
        {"device gone",
         QStringLiteral("Acme Gone"),
         300,
         {},
         QStringLiteral("Device \"Acme Gone\" not found!"),
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxAnswerer boxes;
        ScanApp app(c.presets);
        app.settings().AutoSplit = false; // the page on screen needs no stamps here
        ASSERT_EQ(app.window.openImageFile(Album().bmp), core::LoadResult::Loaded);
        const detect::Bitmap24 before = app.doc().PageBitmap;
        app.settings().DefaultScanner = c.device;
        app.settings().ScanDPI = c.dpi;
        QSignalSpy finished(&app.scanner, &scan::ScanDialog::scanFinished);
        app.scanner.instantScan();
        ASSERT_TRUE(finished.wait(20000));
        EXPECT_EQ(boxes.texts, QStringList({c.message}));
        if (!c.log.isEmpty()) {
            EXPECT_TRUE(app.log().contains(c.log)) << app.log().toStdString();
        }
        EXPECT_EQ(app.doc().PageName, Album().bmp);
        EXPECT_EQ(app.doc().PageDPI, 96);
        EXPECT_TRUE(app.doc().PageBitmap == before);
        EXPECT_FALSE(app.scanner.scanning());
    }
}

// A device that never answers (the file reader waiting on a pipe nobody writes) is cancelled
// from the window: the scanner layer waits its time for the answer, ends the scanning process
// and says so; the page stays, and the next scan works with a fresh process.
TEST_F(ScanDialog, ADeviceThatNeverAnswersIsStoppedAndTheNextScanWorks) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("never.ppm"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    MessageBoxAnswerer boxes;
    ScanApp app({tilvane::testing::Preset("pnm:0", "filename", QFile::encodeName(fifo))});
    app.settings().AutoSplit = false;
    ASSERT_EQ(app.window.openImageFile(Album().bmp), core::LoadResult::Loaded);
    const detect::Bitmap24 before = app.doc().PageBitmap;
    app.settings().DefaultScanner = kPnm0;
    app.settings().ScanDPI = 100;
    QSignalSpy finished(&app.scanner, &scan::ScanDialog::scanFinished);
    app.scanner.instantScan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.progress() != nullptr && app.scanner.scanning(); },
                                10000));
    QTest::qWait(300); // the device is inside its start by now
    UserClick(app.progress()->cancelButton());
    // The standard watchdog: ten seconds for the answer to a cancel, then the process ends.
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(
        boxes.texts,
        QStringList({QStringLiteral("The scanner did not respond. Scanning has been stopped.")}));
    EXPECT_TRUE(app.log().contains(QStringLiteral("] Scanning stopped: ")))
        << app.log().toStdString();
    EXPECT_TRUE(app.doc().PageBitmap == before);
    EXPECT_FALSE(app.scanner.scanning());

    app.settings().DefaultScanner = kTest0;
    app.settings().ScanDPI = 200;
    app.scanner.instantScan();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(app.doc().PageWidth, 2338); // the test device's 297 mm bed at 200 DPI
}
