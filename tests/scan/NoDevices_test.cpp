// A system without any scanner: both ways of scanning say so, and nothing else happens.
#include "scan/ScanDialog.h"
#include "tests/scan/support/ModalScript.h"
#include "tests/scan/support/UserClick.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/TempHome.h"
#include "ui/mainwindow/MainWindow.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace tilvane;

// Runs the dialog scan and the instant scan with an empty device list; both must show the same
// message and load no page.
TEST(NoDevices, BothWaysOfScanningSaySo) {
    tilvane::testing::TempHome home;
    tilvane::testing::MessageBoxAnswerer boxes;
    scan::ScanDialog scanner;
    ui::MainWindow window(QStringList{QStringLiteral("tilvane")});
    scanner.attachMainWindow(&window);
    window.setScanService(&scanner);
    window.show();

    auto* scannerCombo = scanner.findChild<QComboBox*>(QStringLiteral("scannerCombo"));
    int listed = -1;
    tilvane::testing::ModalScript script(&scanner);
    // Waits for the listing to finish (the combo turns enabled), counts its entries and presses
    // SCAN; once a message box is recorded it closes the dialog.
    script
        .when(
            QStringLiteral("listed"), [&] { return scannerCombo->isEnabled(); },
            [&] {
                listed = scannerCombo->count();
                tilvane::testing::UserClick(
                    scanner.findChild<QPushButton*>(QStringLiteral("scanButton")));
            })
        .when(
            QStringLiteral("told"), [&] { return !boxes.texts.isEmpty(); },
            [&] { scanner.close(); });
    scanner.scan();
    ASSERT_TRUE(script.finished()) << script.stuckAt().toStdString();
    EXPECT_EQ(listed, 0);

    // A remembered device and resolution give the instant scan a device to look for; with no
    // devices it must still stop with the message.
    window.workspace().settings.DefaultScanner = QStringLiteral("Acme Flat 1");
    window.workspace().settings.ScanDPI = 600;
    QSignalSpy finished(&scanner, &scan::ScanDialog::scanFinished);
    scanner.instantScan();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(boxes.texts, QStringList({QStringLiteral("No devices on system!"),
                                        QStringLiteral("No devices on system!")}));
    // A width of 0 means no page reached the document.
    EXPECT_EQ(window.workspace().doc.PageWidth, 0);
    EXPECT_FALSE(scanner.scanning());
}
