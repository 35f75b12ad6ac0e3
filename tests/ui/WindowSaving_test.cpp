// Saving from the window with the real file dialogs, answered by the test.
#include "core/DecodePage.h"
#include "core/EngineHost.h"
#include "core/ReadImageDPI.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/MouseDrag.h"
#include "tests/support/QtApp.h"
#include "tests/support/SamplePages.h"
#include "tests/support/TempHome.h"
#include "ui/commands/MainMenus.h"
#include "ui/dialogs/FileFormatDialog.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/pageview/PageView.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/progress/ProgressWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <cmath>

using namespace tilvane;

/// Takes the folders the window opens in the file manager.
class OpenedFolders : public QObject {
    Q_OBJECT
  public:
    // Registers for the "file" scheme, so the folder the saved notice opens is recorded instead of
    // opening a file manager.
    OpenedFolders() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "take"); }
    ~OpenedFolders() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList paths;
  public slots:
    // Kept as a local path so the test can compare it with QDir.
    void take(const QUrl& url) { paths << url.toLocalFile(); }
};

namespace {

// Built with only the program name, so no page is opened at start. window is declared first and
// exists before progressWindow takes its address.
struct Started {
    Started() : window(QStringList{QStringLiteral("tilvane")}), progressWindow(&window) {
        window.attachProgressWindow(&progressWindow);
        window.show();
    }
    ui::MainWindow window;
    ui::ProgressWindow progressWindow;
};

class WindowSaving : public ::testing::Test {
  protected:
    void SetUp() override { tilvane::testing::EnsureQtApp(); }
    tilvane::testing::TempHome home;
};

} // namespace

// Clicking the folder box opens the real folder dialog, which FileDialogAnswer answers. The test
// waits up to 5 s for the dialog's caption to be caught. The block scope ends this answer before
// the menu test sets up the next one.
TEST_F(WindowSaving, TheOutputFolderIsPickedFromTheFolderBoxAndTheMenu) {
    tilvane::testing::MessageBoxAnswerer boxes;
    Started app;
    QTemporaryDir chosen;
    {
        tilvane::testing::FileDialogAnswer answer(chosen.path());
        QTest::mouseClick(app.window.findChild<QLineEdit*>(QStringLiteral("outputFolderEdit")),
                          Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !answer.caption.isEmpty(); }, 5000));
        EXPECT_EQ(answer.caption, QStringLiteral("Select a folder to place images"));
    }
    // The chosen folder is stored with a trailing "/" added, in the settings and in the box alike.
    EXPECT_EQ(app.window.workspace().settings.OutputFolder, chosen.path() + QStringLiteral("/"));
    EXPECT_EQ(app.window.findChild<QLineEdit*>(QStringLiteral("outputFolderEdit"))->text(),
              chosen.path() + QStringLiteral("/"));
    EXPECT_TRUE(app.window.activityLog()->toPlainText().contains(
        QStringLiteral("] Output folder changed to ") + chosen.path()));

    QTemporaryDir other;
    tilvane::testing::FileDialogAnswer answer(other.path());
    app.window.menus().outputFolderAction->trigger();
    EXPECT_EQ(app.window.workspace().settings.OutputFolder, other.path() + QStringLiteral("/"));
}

// Saving the scan proposes the page file's name in the output folder, here stamps2.jpg. The file
// is written to whatever path the dialog returns, spaces included.
TEST_F(WindowSaving, TheScannedImageIsWrittenWhereTheDialogSays) {
    tilvane::testing::MessageBoxAnswerer boxes;
    Started app;
    app.window.openImageFile(tilvane::testing::SamplePage(2));
    QTemporaryDir out;
    app.window.workspace().settings.OutputFolder = out.path() + QStringLiteral("/");
    const QString target = out.filePath(QStringLiteral("whole page.jpg"));
    {
        tilvane::testing::FileDialogAnswer answer(target);
        app.window.menus().saveScanAction->trigger();
        EXPECT_EQ(answer.proposed, out.filePath(QStringLiteral("stamps2.jpg")));
        EXPECT_FALSE(answer.confirmsOverwrite); // the window asks its own question
    }
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(20);
    // In the JFIF header, bytes 6 to 10 are "JFIF\0", byte 13 is the density unit and bytes 14 and
    // 15 are the horizontal density, high byte first. For example, 0x01 then 0x2C gives 256 + 44 =
    // 300.
    EXPECT_EQ(head.mid(6, 5), QByteArray("JFIF\0", 5));
    EXPECT_EQ(static_cast<unsigned char>(head[13]), 1); // dots per inch
    EXPECT_EQ((static_cast<unsigned char>(head[14]) << 8) | static_cast<unsigned char>(head[15]),
              app.window.workspace().doc.PageDPI);
    EXPECT_TRUE(
        app.window.activityLog()->toPlainText().contains(QStringLiteral("] Scanned image saved")));

    // Clears every changed flag, so the window holds no unsaved stamps when it is destroyed at the
    // end of the test.
    file.close();
    for (core::StampFrame& f : app.window.workspace().doc.Splits)
        f.changed = false;
}

