// The WIA component against a scripted WIA layer, and the scan dialog with WIA devices beside
// the scanner library's virtual devices.
#include "core/BmpCodec.h"
#include "output/JpegEncoder.h"
#include "scan/ScanDialog.h"
#include "scan/wia/WIAScan.h"
#include "tests/scan/support/ModalScript.h"
#include "tests/scan/support/ScriptedWia.h"
#include "tests/scan/support/UserClick.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/TempHome.h"
#include "ui/mainwindow/MainWindow.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace tilvane;
using scan::EWIAException;
using scan::WIAScan;
using tilvane::testing::ScriptedTransfer;
using tilvane::testing::ScriptedWia;

namespace {

const QString kBMP = QStringLiteral("{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}");
const QString kJPEG = QStringLiteral("{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}");

// A 40 by 30 picture with a red diagonal on a flat colour; y is x % 30, so the line wraps to the
// top at x = 30 (x = 35 lands at y = 5), which lets a decoded page be compared pixel for pixel
// with a known image.
detect::Bitmap24 Picture() {
    detect::Bitmap24 b(40, 30, {10, 200, 30});
    for (int x = 0; x < 40; ++x)
        b.setPixel(x, x % 30, {255, 0, 0});
    return b;
}

/// The message of the EWIAException `op` raises, or "no exception".
template <typename Op> QString Raised(Op op) {
    // Only EWIAException is caught and turned into its message; any other exception still leaves
    // the test.
    try {
        op();
    } catch (const EWIAException& e) {
        return e.message();
    }
    return QStringLiteral("no exception");
}

/// A component on the scripted layer with one scanner "Flat" selected.
struct Component {
    // The members are built in declaration order, so wia exists before flat is added to it and
    // before scan is built on it; moving these three would hand a null layer to the others.
    std::shared_ptr<ScriptedWia> wia = std::make_shared<ScriptedWia>();
    std::shared_ptr<tilvane::testing::ScriptedWiaDevice> flat =
        wia->addScanner(QStringLiteral("Flat"));
    WIAScan scan{wia};
    QStringList boxes;
    int errors = 0;
    int aborts = 0;

    // Every error, abort, warning and error box the component raises is counted or recorded, with
    // a prefix so the tests can check the kind and the order in one list.
    Component() {
        scan.OnScanError = [this](WIAScan&) { ++errors; };
        scan.OnScanAbort = [this](WIAScan&) { ++aborts; };
        scan.OnWarning = [this](const QString& t) { boxes << QStringLiteral("warning: ") + t; };
        scan.OnError = [this](const QString& t) { boxes << QStringLiteral("error: ") + t; };
        // Each transfer returns these bytes as a kBMP image unless a test sets another format or
        // data.
        wia->imageFormat = kBMP;
        wia->imageData = core::EncodeBmp(Picture());
    }
    // SetOpen must come first: selecting a device on a closed component raises, as
    // ErrorsCarryTheirMessages shows.
    void select() {
        scan.SetOpen(true);
        scan.SetSelectedDevice(QStringLiteral("Flat"));
    }
};

} // namespace

TEST(WiaComponent, ListsScannersOnceAndReportsAnAbsentLayer) {
    Component c;
    c.wia->addScanner(QStringLiteral("Second"));
    // Type 2 keeps this device out of Devices(), so only the two scanners are listed.
    c.wia->addScanner(QStringLiteral("Camera"))->type = 2;
    c.scan.SetOpen(true);
    // Opening twice must not list the scanners twice.
    c.scan.SetOpen(true);
    EXPECT_EQ(c.scan.WIAPresent(), scan::WIAPresence::wpYes);
    EXPECT_EQ(c.scan.Devices(), QStringList({QStringLiteral("Flat"), QStringLiteral("Second")}));

    auto absent = std::make_shared<ScriptedWia>();
    absent->present = false;
    WIAScan none(absent);
    // Presence stays unknown until the component is opened, and only then becomes wpNo for a layer
    // that is not there.
    EXPECT_EQ(none.WIAPresent(), scan::WIAPresence::wpUnknown);
    none.SetOpen(true);
    EXPECT_EQ(none.WIAPresent(), scan::WIAPresence::wpNo);
    EXPECT_TRUE(none.Devices().isEmpty());
}

