/*
 * Drives the real main window through its start arguments, its settings file, page loading,
 * message boxes and controls. Each test uses the temporary home of its fixture. Started builds the
 * window with the program name placed before the given arguments, attaches its progress window and
 * shows it, while MessageBoxAnswerer records each box's text and answers from a queue. Tests that
 * leave detected frames clear every frame's changed flag before the window is destroyed, so
 * closing does not stop on the unsaved stamps question.
 */
#include "core/EngineHost.h"
#include "core/Folders.h"
#include "core/SettingsStore.h"
#include "detect/BuildMaps.h"
#include "output/PngEncoder.h"
#include "tests/support/MakePdf.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/QtApp.h"
#include "tests/support/TempHome.h"
#include "tests/support/pagegen/ScenarioPages.h"
#include "ui/commands/MainMenus.h"
#include "ui/commands/ScanService.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/pageview/PageView.h"
#include "ui/pageview/SplitEditing.h"
#include "ui/progress/ProgressWindow.h"
#include "ui/queue/PagePrefetcher.h"

#include "tests/support/SamplePages.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <climits>

using namespace tilvane;
using tilvane::testing::MessageBoxAnswerer;

namespace {

/// A main window with its progress window, started as the program would be.
struct Started {
    // The arguments follow the program name, as they would on a real command line. window is
    // declared before progressWindow because it is that window's parent.
    explicit Started(const QStringList& arguments)
        : window(QStringList{QStringLiteral("tilvane")} + arguments), progressWindow(&window) {
        window.attachProgressWindow(&progressWindow);
        window.show();
    }
    ui::MainWindow window;
    ui::ProgressWindow progressWindow;
};

// Reads the label that shows the page size, or a placeholder when no page is loaded.
QString dims(const ui::MainWindow& w) {
    return w.findChild<QLabel*>(QStringLiteral("pageSizeLabel"))->text();
}

} // namespace

// SetUp makes sure a Qt application exists; home gives each test its own settings location.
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
    EXPECT_EQ(doc.selected, 0);
    EXPECT_TRUE(app.window.activityLog()->toPlainText().contains(QStringLiteral("] File opened: ") +
                                                                 tilvane::testing::SamplePage(1)));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    // Opening the command line page counts as the first page processed.
    EXPECT_EQ(app.window.workspace().settings.ProcessCount, 1);

    // The page was detected while the window was built; opening it again the usual way gives
    // the same frames, names and checks.
    auto framesOf = [](const core::PageDocument& d) {
        QStringList frames;
        for (const core::StampFrame& f : d.Splits)
            frames << QStringLiteral("%1,%2,%3,%4 %5 %6 %7")
                          .arg(f.area.Left)
                          .arg(f.area.Top)
                          .arg(f.area.Right)
                          .arg(f.area.Bottom)
                          .arg(f.filename)
                          .arg(static_cast<int>(f.check))
                          .arg(f.ScanDPI);
        return frames;
    };
    const QStringList early = framesOf(doc);
    const QString earlyName = doc.PageName;
    // Clearing the changed flags keeps the reopening below from asking about unsaved stamps.
    for (core::StampFrame& f : app.window.workspace().doc.Splits)
        f.changed = false;
    ASSERT_EQ(app.window.openImageFile(tilvane::testing::SamplePage(1)), core::LoadResult::Loaded);
    EXPECT_EQ(framesOf(doc), early);
    EXPECT_EQ(doc.PageName, earlyName);
    // Reopening counts as a second page, so the count goes from 1 to 2.
    EXPECT_EQ(app.window.workspace().settings.ProcessCount, 2);
}

TEST_F(MainWindow, APdfOfOnePageOpensAsAPage) {
    // Two dark stamps on a white page of 4 x 5 inches.
    const QString pdf = home.path() + QStringLiteral("/one page.pdf");
    // At 300 DPI a page of 4 x 5 inches becomes 4 × 300 = 1200 by 5 × 300 = 1500 pixels, as
    // checked below.
    tilvane::testing::PdfPage page;
    page.widthInches = 4;
    page.heightInches = 5;
    page.draw = [](QPainter& p) {
        p.fillRect(QRectF(36, 36, 90, 110), QColor(60, 40, 30));
        p.fillRect(QRectF(160, 200, 100, 80), QColor(30, 50, 90));
    };
    ASSERT_TRUE(tilvane::testing::WritePdf(pdf, {page}));
    MessageBoxAnswerer boxes;
    Started app({});
    app.window.openPages({pdf}, true);
    const core::PageDocument& doc = app.window.workspace().doc;
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(doc.PageWidth, 1200);
    EXPECT_EQ(doc.PageHeight, 1500);
    EXPECT_EQ(doc.PageDPI, 300);
    // Each of the two filled rectangles becomes one frame.
    EXPECT_EQ(doc.Splits.size(), 2u);
    EXPECT_EQ(doc.PageName, pdf);
}