// Choosing a format in the dialog renames every split's file at once. The choice is written to
// Tilvane.ini straight away, without closing the window.
TEST_F(WindowSaving, TheFormatDialogChangesEveryNameAndIsStored) {
    tilvane::testing::MessageBoxAnswerer boxes;
    Started app;
    app.window.openImageFile(tilvane::testing::SamplePage(2));
    core::PageDocument& doc = app.window.workspace().doc;
    ASSERT_FALSE(doc.Splits.empty());
    ASSERT_TRUE(doc.Splits[0].filename.endsWith(QStringLiteral(".jpg")));
    // Answer the format dialog: PNG, OK.
    tilvane::testing::ModalAnswerer<ui::FileFormatDialog> answer([](ui::FileFormatDialog& dialog) {
        // Index 2 is the entry whose names end in ".png", as the checks below expect.
        dialog.formatCombo()->setCurrentIndex(2);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    });
    app.window.menus().saveFormatAction->trigger();
    EXPECT_EQ(app.window.workspace().settings.FileFormat, 2);
    for (const core::StampFrame& f : doc.Splits)
        EXPECT_TRUE(f.filename.endsWith(QStringLiteral(".png"))) << f.filename.toStdString();
    QFile ini(app.window.workspace().dataFolder + QStringLiteral("Tilvane.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("FileFormat=2"));
    for (core::StampFrame& f : doc.Splits)
        f.changed = false;
}

TEST_F(WindowSaving, AWholeSessionOnTheFirstSampleLeavesEveryStampOnDiskAsEdited) {
    tilvane::testing::MessageBoxAnswerer boxes;
    Started app;
    // The window must be exposed before mouse events sent to the page view reach it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
    core::Workspace& ws = app.window.workspace();
    core::PageDocument& doc = ws.doc;
    QTemporaryDir out;

    // The output folder and the page, picked in their dialogs.
    {
        tilvane::testing::FileDialogAnswer answer(out.path());
        QTest::mouseClick(app.window.findChild<QLineEdit*>(QStringLiteral("outputFolderEdit")),
                          Qt::LeftButton);
        // ASSERT stops the session if the folder dialog never appears.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !answer.caption.isEmpty(); }, 5000));
    }
    {
        // The open dialog is answered with the first sample page, which is expected to give 12
        // splits.
        tilvane::testing::FileDialogAnswer answer(tilvane::testing::SamplePage(1));
        QTest::mouseClick(app.window.findChild<QToolButton*>(QStringLiteral("openButton")),
                          Qt::LeftButton);
    }
    ASSERT_EQ(doc.Splits.size(), 12u);
    ASSERT_GT(doc.PageDPI, 0);

    ui::PageView* view = app.window.pageView();
    // Page coordinates are scaled by rx() on both axes and rounded. With rx() = 0.25, the point
    // (1000, 2000) maps to (250, 500).
    auto toView = [&](const detect::PointF& p) {
        return QPoint(static_cast<int>(std::nearbyint(p.X * view->rx())),
                      static_cast<int>(std::nearbyint(p.Y * view->rx())));
    };
    // Move stamp 4: select it with a click, then drag it 8 and 5 view pixels.
    constexpr int kMoved = 3, kTurned = 5, kRenamed = 2;
    // The k constants are zero-based indexes, so kMoved = 3 is the fourth stamp.
    const detect::PointF before = doc.Splits[kMoved].centerpt;
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, toView(before));
    ASSERT_EQ(doc.selected, kMoved);
    const QPoint grab = toView(before);
    // The drag passes through an inner point and ends 8 view pixels to the right. That is 8 / rx()
    // page units, or 32 when rx() = 0.25.
    tilvane::testing::Drag(view, {grab, grab + QPoint(3, 2), grab + QPoint(8, 5)});
    EXPECT_NEAR(static_cast<double>(doc.Splits[kMoved].centerpt.X - before.X),
                8 / static_cast<double>(view->rx()), 1e-6);

    // Turn stamp 6 right from the split menu over it.
    const QPoint onTurned = toView(doc.Splits[kTurned].centerpt);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, onTurned);
    ASSERT_EQ(doc.selected, kTurned);
    // The context-menu event is sent straight to the view at the stamp. The test waits up to 2 s
    // for the split menu, then clicks the centre of the turn-right entry.
    QContextMenuEvent context(QContextMenuEvent::Mouse, onTurned, view->mapToGlobal(onTurned));
    QApplication::sendEvent(view, &context);
    QMenu* menu = app.window.menus().splitMenu;
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                      menu->actionGeometry(app.window.menus().turnRightAction).center());
    EXPECT_EQ(doc.Splits[kTurned].rotate, core::Rotations::rotRight);

    // Rename stamp 3 in its name field.
    QLineEdit* name = app.window.previewPanel()->nameEdit(kRenamed);
    QTest::mouseClick(name, Qt::LeftButton);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("my stamp"));
    // Only the release of Return is sent here. The new name then has ".jpg" added from the current
    // format.
    QTest::keyRelease(name, Qt::Key_Return);
    EXPECT_EQ(doc.Splits[kRenamed].filename, QStringLiteral("my stamp.jpg"));

    // Save all must log its completion with the folder and raise no box. If it fails, the caught
    // texts are printed.
    QTest::mouseClick(app.window.findChild<QToolButton*>(QStringLiteral("saveAllButton")),
                      Qt::LeftButton);
    EXPECT_TRUE(app.window.activityLog()->toPlainText().contains(
        QStringLiteral("] All stamps saved to ") + out.path()))
        << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    // The window says so under the stamps, with a way to the folder.
    auto* notice = app.window.findChild<QWidget*>(QStringLiteral("savedNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    // The notice counts the 12 stamps and shows the folder as stored, trailing "/" included.
    EXPECT_EQ(notice->findChild<QLabel*>(QStringLiteral("savedNoticeLabel"))->text(),
              QStringLiteral("12 stamps saved to ") + ws.settings.OutputFolder);
    // Comparing QDir objects ignores the trailing "/" difference.
    EXPECT_TRUE(QDir(ws.settings.OutputFolder) == QDir(out.path()));
    // Created only now, so the button's request is the only folder it can record.
    OpenedFolders opened;
    QTest::mouseClick(notice->findChild<QPushButton*>(QStringLiteral("openFolderButton")),
                      Qt::LeftButton);
    ASSERT_EQ(opened.paths.size(), 1);
    EXPECT_TRUE(QDir(opened.paths.front()) == QDir(out.path()));

    // Files are named stamps1_N with N counted from 1, so index kRenamed = 2 is file 3, written as
    // "my stamp.jpg". The list is sorted to match the folder's name order.
    QStringList expected;
    for (int i = 1; i <= 12; ++i)
        expected << (i == kRenamed + 1 ? QStringLiteral("my stamp.jpg")
                                       : QStringLiteral("stamps1_%1.jpg").arg(i));
    expected << QStringLiteral("stamps.csv"); // the list of what was saved, on by default
    expected.sort();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files, QDir::Name), expected);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const core::StampFrame& f = doc.Splits[i];
        EXPECT_EQ(f.nameinfo, core::FileNameResult::fnSaved);
        EXPECT_FALSE(f.changed);
        const QString file = out.filePath(f.filename);
        // Each stamp is read back from disk. Its pixel size is its rounded frame size, with width
        // and height swapped for the stamp turned right, and its DPI is the page's.
        const core::DecodedPage stamp = core::DecodePageFile(file, core::PageLoader::LoadJPG);
        ASSERT_EQ(stamp.status, core::DecodeStatus::Ok);
        const int w = static_cast<int>(std::nearbyint(f.width));
        const int h = static_cast<int>(std::nearbyint(f.height));
        EXPECT_EQ(stamp.bitmap.width(), i == kTurned ? h : w);
        EXPECT_EQ(stamp.bitmap.height(), i == kTurned ? w : h);
        EXPECT_EQ(core::ReadImageDPI(file), doc.PageDPI);
        // Written stamps are not kept at full size.
        EXPECT_LE(doc.StampBitmaps[i]->byteCount(), doc.PreviewImages[i]->byteCount());
    }
    // The turned stamp is not square, so the swapped-size check above really tells the two sides
    // apart.
    EXPECT_NE(doc.Splits[kTurned].width, doc.Splits[kTurned].height);
}