TEST(WiaComponent, DerivedValuesAndClampedProperties) {
    Component c;
    c.select();
    c.scan.SetDPI(300);
    // 8500 thousandths of an inch is 8.5 inches, and 8.5 * 300 gives 2550 pixels.
    EXPECT_EQ(c.scan.BedWidthPix(), 2550); // 8500 thousandths of an inch
    c.flat->device.set(3074, 8040, true);
    EXPECT_EQ(c.scan.BedWidthPix(), 2411); // 8.04 * 300 is just below 2412 in double
    c.scan.SetBrightness(150);
    // Brightness and contrast are clamped to the range -100 to 100, and the scan width to the
    // range 0 to the bed width in pixels.
    EXPECT_EQ(c.scan.Brightness(), 100);
    c.scan.SetContrast(-250);
    EXPECT_EQ(c.scan.Contrast(), -100);
    c.scan.SetScanWidth(-5);
    EXPECT_EQ(c.scan.ScanWidth(), 0);
    c.scan.SetScanWidth(99999);
    EXPECT_EQ(c.scan.ScanWidth(), 2411); // clamped to the bed
    // Optical resolutions: the width's reads 3091, the height's 3090.
    c.flat->device.set(3090, 600, true);
    // Only the height's property was changed, so the width keeps the 1200 it had.
    EXPECT_EQ(c.scan.BedWidthDPI(), 1200);
    EXPECT_EQ(c.scan.BedHeightDPI(), 600);
}

// The resolution is capped by the device's optical resolution; a device that does not report
// it keeps the cap it had (12000 at first).
TEST(WiaComponent, ResolutionCap) {
    Component c;
    c.select();
    // 2400 is more than Flat's optical 1200, so the asked value is cut to 1200.
    c.scan.SetDPI(2400);
    EXPECT_EQ(c.scan.DPI(), 1200);
    c.wia->addScanner(QStringLiteral("Mute"))->device.properties.remove(QStringLiteral("3091"));
    c.scan.SetSelectedDevice(QStringLiteral("Mute"));
    c.scan.SetDPI(2400);
    // Mute has no optical resolution, so the cap of 1200 left by Flat still holds on this
    // component.
    EXPECT_EQ(c.scan.DPI(), 1200);
    WIAScan fresh(c.wia);
    fresh.SetOpen(true);
    fresh.SetSelectedDevice(QStringLiteral("Mute"));
    // A new component never saw Flat, so it keeps its first cap of 12000 and 9600 passes
    // unchanged.
    fresh.SetDPI(9600);
    EXPECT_EQ(fresh.DPI(), 9600);
}

TEST(WiaComponent, ErrorsCarryTheirMessages) {
    Component c;
    EXPECT_EQ(Raised([&] { c.scan.SetSelectedDevice(QStringLiteral("Flat")); }),
              QStringLiteral("WIAScan component not open for operation!"));
    EXPECT_EQ(Raised([&] { c.scan.PerformScan(); }),
              QStringLiteral("WIAScan component not open for operation!"));
    c.scan.SetOpen(true);
    EXPECT_EQ(Raised([&] { c.scan.BedWidth(); }), QStringLiteral("No device selected."));
    EXPECT_EQ(Raised([&] { c.scan.SetSelectedDevice(QStringLiteral("Other")); }),
              QStringLiteral("Device named \"Other\" not found!"));
    c.scan.SetSelectedDevice(QStringLiteral("Flat"));
    c.flat->device.properties[QStringLiteral("3074")].failRead = true;
    // A failed property read or write names the property, the value written and the layer's own
    // wording.
    EXPECT_EQ(
        Raised([&] { c.scan.GetDeviceProperty(3074); }),
        QStringLiteral("Failed to get device property \"3074\": The device is not responding."));
    c.flat->item.properties[QStringLiteral("6149")].failWrite = true;
    EXPECT_EQ(Raised([&] { c.scan.SetItemProperty(6149, 12); }),
              QStringLiteral(
                  "Failed to set item property \"6149\" to \"12\": The parameter is incorrect."));
    c.scan.SetScanMedium(scan::WIAScanMedium::smFile);
    // Scanning to a file without a file name raises before any transfer.
    EXPECT_EQ(Raised([&] { c.scan.PerformScan(); }),
              QStringLiteral("No output filename specified for ScanToFile!"));
}