TEST_F(MainWindow, DetectsThePageOfTheCommandLineBeforeTheWindowIsShown) {
    const QString page = tilvane::testing::SamplePage(1);
    // The window is built but never shown. The prefetcher must already hold the page, keyed by its
    // reference and the current settings.
    ui::MainWindow window(QStringList{QStringLiteral("tilvane"), page});
    EXPECT_TRUE(window.prefetcher()->holds(
        ui::PrefetchKey::Of(pages::PageRef{page, 0, 1}, window.workspace().settings)));
}

TEST_F(MainWindow, StartWordsAreCaseSensitive) {
    struct Case {
        QString argument;
        bool debug;
        bool saveAs;
        bool warnsMissingFile;
    };
    // Only the exact lower-case words switch debug mode or separate saving. Other casings are
    // taken as a file name, which is then reported missing.
    const Case cases[] = {
        {QStringLiteral("debug"), true, false, false},
        {QStringLiteral("saveas"), false, true, false},
        {QStringLiteral("Debug"), false, false, true},
        {QStringLiteral("SAVEAS"), false, false, true},
    };
    for (const Case& c : cases) {
        MessageBoxAnswerer boxes;
        Started app({c.argument});
        EXPECT_EQ(app.window.workspace().settings.DebugMode, c.debug) << c.argument.toStdString();
        EXPECT_EQ(app.window.workspace().settings.SaveIndividually, c.saveAs)
            << c.argument.toStdString();
        EXPECT_EQ(boxes.texts.contains(QStringLiteral("Could not find file, sorry!")),
                  c.warnsMissingFile)
            << c.argument.toStdString();
        // No case loads a page, so the page width stays 0.
        EXPECT_EQ(app.window.workspace().doc.PageWidth, 0);
    }
}

TEST_F(MainWindow, ClosingAsksAboutUnsavedStampsAndWritesTheSettings) {
    MessageBoxAnswerer boxes;
    Started app({tilvane::testing::SamplePage(2)});
    ASSERT_FALSE(app.window.workspace().doc.Splits.empty());
    const QString iniPath = app.window.workspace().dataFolder + QStringLiteral("Tilvane.ini");

    // No refuses the close: the window stays and no settings file is written, so settings are only
    // written when a close goes through.
    boxes.answers = {QMessageBox::No};
    EXPECT_FALSE(app.window.close());
    EXPECT_TRUE(app.window.isVisible());
    EXPECT_FALSE(QFile::exists(iniPath));

    // Yes lets the close go through; the same question was asked once per attempt.
    boxes.answers = {QMessageBox::Yes};
    EXPECT_TRUE(app.window.close());
    EXPECT_EQ(boxes.texts,
              QStringList({QStringLiteral("There are unsaved stamps, are you sure to proceed?"),
                           QStringLiteral("There are unsaved stamps, are you sure to proceed?")}));
    QFile ini(iniPath);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The file holds the count of the one page opened at start.
    EXPECT_TRUE(ini.readAll().contains("ProcessCount=1"));
}

