/*
 * Drives the main window through real start-ups. Each test builds the window from a command line,
 * attaches the progress window and shows it. It then checks the loaded document, the dimension
 * label, the activity log and the message-box texts caught by MessageBoxAnswerer. EnsureQtApp runs
 * in SetUp, and the fixture holds a TempHome for the whole test. The closing test relies on no
 * Tilvane.ini being in the data folder before its first close.
 */
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/QtApp.h"
#include "tests/support/TempHome.h"
#include "ui/TfrmSplash.h"
#include "ui/TfrmTilvane.h"

#include "tests/support/SamplePages.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

using namespace tilvane;
using tilvane::testing::MessageBoxAnswerer;

namespace {

/// A main window with its progress window, started as the program would be.
struct Started {
    // "tilvane" is put in front as argv[0], so the test's arguments sit where a real command line
    // puts them. window is declared before splash, so it is built first and &window is already
    // valid here.
    explicit Started(const QStringList& arguments)
        : window(QStringList{QStringLiteral("tilvane")} + arguments), splash(&window) {
        // The progress window is attached before show(), because the command-line page is opened
        // when the window is first shown, as the first test checks.
        window.attachProgressWindow(&splash);
        window.show();
    }
    ui::TfrmTilvane window;
    ui::TfrmSplash splash;
};

// Finds the label by object name and dereferences the result, so every caller needs a window that
// has an lbDims label.
QString dims(const ui::TfrmTilvane& w) {
    return w.findChild<QLabel*>(QStringLiteral("lbDims"))->text();
}

} // namespace

class MainWindow : public ::testing::Test {
  protected:
    void SetUp() override { tilvane::testing::EnsureQtApp(); }
    tilvane::testing::TempHome home;
};

TEST_F(MainWindow, OpensThePageNamedOnTheCommandLineAtFirstShowing) {
    MessageBoxAnswerer boxes;
    Started app({tilvane::testing::SamplePage(1)});
    EXPECT_EQ(app.window.windowTitle(), QStringLiteral("Tilvane v1.0.0"));
    const core::PageDocument& doc = app.window.workspace().doc;
    EXPECT_EQ(doc.PageWidth, 2480);
    EXPECT_EQ(doc.PageHeight, 3508);
    EXPECT_EQ(doc.PageDPI, 300);
    EXPECT_EQ(dims(app.window), QStringLiteral("2480 x 3508"));
    EXPECT_FALSE(doc.Splits.empty());
    // After a successful open, the first split (index 0) is the selected one.
    EXPECT_EQ(doc.selected, 0);
    EXPECT_TRUE(app.window.activityLog()->toPlainText().contains(QStringLiteral("] File opened: ") +
                                                                 tilvane::testing::SamplePage(1)));
    // On failure, the caught box texts are printed joined by '|'.
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(app.window.workspace().settings.ProcessCount, 1);
}

// Only the exact lowercase words switch a mode. "Debug" and "SAVEAS" are taken as file names
// instead, so they raise the missing-file warning. No case loads a page, so PageWidth stays 0
// every time.
TEST_F(MainWindow, StartWordsAreCaseSensitive) {
    struct Case {
        QString argument;
        bool debug;
        bool saveAs;
        bool warnsMissingFile;
    };
    const Case cases[] = {
        {QStringLiteral("debug"), true, false, false},
        {QStringLiteral("saveas"), false, true, false},
        {QStringLiteral("Debug"), false, false, true},
        {QStringLiteral("SAVEAS"), false, false, true},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh answerer and window, so boxes and settings from one case never
        // carry over to the next.
        MessageBoxAnswerer boxes;
        Started app({c.argument});
        EXPECT_EQ(app.window.workspace().settings.DebugMode, c.debug) << c.argument.toStdString();
        EXPECT_EQ(app.window.workspace().settings.SaveIndividually, c.saveAs)
            << c.argument.toStdString();
        EXPECT_EQ(boxes.texts.contains(QStringLiteral("Could not find file, sorry!")),
                  c.warnsMissingFile)
            << c.argument.toStdString();
        EXPECT_EQ(app.window.workspace().doc.PageWidth, 0);
    }
}

// A window with detected splits asks before closing. Answered No, close() returns false, the
// window stays visible and no settings file is written. Answered Yes, it closes and writes
// Tilvane.ini. The question is therefore caught twice.
TEST_F(MainWindow, ClosingAsksAboutUnsavedStampsAndWritesTheSettings) {
    MessageBoxAnswerer boxes;
    Started app({tilvane::testing::SamplePage(2)});
    ASSERT_FALSE(app.window.workspace().doc.Splits.empty());
    const QString iniPath = app.window.workspace().dataFolder + QStringLiteral("Tilvane.ini");

    boxes.answers = {QMessageBox::No};
    EXPECT_FALSE(app.window.close());
    EXPECT_TRUE(app.window.isVisible());
    // The settings are written only when closing goes through.
    EXPECT_FALSE(QFile::exists(iniPath));

    boxes.answers = {QMessageBox::Yes};
    EXPECT_TRUE(app.window.close());
    EXPECT_EQ(boxes.texts,
              QStringList({QStringLiteral("There are unsaved stamps, are you sure to proceed?"),
                           QStringLiteral("There are unsaved stamps, are you sure to proceed?")}));
    QFile ini(iniPath);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("ProcessCount=1"));
}

// Writes a short file named broken.png that the loader is expected to fail on with CannotDecode.
TEST_F(MainWindow, UndecodablePageLeavesAnEmptyWindow) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG\r\n\x1A\n truncated");
    file.close();

    MessageBoxAnswerer boxes;
    // A good page is loaded first, so the test also shows that a failed load clears the previous
    // document. Its unsaved stamps need the Yes answer below.
    Started app({tilvane::testing::SamplePage(1)});
    ASSERT_GT(app.window.workspace().doc.PageWidth, 0);
    boxes.answers = {QMessageBox::Yes}; // drop the unsaved stamps
    EXPECT_EQ(app.window.OpenImageFile(path), core::TLoadResult::CannotDecode);
    EXPECT_TRUE(boxes.texts.contains(QStringLiteral("Error during load, cannot open file!")));
    EXPECT_TRUE(app.window.workspace().doc.Splits.empty());
    EXPECT_TRUE(app.window.workspace().doc.PageBitmap.isEmpty());
    // With no page, the dimension label shows its prompt instead of "W x H".
    EXPECT_EQ(dims(app.window), QStringLiteral("(scan or open file to start)"));
}