// The writes of a scan in order, colour and grey; a device without the mode properties still
// scans, and one without a bed size or refusing the resolution does not.
TEST(WiaComponent, PrepareScanWritesTheSettings) {
    {
        Component c;
        c.select();
        c.scan.SetDPI(300);
        c.scan.SetBrightness(20);
        ASSERT_TRUE(c.scan.PrepareScan());
        // The writes are checked in order, so a change to the order of the writes in PrepareScan
        // breaks these lists.
        EXPECT_EQ(c.flat->device.writes, QStringList({"3096=1", "3097=0"}));
        // 6151=2550 is the full bed width at 300 DPI, worked out as in
        // DerivedValuesAndClampedProperties.
        EXPECT_EQ(c.flat->item.writes,
                  QStringList({"4103=3", "6146=1", "4104=24", "6154=20", "6155=0", "6147=300",
                               "6148=300", "6149=0", "6150=0", "6151=2550", "6152=3510"}));
    }
    {
        Component c;
        c.select();
        c.scan.SetIntent(scan::WIAIntent::wiGrayscale);
        c.scan.SetScanArea(scan::WIAScanArea::wsaPartial);
        c.scan.SetScanStartX(10);
        c.scan.SetScanWidth(100);
        c.scan.SetScanHeight(50);
        // Properties the device lacks are skipped, and the read-only one is left unwritten, but
        // the scan still goes ahead.
        for (const char* id : {"4103", "4104", "6154", "6155"})
            c.flat->item.properties.remove(QString::fromLatin1(id));
        c.flat->item.properties[QStringLiteral("6146")].readOnly = true;
        ASSERT_TRUE(c.scan.PrepareScan());
        // The first write 150 is the resolution of a component whose DPI was never set; the
        // partial area gives the start 10, 0 and the size 100 by 50 as written.
        EXPECT_EQ(c.flat->item.writes, QStringList({"6147=150", "6148=150", "6149=10", "6150=0",
                                                    "6151=100", "6152=50"}));
    }
    {
        Component c;
        c.select();
        // A refused resolution write makes PrepareScan fail with the error box that lists the
        // usual DPI values.
        c.flat->item.properties[QStringLiteral("6148")].failWrite = true;
        EXPECT_FALSE(c.scan.PrepareScan());
        c.flat->device.properties.remove(QStringLiteral("3075"));
        // Without a bed size PrepareScan fails again, this time with the warning, which follows
        // the error in the recorded boxes.
        EXPECT_FALSE(c.scan.PrepareScan());
        EXPECT_EQ(c.boxes,
                  QStringList({QStringLiteral("error: DPI value 150 is not supported on this "
                                              "device through WIA interface. Try one of these DPI "
                                              "values: 75, 100, 150, 200, 300, 600 or select a "
                                              "different scanning device."),
                               QStringLiteral("warning: Scanner not compatible with this software, "
                                              "sorry!")}));
    }
}

// How a transfer ends: a bitmap or a JPEG in memory, a file, a cancel (abort once, no error),
// a failure (error once, no abort), an image of an unknown format.
TEST(WiaComponent, PerformScanResults) {
    {
        Component c;
        c.select();
        c.scan.SetFormat(scan::ScanFileFormat::sffPNG);
        ASSERT_TRUE(c.scan.PerformScan());
        // Whatever Format says, a kBMP image is requested from the layer.
        EXPECT_EQ(c.wia->requestedFormat, kBMP); // a bitmap is asked for whatever Format says
        EXPECT_TRUE(c.flat->item.writes.contains(
            QStringLiteral("4106={B96B3CAF-0728-11D3-9D7B-0000F81EF32E}")));
        ASSERT_EQ(c.scan.Graphic().kind, scan::WIAPicture::Kind::Bitmap);
        EXPECT_TRUE(c.scan.Graphic().bitmap == Picture());
    }
    {
        Component c;
        c.select();
        c.wia->imageFormat = kJPEG;
        c.wia->imageData = "jpeg bytes";
        ASSERT_TRUE(c.scan.PerformScan());
        EXPECT_EQ(c.scan.Graphic().kind, scan::WIAPicture::Kind::Jpeg);
        EXPECT_EQ(c.scan.Graphic().jpeg, QByteArray("jpeg bytes"));
    }
    {
        Component c;
        c.select();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("scan.bmp"));
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The older file is longer than the image, so an exact match below shows the file was
        // replaced rather than partly overwritten.
        old.write("an older file, longer than the new one.............................");
        old.close();
        c.scan.SetScanMedium(scan::WIAScanMedium::smFile);
        c.scan.SetFileName(path);
        // A scan to a file reports false even though the file is written.
        EXPECT_FALSE(c.scan.PerformScan());
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), c.wia->imageData);
    }
    // A cancel raises OnScanAbort once and no error; a failure raises OnScanError once and no
    // abort; PerformScan is false in both cases.
    for (ScriptedTransfer t : {ScriptedTransfer::Cancel, ScriptedTransfer::Fail}) {
        Component c;
        c.select();
        c.wia->transfer = t;
        EXPECT_FALSE(c.scan.PerformScan());
        EXPECT_EQ(c.aborts, t == ScriptedTransfer::Cancel ? 1 : 0);
        EXPECT_EQ(c.errors, t == ScriptedTransfer::Fail ? 1 : 0);
    }
    {
        Component c;
        c.select();
        c.wia->imageFormat = QStringLiteral("{B96B3CB1-0728-11D3-9D7B-0000F81EF32E}");
        // An image format the component does not handle raises, and the message quotes the format
        // as the layer gave it.
        EXPECT_EQ(Raised([&] { c.scan.PerformScan(); }),
                  QStringLiteral("Unknown image format {B96B3CB1-0728-11D3-9D7B-0000F81EF32E} when "
                                 "reading from memory steam"));
    }
}

