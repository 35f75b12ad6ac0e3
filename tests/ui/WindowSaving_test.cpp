// Saving from the window with the real file dialogs, answered by the test.
#include "core/EngineHost.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/QtApp.h"
#include "tests/support/SamplePages.h"
#include "tests/support/TempHome.h"
#include "ui/TfrmSplash.h"
#include "ui/TfrmTilvane.h"
#include "ui/dialogs/TfrmFileFormat.h"
#include "ui/main/MainMenus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tilvane;

namespace {

/// Answers the next file dialog that opens: records its caption and accepts `path`.
class FileDialogAnswer {
  public:
    explicit FileDialogAnswer(QString path) : path_(std::move(path)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            caption = dialog->windowTitle();
            proposed = dialog->selectedFiles().value(0);
            confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            dialog->selectFile(path_);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            timer_.stop();
        });
        timer_.start(10);
    }
    QString caption;
    QString proposed;
    bool confirmsOverwrite = true;

  private:
    QString path_;
    QTimer timer_;
};

struct Started {
    Started() : window(QStringList{QStringLiteral("tilvane")}), splash(&window) {
        window.attachProgressWindow(&splash);
        window.show();
    }
    ui::TfrmTilvane window;
    ui::TfrmSplash splash;
};

class WindowSaving : public ::testing::Test {
  protected:
    void SetUp() override { tilvane::testing::EnsureQtApp(); }
    tilvane::testing::TempHome home;
};

} // namespace

TEST_F(WindowSaving, TheOutputFolderIsPickedFromTheFolderBoxAndTheMenu) {
    tilvane::testing::MessageBoxAnswerer boxes;
    Started app;
    QTemporaryDir chosen;
    {
        FileDialogAnswer answer(chosen.path());
        QTest::mouseClick(app.window.findChild<QLineEdit*>(QStringLiteral("edTargetFolder")),
                          Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !answer.caption.isEmpty(); }, 5000));
        EXPECT_EQ(answer.caption, QStringLiteral("Select a folder to place images"));
    }
    EXPECT_EQ(app.window.workspace().settings.OutputFolder, chosen.path() + QStringLiteral("/"));
    EXPECT_EQ(app.window.findChild<QLineEdit*>(QStringLiteral("edTargetFolder"))->text(),
              chosen.path() + QStringLiteral("/"));
    EXPECT_TRUE(app.window.activityLog()->toPlainText().contains(
        QStringLiteral("] Output folder changed to ") + chosen.path()));

    QTemporaryDir other;
    FileDialogAnswer answer(other.path());
    app.window.menus().mnuOutput->trigger();
    EXPECT_EQ(app.window.workspace().settings.OutputFolder, other.path() + QStringLiteral("/"));
}

TEST_F(WindowSaving, TheScannedImageIsWrittenWhereTheDialogSays) {
    tilvane::testing::MessageBoxAnswerer boxes;
    Started app;
    app.window.OpenImageFile(tilvane::testing::SamplePage(2));
    QTemporaryDir out;
    app.window.workspace().settings.OutputFolder = out.path() + QStringLiteral("/");
    const QString target = out.filePath(QStringLiteral("whole page.jpg"));
    {
        FileDialogAnswer answer(target);
        app.window.menus().mnuSaveScan->trigger();
        EXPECT_EQ(answer.proposed, out.filePath(QStringLiteral("stamps2.jpg")));
        EXPECT_FALSE(answer.confirmsOverwrite); // the window asks its own question
    }
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(20);
    EXPECT_EQ(head.mid(6, 5), QByteArray("JFIF\0", 5));
    EXPECT_EQ(static_cast<unsigned char>(head[13]), 1); // dots per inch
    EXPECT_EQ((static_cast<unsigned char>(head[14]) << 8) | static_cast<unsigned char>(head[15]),
              app.window.workspace().doc.PageDPI);
    EXPECT_TRUE(
        app.window.activityLog()->toPlainText().contains(QStringLiteral("] Scanned image saved")));

    file.close();
    for (core::TFrame& f : app.window.workspace().doc.Splits)
        f.changed = false;
}

TEST_F(WindowSaving, TheFormatDialogChangesEveryNameAndIsStored) {
    tilvane::testing::MessageBoxAnswerer boxes;
    Started app;
    app.window.OpenImageFile(tilvane::testing::SamplePage(2));
    core::PageDocument& doc = app.window.workspace().doc;
    ASSERT_FALSE(doc.Splits.empty());
    ASSERT_TRUE(doc.Splits[0].filename.endsWith(QStringLiteral(".jpg")));
    // Answer the format dialog: PNG, OK.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<ui::TfrmFileFormat*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answer.stop();
        dialog->cbFormat()->setCurrentIndex(2);
        QTest::mouseClick(dialog->btnOK(), Qt::LeftButton);
    });
    answer.start(10);
    app.window.menus().mnuSaveFormat1->trigger();
    EXPECT_EQ(app.window.workspace().settings.FileFormat, 2);
    for (const core::TFrame& f : doc.Splits)
        EXPECT_TRUE(f.filename.endsWith(QStringLiteral(".png"))) << f.filename.toStdString();
    QFile ini(app.window.workspace().dataFolder + QStringLiteral("Tilvane.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("FileFormat=2"));
    for (core::TFrame& f : doc.Splits)
        f.changed = false;
}