TEST_F(MainWindow, DamagedSettingsAreKeptAsideAndTheResetIsSaidOnce) {
    const QString folder = core::DataFolder();
    const QString iniPath = folder + QStringLiteral("Tilvane.ini");
    // The section name is misspelt, so the file cannot be read as settings.
    const QByteArray damaged = "[Parametres]\nOutputFolder=/home/u/My stamps/\n";
    {
        QFile f(iniPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    // The first start reports the damage once. The second start reads the freshly written file and
    // says nothing, and the kept copy is the same both times.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        MessageBoxAnswerer boxes;
        Started app({});
        ASSERT_TRUE(QTest::qWaitFor([&] { return app.window.isVisible(); }, 5000));
        if (start == 0) {
            ASSERT_EQ(boxes.texts.size(), 1);
            EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("The settings could not be read")))
                << boxes.texts[0].toStdString();
            // The message names the path the damaged file was moved to.
            EXPECT_TRUE(boxes.texts[0].contains(iniPath + QStringLiteral(".damaged")));
            EXPECT_TRUE(app.window.activityLog()->toPlainText().contains(boxes.texts[0]));
        } else {
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
        }
        EXPECT_TRUE(app.window.close());
        QFile kept(iniPath + QStringLiteral(".damaged"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), damaged);
        QFile written(iniPath);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // A close writes a new file with the right section header.
        EXPECT_TRUE(written.readAll().startsWith("[Parameters]\n"));
    }
}

TEST_F(MainWindow, UndecodablePageLeavesAnEmptyWindow) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A PNG signature followed by too few bytes for an image.
    file.write("\x89PNG\r\n\x1A\n truncated");
    file.close();

    MessageBoxAnswerer boxes;
    Started app({tilvane::testing::SamplePage(1)});
    ASSERT_GT(app.window.workspace().doc.PageWidth, 0);
    // The sample page has frames, so the unsaved stamps question comes first and Yes lets the load
    // go on.
    boxes.answers = {QMessageBox::Yes}; // drop the unsaved stamps
    EXPECT_EQ(app.window.openImageFile(path), core::LoadResult::CannotDecode);
    EXPECT_TRUE(boxes.texts.contains(
        QStringLiteral("Error during load, cannot open file!\nthe file ends early")))
        << boxes.texts.join(QLatin1Char('|')).toStdString();
    // The failed load leaves no page at all. The earlier page's frames and bitmap are gone, and
    // the size label shows its placeholder.
    EXPECT_TRUE(app.window.workspace().doc.Splits.empty());
    EXPECT_TRUE(app.window.workspace().doc.PageBitmap.isEmpty());
    EXPECT_EQ(dims(app.window), QStringLiteral("(scan or open file to start)"));
}

TEST_F(MainWindow, APageTooThinToExamineLoadsAndSaysSoInPlainWords) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("strip.png"));
    QByteArray png;
    QString reason;
    // A grey strip 65535 pixels wide and one pixel high, at 300 DPI.
    ASSERT_TRUE(tilvane::output::EncodePng(detect::Bitmap24(65535, 1, {200, 200, 200}), 300, &png,
                                           &reason));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png);
    file.close();

    MessageBoxAnswerer boxes;
    Started app({});
    EXPECT_EQ(app.window.openImageFile(path), core::LoadResult::Loaded);
    // The page is kept and shown, but the only box is the thin page notice and no frames are made.
    EXPECT_EQ(boxes.texts, QStringList({QLatin1String(detect::kThinPageText)}));
    EXPECT_TRUE(app.window.workspace().doc.Splits.empty());
    EXPECT_EQ(app.window.workspace().doc.PageBitmap.width(), 65535);
}