namespace {

/// The program's windows with a scripted WIA layer.
struct WiaApp {
    // scanner is declared before window and is built first; after both exist they are linked in
    // both directions before the window is shown.
    explicit WiaApp(std::shared_ptr<ScriptedWia> wia)
        : scanner(wia), window(QStringList{QStringLiteral("tilvane")}) {
        scanner.attachMainWindow(&window);
        window.setScanService(&scanner);
        window.show();
    }
    scan::ScanDialog scanner;
    ui::MainWindow window;

    QComboBox* scannerCombo() {
        return scanner.findChild<QComboBox*>(QStringLiteral("scannerCombo"));
    }
    // Each entry reads as the combo's text, a slash and its item data, so the order, the names and
    // the kind of each device are checked together.
    QStringList entries() {
        QStringList texts;
        for (int i = 0; i < scannerCombo()->count(); ++i)
            texts << scannerCombo()->itemText(i) + QLatin1Char('/') +
                         QString::number(scannerCombo()->itemData(i).toInt());
        return texts;
    }
    struct Run {
        QStringList listed;
        bool finished = false;
        QString stuckAt;
    };
    /// Opens the dialog, picks `device`, presses SCAN and acts out the steps `more` adds.
    Run scanWith(const QString& device,
                 const std::function<void(tilvane::testing::ModalScript&)>& more = {}) {
        Run run;
        // The script answers the dialog's modal loop: each step runs its action once its condition
        // holds, and finished and stuckAt report whether every step ran or where the script
        // stopped.
        tilvane::testing::ModalScript script(&scanner);
        script.when(
            QStringLiteral("listed"), [&] { return scannerCombo()->isEnabled(); },
            [&] {
                // The listing is read only once the combo is enabled, after the devices have been
                // found; then the device is chosen and SCAN is clicked as a user would.
                run.listed = entries();
                scannerCombo()->setCurrentIndex(scannerCombo()->findText(device));
                tilvane::testing::UserClick(
                    scanner.findChild<QPushButton*>(QStringLiteral("scanButton")));
            });
        if (more)
            more(script);
        // scan() returns only when the dialog is done, so the steps above must have closed or
        // finished it.
        scanner.scan();
        run.finished = script.finished();
        run.stuckAt = script.stuckAt();
        return run;
    }
};

} // namespace

class WiaDialog : public ::testing::Test {
  protected:
    // Each test gets its own home for settings, and the message boxes are answered and their texts
    // recorded instead of waiting for a user.
    tilvane::testing::TempHome home;
    tilvane::testing::MessageBoxAnswerer boxes;
    std::shared_ptr<ScriptedWia> wia = std::make_shared<ScriptedWia>();
};