TEST_F(WindowSaving, StampsOfOneNameAreBothWrittenAfterYesAndTheRunCompletes) {
    tilvane::testing::MessageBoxAnswerer boxes;
    Started app;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
    core::PageDocument& doc = app.window.workspace().doc;
    QTemporaryDir out;
    app.window.workspace().settings.OutputFolder = out.path() + QStringLiteral("/");
    app.window.openImageFile(tilvane::testing::SamplePage(1));
    ASSERT_EQ(doc.Splits.size(), 12u);

    // Two stamps of different sizes get one name, typed in their name fields.
    int first = 0, second = 1;
    // Finds the first later stamp whose rounded width differs from stamp 0's. The one dup.jpg on
    // disk then shows which of the two was written last.
    while (second < 12 &&
           std::nearbyint(doc.Splits[second].width) == std::nearbyint(doc.Splits[first].width))
        ++second;
    ASSERT_LT(second, 12);
    for (int i : {first, second}) {
        QLineEdit* name = app.window.previewPanel()->nameEdit(i);
        QTest::mouseClick(name, Qt::LeftButton);
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("dup"));
        QTest::keyRelease(name, Qt::Key_Return);
        ASSERT_EQ(doc.Splits[i].filename, QStringLiteral("dup.jpg"));
    }

    // Each run clears the caught texts and answers the one expected question with Yes.
    auto saveAll = [&] {
        boxes.texts.clear();
        boxes.answers = {QMessageBox::Yes};
        QTest::mouseClick(app.window.findChild<QToolButton*>(QStringLiteral("saveAllButton")),
                          Qt::LeftButton);
    };
    auto completionLines = [&] {
        return app.window.activityLog()->toPlainText().count(
            QStringLiteral("] All stamps saved to ") + out.path());
    };
    saveAll();
    // Exactly one question names "dup.jpg". Two stamps share that file, so 11 .jpg files remain,
    // and every split still ends as saved and unchanged.
    ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("\"dup.jpg\"")));
    EXPECT_EQ(completionLines(), 1);
    EXPECT_EQ(QDir(out.path()).entryList({QStringLiteral("*.jpg")}, QDir::Files).size(), 11);
    for (const core::StampFrame& f : doc.Splits) {
        EXPECT_EQ(f.nameinfo, core::FileNameResult::fnSaved) << f.filename.toStdString();
        EXPECT_FALSE(f.changed);
    }
    const core::DecodedPage dup =
        core::DecodePageFile(out.filePath(QStringLiteral("dup.jpg")), core::PageLoader::LoadJPG);
    ASSERT_EQ(dup.status, core::DecodeStatus::Ok);
    const core::StampFrame& later = doc.Splits[second];
    const int w = static_cast<int>(std::nearbyint(later.width));
    const int h = static_cast<int>(std::nearbyint(later.height));
    // dup.jpg holds the later stamp: its own size, or that size swapped if the stamp is rotated.
    EXPECT_TRUE((dup.bitmap.width() == w && dup.bitmap.height() == h) ||
                (later.rotate != core::Rotations::rotNone && dup.bitmap.width() == h &&
                 dup.bitmap.height() == w))
        << dup.bitmap.width() << " x " << dup.bitmap.height();
    // Save all also writes the settings file.
    EXPECT_TRUE(QFile::exists(app.window.workspace().dataFolder + QStringLiteral("Tilvane.ini")));

    // The next Save all starts: the same question, then every stamp written again.
    saveAll();
    // The second run asks the same single question again and adds a second completion line to the
    // log.
    ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("\"dup.jpg\"")));
    EXPECT_EQ(completionLines(), 2);
}

#include "WindowSaving_test.moc"