namespace {

/// Writes Tilvane.ini into the temporary home with the given lines under [Parameters].
void WriteSettings(const tilvane::testing::TempHome& home, const QString& parameters) {
    // Same as the helper in the help panel tests, but takes a QString and writes it as UTF-8.
    const QString folder = home.configPath() + QStringLiteral("/Vantrel/Tilvane/");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile ini(folder + QStringLiteral("Tilvane.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(("[Parameters]\r\n" + parameters).toUtf8());
}

// Uses the widget's own hidden flag, so it holds even when an ancestor is not on screen. A widget
// that cannot be found counts as not shown.
bool Shown(const ui::MainWindow& w, const char* name) {
    const auto* widget = w.findChild<QWidget*>(QString::fromLatin1(name));
    return widget && !widget->isHidden();
}

/// Records which way the window asked to scan.
struct RecordingScanner : ui::ScanService {
    int dialogs = 0;
    int instant = 0;
    void scan() override { ++dialogs; }
    void instantScan() override { ++instant; }
};

} // namespace

TEST_F(MainWindow, BeforeAnyPageOnlyTheStartingCommandsShow) {
    MessageBoxAnswerer boxes;
    Started app({});
    for (const char* name : {"scanButton", "scanOptionsButton", "openButton", "tutorialsButton",
                             "optionsButton", "pageAreaInfo", "stampsAreaInfo"})
        EXPECT_TRUE(Shown(app.window, name)) << name;
    // Commands that need a page or frames, and the debug and detection bars, stay hidden until
    // there is a page.
    for (const char* name :
         {"addStampButton", "addStampActiveButton", "deleteStampButton", "saveAllButton",
          "saveOptionsButton", "bevel", "noStampsPanel", "baseNameEdit", "renameButton",
          "baseNameButton", "detectionOffBar", "debugMapCombo", "stampCountLabel"})
        EXPECT_FALSE(Shown(app.window, name)) << name;
    EXPECT_EQ(dims(app.window), QStringLiteral("(scan or open file to start)"));
    // F2 leaves add mode, which it is not in: nothing changes.
    QTest::keyRelease(&app.window, Qt::Key_F2);
    EXPECT_FALSE(Shown(app.window, "addStampActiveButton"));
    // The placeholders sit in the middle of their panels.
    const auto* info1 = app.window.findChild<QWidget*>(QStringLiteral("pageAreaInfo"));
    const QWidget* panel = info1->parentWidget();
    // The placeholder's centre lies within 1 px of its panel's centre on both axes.
    EXPECT_NEAR(info1->x() + info1->width() / 2, panel->width() / 2, 1);
    EXPECT_NEAR(info1->y() + info1->height() / 2, panel->height() / 2, 1);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(MainWindow, ExpertModeShowsTheTaggedItemsButSaveSingleFollowsItsSwitch) {
    MessageBoxAnswerer boxes;
    // Started with saveas, so separate saving is on before expert mode.
    Started app({QStringLiteral("saveas")});
    ui::MainMenus& m = app.window.menus();
    EXPECT_FALSE(m.fineTuneAction->isVisible());
    // Separate saving is visible before expert mode, because its own switch is on.
    EXPECT_TRUE(m.saveSeparatelyAction->isVisible());
    EXPECT_EQ(m.expertAction->text(), QStringLiteral("<Show expert menu>"));
    m.expertAction->trigger();
    EXPECT_TRUE(app.window.workspace().settings.ExpertMode);
    for (QAction* a : m.expertItems)
        EXPECT_TRUE(a->isVisible()) << a->objectName().toStdString();
    EXPECT_EQ(m.expertAction->text(), QStringLiteral("<Stop expert mode>"));
    // Leaving expert mode hides the expert entries again, but separate saving stays visible. It is
    // disabled only because nothing is selected.
    m.expertAction->trigger();
    EXPECT_FALSE(m.fineTuneAction->isVisible());
    EXPECT_FALSE(m.duplicateAction->isVisible());
    EXPECT_TRUE(m.saveSeparatelyAction->isVisible());
    EXPECT_FALSE(m.saveSeparatelyAction->isEnabled()); // no selection

    // The two info popup entries behave as a pair: choosing off checks it and unchecks on.
    m.infoPopupOffAction->trigger();
    EXPECT_FALSE(app.window.workspace().settings.InfoPopup);
    EXPECT_TRUE(m.infoPopupOffAction->isChecked());
    EXPECT_FALSE(m.infoPopupOnAction->isChecked());
    m.showNumbersAction->trigger();
    EXPECT_TRUE(app.window.workspace().settings.ShowNumber);
    EXPECT_TRUE(m.showNumbersAction->isChecked());
}

TEST_F(MainWindow, ScanningGoesTheWayTheSettingsSay) {
    // A default scanner and 600 DPI in the settings make F5 scan at once; the tooltip names both.
    WriteSettings(home, QStringLiteral("DefaultScanner=Noname PNM file reader\r\nScanDPI=600\r\n"));
    MessageBoxAnswerer boxes;
    Started app({});
    RecordingScanner scanner;
    app.window.setScanService(&scanner);
    QTest::keyRelease(&app.window, Qt::Key_F5);
    EXPECT_EQ(scanner.instant, 1);
    EXPECT_EQ(app.window.findChild<QToolButton*>(QStringLiteral("scanButton"))->toolTip(),
              QStringLiteral("Scan with Noname PNM file reader @ 600DPI (hotkey = F5)"));
    app.window.menus().chooseScannerAction->trigger();
    EXPECT_EQ(scanner.dialogs, 1);
    // With ScanDPI set to 75, the same F5 opens the scan dialog instead.
    app.window.workspace().settings.ScanDPI = 75;
    QTest::keyRelease(&app.window, Qt::Key_F5);
    EXPECT_EQ(scanner.dialogs, 2);
    // Held down, a key repeats its release; only the real release counts.
    QTest::keyRelease(&app.window, Qt::Key_F5, Qt::NoModifier);
    // The last argument marks this release as an autorepeat. Only the plain release before it
    // raises the dialog count, from 2 to 3.
    QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&app.window, &repeated);
    EXPECT_EQ(scanner.dialogs, 3);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(MainWindow, WithDetectionOffThePageComesWithoutSplitsUntilReenabled) {
    WriteSettings(home, QStringLiteral("AutoSplit=0\r\n"));
    MessageBoxAnswerer boxes;
    Started app({});
    // Detection is off in the settings, so its bar shows from the start.
    EXPECT_TRUE(Shown(app.window, "detectionOffBar"));
    auto* enable = app.window.findChild<QPushButton*>(QStringLiteral("enableDetectionButton"));
    EXPECT_EQ(enable->text(), QStringLiteral("Click here to enable"));

    // Without a page, Yes only switches detection on.
    boxes.answers = {QMessageBox::Yes};
    QTest::mouseClick(enable, Qt::LeftButton);
    EXPECT_TRUE(app.window.workspace().settings.AutoSplit);
    EXPECT_FALSE(Shown(app.window, "detectionOffBar"));
    // Detection is switched off again by hand, and validateControls brings the bar back.
    app.window.workspace().settings.AutoSplit = false;
    app.window.validateControls();

    app.window.openImageFile(tilvane::testing::SamplePage(1));
    const core::PageDocument& doc = app.window.workspace().doc;
    EXPECT_TRUE(doc.Splits.empty());
    EXPECT_TRUE(Shown(app.window, "noStampsPanel"));
    // No keeps detection off and the page without frames.
    boxes.answers = {QMessageBox::No};
    QTest::mouseClick(enable, Qt::LeftButton);
    EXPECT_TRUE(doc.Splits.empty());
    EXPECT_FALSE(app.window.workspace().settings.AutoSplit);
    boxes.answers = {QMessageBox::Yes};
    // Yes switches detection on and detects the open page: 12 frames, none selected, no wait
    // cursor left behind.
    QTest::mouseClick(enable, Qt::LeftButton);
    EXPECT_EQ(doc.Splits.size(), 12u);
    EXPECT_EQ(doc.selected, -1);
    EXPECT_FALSE(Shown(app.window, "noStampsPanel"));
    EXPECT_FALSE(Shown(app.window, "detectionOffBar"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Three clicks, so three questions: the one without a page, the No and the Yes.
    EXPECT_EQ(boxes.texts.count(QStringLiteral("Your current stamps will be replaced. Proceed?")),
              3);
    // Detection of the same page again gives the same rectangles in the same order.
    const std::vector<core::StampFrame> first = doc.Splits;
    app.window.redetect();
    ASSERT_EQ(doc.Splits.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(doc.Splits[i].centerpt.X, first[i].centerpt.X);
    for (core::StampFrame& f : app.window.workspace().doc.Splits)
        f.changed = false;
}

TEST_F(MainWindow, AHandOverWaitsForAnOpenBoxAndIsDroppedWhileClosing) {
    Started app({tilvane::testing::SamplePage(2)});
    const QString first = app.window.workspace().doc.PageName;
    const QString second = tilvane::testing::SamplePage(1);
    // Answers the boxes itself: at the first sight of a box a page is handed over, then the
    // box gets its answer. A box nested by the hand-over would show up in `texts`.
    QStringList texts;
    // The answers still to give, taken from the front as each new box is met.
    std::deque<QMessageBox::StandardButton> answers;
    bool handedOver = false;
    // The box last answered. The callback may run more than once for the same box, so each box's
    // text is recorded and its answer taken only once.
    QPointer<QMessageBox> answering;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    tilvane::testing::ModalAnswerer<QMessageBox> boxes([&](QMessageBox& box) {
        // The first box seen triggers the hand-over while that box is still open. The box gets its
        // answer on the next call.
        if (!handedOver) {
            handedOver = true;
            app.window.openForwardedFile(second);
            return;
        }
        if (answering != &box) {
            answering = &box;
            texts << box.text();
            EXPECT_FALSE(answers.empty()) << "no answer for " << box.text().toStdString();
            answer = answers.empty() ? QMessageBox::NoButton : answers.front();
            if (!answers.empty())
                answers.pop_front();
        }
        // Clicks the chosen answer if the box has that button; otherwise the box is left as it is.
        if (QAbstractButton* button = box.button(answer))
            button->click();
    });

    // While the close question is open the window is closing: the hand-over is dropped.
    answers = {QMessageBox::No};
    // The close question is open when the page is handed over. After No, the page stays the same
    // and no second box appears.
    EXPECT_FALSE(app.window.close());
    // Gives a delayed opening time to happen, if it were going to.
    QTest::qWait(500);
    EXPECT_EQ(app.window.workspace().doc.PageName, first);
    EXPECT_EQ(texts,
              QStringList({QStringLiteral("There are unsaved stamps, are you sure to proceed?")}));

    // During another box it waits until the box is gone, then asks its own question.
    texts.clear();
    handedOver = false;
    // The information box is answered Ok. The handed-over page then asks about unsaved stamps, and
    // Yes lets it open.
    answers = {QMessageBox::Ok, QMessageBox::Yes};
    app.window.host().inform(QStringLiteral("Something to read"));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return app.window.workspace().doc.PageName == second; }, 10000));
    EXPECT_EQ(texts,
              QStringList({QStringLiteral("Something to read"),
                           QStringLiteral("There are unsaved stamps, are you sure to proceed?")}));
    for (core::StampFrame& f : app.window.workspace().doc.Splits)
        f.changed = false;
}

// A folder named on the command line is a stack of its pages; one without any says so.
TEST_F(MainWindow, AFolderWithoutPagesOnTheCommandLineSaysSo) {
    QTemporaryDir folder;
    MessageBoxAnswerer boxes;
    // An empty temporary folder, passed as the only argument.
    Started app({folder.path()});
    EXPECT_EQ(boxes.texts,
              QStringList({QStringLiteral("No page files found in ") + folder.path()}));
    EXPECT_EQ(app.window.workspace().doc.PageWidth, 0);
}

TEST_F(MainWindow, TheDebugStartShowsTheMapViewer) {
    MessageBoxAnswerer boxes;
    Started app({QStringLiteral("debug")});
    ASSERT_TRUE(Shown(app.window, "debugMapCombo"));
    auto* list = app.window.findChild<QComboBox*>(QStringLiteral("debugMapCombo"));
    // The debug map list has 18 entries, from the brightness map to the density used.
    ASSERT_EQ(list->count(), 18);
    EXPECT_EQ(list->itemText(0), QStringLiteral("map: brightness"));
    EXPECT_EQ(list->itemText(17), QStringLiteral("density used"));
    // The debug background entry is shown as well.
    EXPECT_TRUE(app.window.menus().debugBackgroundAction->isVisible());
    app.window.openImageFile(tilvane::testing::SamplePage(2));
    const int before = static_cast<int>(app.window.workspace().doc.Splits.size());
    QTest::mouseClick(app.window.findChild<QPushButton*>(QStringLiteral("clusterButton")),
                      Qt::LeftButton);
    // The log shows the number of clusters; each became a split.
    EXPECT_TRUE(app.window.activityLog()->isVisible());
    // The last log line holds, after its "] ", the number of clusters found. The frame count must
    // rise by exactly that.
    const QString last = app.window.activityLog()->toPlainText().split(QLatin1Char('\n')).last();
    bool isNumber = false;
    const int clusters = last.section(QStringLiteral("] "), 1).toInt(&isNumber);
    ASSERT_TRUE(isNumber) << last.toStdString();
    EXPECT_EQ(static_cast<int>(app.window.workspace().doc.Splits.size()), before + clusters);
    for (core::StampFrame& f : app.window.workspace().doc.Splits)
        f.changed = false;
}

TEST_F(MainWindow, ThePageCountSaturates) {
    // The count is stored at its largest value before the start.
    WriteSettings(home, QStringLiteral("ProcessCount=2147483647\r\n"));
    MessageBoxAnswerer boxes;
    Started app({tilvane::testing::SamplePage(2)});
    // Opening the page does not take the count past INT_MAX.
    EXPECT_EQ(app.window.workspace().settings.ProcessCount, INT_MAX);
    for (core::StampFrame& f : app.window.workspace().doc.Splits)
        f.changed = false;
}

TEST_F(MainWindow, TheBaseNameBoxAndTheRenameButtonRenameAndUndoBringsTheNamesBack) {
    MessageBoxAnswerer boxes;
    Started app({tilvane::testing::SamplePage(2)});
    core::PageDocument& doc = app.window.workspace().doc;
    ASSERT_GE(doc.Splits.size(), 2u);
    const QString firstName = doc.Splits[0].filename;
    auto* box = app.window.findChild<QLineEdit*>(QStringLiteral("baseNameEdit"));
    // The box must keep the focus for the typing below. So the test waits for the progress window
    // to hide and for the main window to become active.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.progressWindow.isHidden(); }, 5000));
    app.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app.window));
    box->setFocus();
    ASSERT_TRUE(box->hasFocus());
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("album"));
    // Typed text stays while the box has the focus, whatever refreshes the controls.
    app.window.validateControls();
    EXPECT_EQ(box->text(), QStringLiteral("album"));
    boxes.answers = {QMessageBox::No};
    // Return asks whether to rename all stamps; No leaves every name as it was.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(doc.Splits[0].filename, firstName);
    // Answered once, leaving the box does not ask again; the button does.
    app.window.pageView()->setFocus();
    EXPECT_EQ(boxes.texts.count(QStringLiteral("Do you want to rename all stamps to \"album_X\"?")),
              1);
    boxes.answers = {QMessageBox::Yes};
    auto* rename = app.window.findChild<QPushButton*>(QStringLiteral("renameButton"));
    // The button always asks. With Yes, the stamps are numbered from 1 after the base name:
    // album_1.jpg, album_2.jpg.
    QTest::mouseClick(rename, Qt::LeftButton);
    EXPECT_EQ(boxes.texts.count(QStringLiteral("Do you want to rename all stamps to \"album_X\"?")),
              2);
    EXPECT_EQ(doc.Splits[0].filename, QStringLiteral("album_1.jpg"));
    EXPECT_EQ(doc.Splits[1].filename, QStringLiteral("album_2.jpg"));
    // One Ctrl+Z undoes the whole renaming.
    QTest::keyRelease(&app.window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc.Splits[0].filename, firstName);
    for (core::StampFrame& f : doc.Splits)
        f.changed = false;
}