// WIA scanners come first, each once; the page a WIA scan delivers carries the resolution the
// device allowed (its optical 200 DPI, below the 300 asked for).
TEST_F(WiaDialog, ListsWiaFirstAndScansThroughIt) {
    wia->addScanner(QStringLiteral("Flat"), 200);
    // The two names differ only in case and appear in the listing once, as "Flat".
    wia->addScanner(QStringLiteral("FLAT"), 200);
    wia->imageFormat = kBMP;
    wia->imageData = core::EncodeBmp(Picture());
    WiaApp app(wia);
    const WiaApp::Run run = app.scanWith(QStringLiteral("Flat"));
    ASSERT_TRUE(run.finished) << run.stuckAt.toStdString();
    // The WIA scanner carries item data 2 and the scanner library's devices carry 1, and the WIA
    // scanner is listed first.
    EXPECT_EQ(run.listed, QStringList({QStringLiteral("Flat/2"),
                                       QStringLiteral("Noname PNM file reader (pnm:0)/1"),
                                       QStringLiteral("Noname PNM file reader (pnm:1)/1"),
                                       QStringLiteral("Noname frontend-tester (test:0)/1"),
                                       QStringLiteral("Noname frontend-tester (test:1)/1")}));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(app.scanner.isVisible());
    const core::PageDocument& doc = app.window.workspace().doc;
    EXPECT_TRUE(doc.PageBitmap == Picture());
    // The page gets the 200 the device allowed, while the settings keep the 300 that was asked
    // for.
    EXPECT_EQ(doc.PageDPI, 200);
    EXPECT_EQ(doc.PageName, QStringLiteral("ST00001.jpg"));
    EXPECT_EQ(app.window.workspace().settings.DefaultScanner, QStringLiteral("Flat"));
    EXPECT_EQ(app.window.workspace().settings.ScanDPI, 300);
}

TEST_F(WiaDialog, AJpegFromWiaIsDecoded) {
    wia->addScanner(QStringLiteral("Flat"));
    detect::Bitmap24 grey(64, 48, {128, 128, 128});
    QString reason;
    // The JPEG is encoded at quality 95; decoding is lossy, so the grey is checked within 2 of
    // 128.
    ASSERT_TRUE(output::EncodeJpeg(grey, 95, 300, &wia->imageData, &reason));
    wia->imageFormat = kJPEG;
    WiaApp app(wia);
    const WiaApp::Run run = app.scanWith(QStringLiteral("Flat"));
    ASSERT_TRUE(run.finished) << run.stuckAt.toStdString();
    const detect::Bitmap24& page = app.window.workspace().doc.PageBitmap;
    ASSERT_EQ(page.width(), 64);
    EXPECT_NEAR(page.pixel(10, 10).G, 128, 2);
}

// The transfer's cancel and failure, and an error of the component, which ends in the
// program's error box instead of ending the program; the dialog's controls are usable again
// after each.
TEST_F(WiaDialog, InterruptionsAndErrors) {
    struct Case {
        const char* name;
        ScriptedTransfer transfer;
        bool failingPosition;
        QString message;
    };
    // Each case expects exactly one box with its message; the last one fails while writing the
    // scan area, before any transfer.
    const Case cases[] = {
        {"cancel", ScriptedTransfer::Cancel, false,
         QStringLiteral("Scanning has been interrupted by user.")},
        {"failure", ScriptedTransfer::Fail, false,
         QStringLiteral("Scanning has been interrupted by error.")},
        {"component error", ScriptedTransfer::Image, true,
         QStringLiteral("Failed to set item property \"6149\" to \"0\": The parameter is "
                        "incorrect.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.texts.clear();
        // Every case builds its own layer and windows, so no state from one case reaches the next.
        auto scripted = std::make_shared<ScriptedWia>();
        auto flat = scripted->addScanner(QStringLiteral("Flat"));
        flat->item.properties[QStringLiteral("6149")].failWrite = c.failingPosition;
        scripted->transfer = c.transfer;
        WiaApp app(scripted);
        bool usable = false;
        const WiaApp::Run run =
            app.scanWith(QStringLiteral("Flat"), [&](tilvane::testing::ModalScript& script) {
                // Once a box has been shown, the settings area is checked and the dialog is
                // closed, which lets scan() return.
                script.when(
                    QStringLiteral("told"), [&] { return !boxes.texts.isEmpty(); },
                    [&] {
                        usable = app.scanner.findChild<QWidget*>(QStringLiteral("settingsArea"))
                                     ->isEnabled();
                        app.scanner.close();
                    });
            });
        ASSERT_TRUE(run.finished) << run.stuckAt.toStdString();
        EXPECT_EQ(boxes.texts, QStringList({c.message}));
        EXPECT_TRUE(usable);
        EXPECT_FALSE(app.scanner.scanning());
        // A page width of 0 shows that no page reached the window.
        EXPECT_EQ(app.window.workspace().doc.PageWidth, 0);
    }
}