TEST_F(MainWindow, EnhancedDetectionIsSwitchedInTheOptionsMenuAndFindsTheStampsAgain) {
    MessageBoxAnswerer boxes;
    Started app({});
    // Stamps with gaps of 0 to 2 pixels: the standard detector joins some of them.
    pagegen::ScenarioPage page = pagegen::GenerateScenarioPage(pagegen::Scenario::Touching, 150, 3);
    const int truth = static_cast<int>(page.items.size());
    app.window.acceptScannedPage(std::move(page.bitmap), 150);
    core::Workspace& ws = app.window.workspace();
    const int standard = static_cast<int>(ws.doc.Splits.size());
    // The standard detector must find fewer frames than there are stamps, or finding them all
    // again would prove nothing.
    ASSERT_LT(standard, truth);
    QAction* entry = app.window.menus().enhancedDetectionAction;
    EXPECT_FALSE(entry->isChecked());

    // The stamps are not saved: declining the question changes nothing.
    boxes.answers = {QMessageBox::No};
    entry->trigger();
    EXPECT_FALSE(ws.settings.EnhancedDetection);
    EXPECT_FALSE(entry->isChecked());
    EXPECT_EQ(static_cast<int>(ws.doc.Splits.size()), standard);

    boxes.answers = {QMessageBox::Yes};
    entry->trigger();
    EXPECT_TRUE(ws.settings.EnhancedDetection);
    EXPECT_TRUE(entry->isChecked());
    EXPECT_EQ(static_cast<int>(ws.doc.Splits.size()), truth);
    // After the new detection nothing is left to undo.
    EXPECT_EQ(app.window.undoStack().count(), 0);
    // Reading the settings file shows the switch was saved at once, not only at closing.
    core::Settings stored;
    core::LoadSettings(stored, ws.dataFolder);
    EXPECT_TRUE(stored.EnhancedDetection);

    for (core::StampFrame& f : ws.doc.Splits)
        f.changed = false;
}

// The window manager maximises the window only after its first showing: until the user moves
// the splitter, the page panel keeps the width the page's shape asks for at each window size.
TEST_F(MainWindow, ThePagePanelFollowsTheWindowSizeUntilTheSplitterIsMoved) {
    MessageBoxAnswerer boxes;
    Started app({tilvane::testing::SamplePage(1)});
    auto* splitter = app.window.findChild<QSplitter*>(QStringLiteral("splitter"));
    ASSERT_TRUE(splitter);
    const core::PageDocument& doc = app.window.workspace().doc;
    for (const QSize size : {QSize(1000, 700), QSize(1500, 1000)}) {
        // A normal state first, so a maximised window takes the requested size.
        app.window.showNormal();
        app.window.resize(size);
        QCoreApplication::processEvents();
        // Never so narrow that the bar below the page cuts its texts.
        const int expected = std::max(
            ui::AutoSplitterWidth(
                app.window.findChild<QWidget*>(QStringLiteral("pageArea"))->height(), doc.PageWidth,
                doc.PageHeight, app.window.centralWidget()->width()),
            app.window.findChild<QWidget*>(QStringLiteral("pagePanel"))->minimumSizeHint().width());
        EXPECT_EQ(splitter->sizes().front(), expected) << size.width() << " x " << size.height();
    }

    // A drag of the splitter's handle: from then on the width is the user's.
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(-60, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(-60, 0));
    const int chosen = splitter->sizes().front();
    // A later resize must leave the chosen width alone.
    app.window.resize(1200, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(splitter->sizes().front(), chosen);
}

TEST_F(MainWindow, TheBottomBarsShowTheirTextsWholeOnA1280x720ScreenAtEveryScale) {
    // The window maximised on a 1280 x 720 screen (less a panel), in the logical pixels of
    // 100 %, 125 % and 150 % scale.
    MessageBoxAnswerer boxes;
    Started app({tilvane::testing::SamplePage(1)});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
    ASSERT_FALSE(app.window.workspace().doc.Splits.empty());
    auto* bar = app.window.findChild<QWidget*>(QStringLiteral("baseNameBar"));
    ASSERT_TRUE(bar);
    const QList<QWidget*> whole = {
        app.window.findChild<QLabel*>(QStringLiteral("pageTitleLabel")),
        app.window.findChild<QLabel*>(QStringLiteral("baseNameLabel")),
        app.window.findChild<QPushButton*>(QStringLiteral("renameButton")),
        app.window.findChild<QLabel*>(QStringLiteral("pageSizeLabel")),
        app.window.findChild<QLabel*>(QStringLiteral("stampsTitleLabel")),
        app.window.findChild<QLabel*>(QStringLiteral("outputFolderLabel")),
        app.window.findChild<QPushButton*>(QStringLiteral("browseButton")),
    };
    // 1280 x 690 is the window at 100 %. At 125 % it is 1280 / 1.25 = 1024 by 690 / 1.25 = 552,
    // and at 150 % it is 853 by 460.
    for (const QSize size : {QSize(1280, 690), QSize(1024, 552), QSize(853, 460)}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        app.window.showNormal();
        app.window.resize(size);
        QCoreApplication::processEvents();
        // The window must take the full size asked for, or the checks would be made at another
        // size.
        EXPECT_EQ(app.window.size(), size);
        // The bar's rectangle in window coordinates must lie wholly inside the window.
        const QRect onWindow(bar->mapTo(&app.window, QPoint(0, 0)), bar->size());
        EXPECT_TRUE(app.window.rect().contains(onWindow));
        for (QWidget* w : whole) {
            ASSERT_TRUE(w);
            SCOPED_TRACE(w->objectName().toStdString());
            EXPECT_TRUE(w->isVisible());
            // A width of at least the size hint means the text is not cut. The rectangle in its
            // parent must also lie wholly inside that parent.
            EXPECT_GE(w->width(), w->sizeHint().width());
            const QRect r(w->mapTo(w->parentWidget(), QPoint(0, 0)), w->size());
            EXPECT_TRUE(w->parentWidget()->rect().contains(r));
        }
    }
}
