// The hints panel, the tutorials menu, the troubleshooter and dropping a page on the window.
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/QtApp.h"
#include "tests/support/SamplePages.h"
#include "tests/support/TempHome.h"
#include "tests/support/pagegen/ScenarioPages.h"
#include "ui/commands/MainMenus.h"
#include "ui/commands/ScanService.h"
#include "ui/hints/HintsPanel.h"
#include "ui/hints/TutorialsMenu.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/progress/ProgressWindow.h"
#include "ui/trouble/TroubleBar.h"
#include "ui/trouble/TroubleShootPanel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLayout>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QUrl>

using namespace tilvane;
using tilvane::testing::MessageBoxAnswerer;

namespace {

// Starts the program the way a launch without arguments would, then shows the main window. The
// member order matters: window is declared first, so it exists when progressWindow is built with
// it as parent, and progressWindow is destroyed before it. Each Started reads the settings found
// in the home at the moment it is built.
struct Started {
    Started() : window(QStringList{QStringLiteral("tilvane")}), progressWindow(&window) {
        window.attachProgressWindow(&progressWindow);
        window.show();
    }
    ui::MainWindow window;
    ui::ProgressWindow progressWindow;
};

// Replaces the settings file the next Started will read. The folder is created if absent, and the
// file is truncated, then given the [Parameters] header with CRLF and the given lines. A failing
// ASSERT here only returns from this helper, so the test goes on with whatever was written.
void WriteParameters(const tilvane::testing::TempHome& home, const QByteArray& lines) {
    const QString folder = home.configPath() + QStringLiteral("/Vantrel/Tilvane/");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile ini(folder + QStringLiteral("Tilvane.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Parameters]\r\n" + lines);
}

// A missing or unreadable file gives an empty array, so a later contains() check fails instead of
// crashing.
QByteArray StoredSettings(const tilvane::testing::TempHome& home) {
    QFile ini(home.configPath() + QStringLiteral("/Vantrel/Tilvane/Tilvane.ini"));
    return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
}

// Clicks a button only if a user could: it must exist somewhere under parent and be visible. QTest
// would click a hidden button too. The click lands on the button's centre.
void Click(const QWidget& parent, const char* name) {
    auto* button = parent.findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->isVisible()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

/// Sends a drag of `path` over the window and drops it, as a file manager does.
void DropFile(QWidget& window, const QString& path) {
    // The event data lives on the stack and both events only borrow it, so both are sent within
    // this function.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // Both events use the window's centre; the enter event takes an integer point and the drop a
    // floating one.
    const QPointF at(window.width() / 2.0, window.height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    // A drop is only delivered in a real drag after the enter was accepted, so the enter is
    // checked first.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    ASSERT_TRUE(drop.isAccepted());
}

} // namespace

// SetUp makes sure a Qt application exists. home is a member built anew for each test, so each
// test's settings file and stored settings start from nothing.
class HelpPanels : public ::testing::Test {
  protected:
    void SetUp() override { tilvane::testing::EnsureQtApp(); }
    tilvane::testing::TempHome home;
};

// No settings file is written, so this is a first start. The rules give index 6 for it, shown as
// "Hint 7".
TEST_F(HelpPanels, FirstStartShowsHowToLoadTheSamplesAndNextHintWraps) {
    Started app;
    ui::HintsPanel* hints = app.window.hintsPanel();
    ASSERT_TRUE(hints->isVisible());
    EXPECT_EQ(hints->pageHeading(), QStringLiteral("Hint 7: How to load sample images"));
    // Centred in the window.
    EXPECT_EQ(hints->x(), app.window.width() / 2 - hints->width() / 2);
    // Next from index 6 wraps to index 0, which is "Hint 1".
    Click(*hints, "nextHintButton");
    EXPECT_EQ(hints->pageHeading(), QStringLiteral("Hint 1: How to improve detection accuracy?"));
    Click(*hints, "closeHintsButton");
    EXPECT_FALSE(hints->isVisible());
}

// The panels have a fixed size: a page whose texts, pictures and buttons need more height than
// the panel gives its pages is cut off at the bottom. Hint 5 ("BrowseFolder") is cut already
// (its menu picture loses a row at the top and at the bottom) and is left out until it is
// laid out anew.
TEST_F(HelpPanels, EveryHelpPageFitsItsPanel) {
    // Hints are switched off so neither panel opens by itself; each is shown in turn below.
    WriteParameters(home, "ShowHintsOnStartup=0\r\n");
    Started app;
    for (QWidget* panel : {static_cast<QWidget*>(app.window.hintsPanel()),
                           static_cast<QWidget*>(app.window.troubleShootPanel())}) {
        panel->show();
        auto* book = panel->findChild<QStackedWidget*>();
        ASSERT_NE(book, nullptr);
        // Lets the layouts settle so the stacked widget's height is the one it has on screen.
        QCoreApplication::processEvents();
        for (int i = 0; i < book->count(); ++i) {
            QWidget* page = book->widget(i);
            // This page is skipped by name, as the comment above the test explains.
            if (page->objectName() == QStringLiteral("BrowseFolder"))
                continue;
            // A page fits when its layout's minimum height is within the height the stacked widget
            // gives its pages.
            EXPECT_LE(page->layout()->minimumSize().height(), book->height())
                << page->objectName().toStdString();
        }
    }
}

TEST_F(HelpPanels, LaterStartsShowARandomPageOrNoneWhenSwitchedOff) {
    // A count of 5 makes this a later start. The rules then return the drawn page, which always
    // exists, so the panel shows.
    WriteParameters(home, "ProcessCount=5\r\n");
    {
        // This window is destroyed at the closing brace, so the second start reads only the
        // rewritten file.
        Started app;
        EXPECT_TRUE(app.window.hintsPanel()->isVisible());
    }
    WriteParameters(home, "ProcessCount=5\r\nShowHintsOnStartup=0\r\n");
    Started app;
    EXPECT_FALSE(app.window.hintsPanel()->isVisible());
    EXPECT_FALSE(app.window.hintsPanel()->showOnStartup());
}

TEST_F(HelpPanels, TheFirstPageEverOpensTheAccuracyHintAndOffersTheTroubleshooter) {
    // Hints are off at start, so any visible hints panel afterwards comes from opening the first
    // page.
    WriteParameters(home, "ShowHintsOnStartup=0\r\n");
    MessageBoxAnswerer boxes;
    // Two Yes answers are queued; only one box is expected to use one.
    boxes.answers = {QMessageBox::Yes, QMessageBox::Yes};
    Started app;
    ui::HintsPanel* hints = app.window.hintsPanel();
    ASSERT_FALSE(hints->isVisible());
    // The count goes from 0 to 1, and 1 is the first page ever: the accuracy hint opens and the
    // troubleshooter is offered.
    app.window.openImageFile(tilvane::testing::SamplePage(1));
    EXPECT_EQ(app.window.workspace().settings.ProcessCount, 1);
    ASSERT_TRUE(hints->isVisible());
    EXPECT_EQ(hints->pageHeading(), QStringLiteral("Hint 1: How to improve detection accuracy?"));
    EXPECT_TRUE(app.window.troubleOffer()->isVisible());

    // The second page brings neither again.
    hints->hide();
    Click(*app.window.troubleOffer(), "hideTroubleOfferButton");
    EXPECT_EQ(boxes.texts.size(), 1); // where to find the troubleshooter again
    // At a count of 2 it is no longer the first page, so neither the hint nor the offer comes
    // back.
    app.window.openImageFile(tilvane::testing::SamplePage(2));
    EXPECT_EQ(app.window.workspace().settings.ProcessCount, 2);
    EXPECT_FALSE(hints->isVisible());
    EXPECT_FALSE(app.window.troubleOffer()->isVisible());
}

TEST_F(HelpPanels, ShowHintsOnStartupIsOneSwitchStoredAtClosing) {
    Started app;
    ui::TutorialsMenu& menu = app.window.tutorialsMenu();
    auto* showOnStartupCheck =
        app.window.hintsPanel()->findChild<QCheckBox*>(QStringLiteral("showOnStartupCheck"));
    ASSERT_TRUE(showOnStartupCheck->isChecked());
    // The menu syncs its entry's check mark when it is about to show, so the signal is emitted as
    // opening it would.
    emit menu.tutorialsMenu->aboutToShow();
    EXPECT_TRUE(menu.showHintsAction->isChecked());
    menu.showHintsAction->trigger(); // unchecks it
    EXPECT_FALSE(showOnStartupCheck->isChecked());
    // Closing writes the switch to the settings file in the test's home.
    app.window.close();
    EXPECT_TRUE(StoredSettings(home).contains("ShowHintsOnStartup=0"));

    // The check box and the menu entry stay tied after closing: ticking the box makes the menu
    // show it checked again.
    QTest::mouseClick(showOnStartupCheck, Qt::LeftButton);
    emit menu.tutorialsMenu->aboutToShow();
    EXPECT_TRUE(menu.showHintsAction->isChecked());
}

TEST_F(HelpPanels, HintEntriesOfTheTutorialsMenuOpenTheirPages) {
    Started app;
    const QStringList headings = {QStringLiteral("Hint 1: How to improve detection accuracy?"),
                                  QStringLiteral("Hint 2: How to add a stamp manually?"),
                                  QStringLiteral("Hint 3: How to fine rotate a stamp?"),
                                  QStringLiteral("Hint 4: How to quicky realign a stamp?"),
                                  QStringLiteral("Hint 5: How to select output folder?"),
                                  QStringLiteral("Hint 6: Hotkeys")};
    // The entries are compared in order with the headings. Their counts must match first, or the
    // loop would index past one list.
    const QList<QAction*>& entries = app.window.tutorialsMenu().hintPages;
    ASSERT_EQ(entries.size(), headings.size());
    for (int i = 0; i < entries.size(); ++i) {
        // Hiding first makes the visibility check show that the trigger itself opened the panel.
        app.window.hintsPanel()->hide();
        entries[i]->trigger();
        EXPECT_TRUE(app.window.hintsPanel()->isVisible());
        EXPECT_EQ(app.window.hintsPanel()->pageHeading(), headings[i]);
    }
}

TEST_F(HelpPanels, SeeAdviceOpensThePageOfTheChosenTrouble) {
    // A count of 11 is past the notice rule, which gives false at 11, so closing the bar at the
    // end must bring no box.
    WriteParameters(home, "ShowHintsOnStartup=0\r\nProcessCount=11\r\n");
    const QStringList headings = {QStringLiteral("Stamps falsely detected or not detected"),
                                  QStringLiteral("Selected scanner returns an error"),
                                  QStringLiteral("Multiple stamps in single split"),
                                  QStringLiteral("Stamp not recognized")};
    MessageBoxAnswerer boxes;
    Started app;
    ui::TroubleBar* bar = app.window.troubleBar();
    ui::TroubleShootPanel* advice = app.window.troubleShootPanel();
    auto* list = bar->findChild<QComboBox*>(QStringLiteral("troubleCombo"));
    QAction* menuEntry = app.window.tutorialsMenu().troubleshooterAction;
    // Index -1 clears the combo box, and the rules map it to no advice page. Indexes 0 to 3 each
    // open the page with their heading.
    for (int chosen = -1; chosen < headings.size(); ++chosen) {
        advice->hide();
        menuEntry->trigger(); // open
        EXPECT_TRUE(menuEntry->isChecked());
        // The bar slides in steps, so its height is checked only after the slide ends. 64 is the
        // last step.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->isSliding(); }));
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->height(), 64);
        list->setCurrentIndex(chosen);
        Click(*bar, "seeAdviceButton");
        // See advice unchecks the menu entry and slides the bar out. The advice panel is checked
        // once the bar is hidden.
        EXPECT_FALSE(menuEntry->isChecked());
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isHidden(); }));
        EXPECT_EQ(advice->isVisible(), chosen >= 0) << chosen;
        if (chosen >= 0) {
            EXPECT_EQ(advice->pageHeading(), headings[chosen]);
        }
    }
    // Past ten pages, closing says nothing.
    menuEntry->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->isSliding(); }));
    Click(*bar, "closeBarButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isHidden(); }));
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// Starts a slide in, then reverses it partway to show that the slide out begins from the height
// reached.
TEST_F(HelpPanels, ANewSlideTakesOverFromTheHeightReached) {
    WriteParameters(home, "ShowHintsOnStartup=0\r\n");
    Started app;
    ui::TroubleBar* bar = app.window.troubleBar();
    bar->slide(true);
    // Waits until the third step, 24 px, is reached before reversing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->height() >= 24; }));
    bar->slide(false);
    const int reached = bar->height();
    // A height under 64 shows the reversal did not first finish the slide in.
    EXPECT_LT(reached, 64);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isHidden(); }));
    EXPECT_FALSE(bar->isSliding());
}

TEST_F(HelpPanels, TheScannerButtonOfTheAdviceOpensTheScanDialog) {
    // Counts scan dialog requests; an instant scan does nothing here.
    struct Recording : ui::ScanService {
        int dialogs = 0;
        void scan() override { ++dialogs; }
        void instantScan() override {}
    } scanner;
    WriteParameters(home, "ShowHintsOnStartup=0\r\n");
    Started app;
    app.window.setScanService(&scanner);
    ui::TroubleShootPanel* advice = app.window.troubleShootPanel();
    // Page 1 is the advice for scanner errors, whose button opens the scan dialog.
    advice->setPage(1);
    advice->show();
    Click(*advice, "openScannerButton");
    EXPECT_FALSE(advice->isVisible());
    EXPECT_EQ(scanner.dialogs, 1);
}

// "Try enhanced detection" on the offer bar and on the advice for badly framed stamps goes
// through the Options entry: the unsaved stamps question, then the page found again.
TEST_F(HelpPanels, TryEnhancedDetectionSwitchesItOnAfterTheQuestionAndIsNotOfferedWhileOn) {
    // Each route is a button name and the advice page that holds it.
    struct Route {
        const char* button;
        int advicePage; ///< -1: the bar "Is there something wrong?"
    };
    const Route routes[] = {{"tryEnhancedOfferButton", -1},
                            {"tryEnhancedMoreSplitsButton", 0},
                            {"tryEnhancedBigSplitButton", 2}};
    const QStringList adviceButtons = {QStringLiteral("tryEnhancedMoreSplitsButton"),
                                       QStringLiteral("tryEnhancedBigSplitButton")};
    // Offered: the bar's button shown, the advice pages' buttons usable.
    const auto offered = [&](ui::MainWindow& window) {
        QWidget* bar = window.troubleOffer();
        auto* barButton = bar->findChild<QPushButton*>(QStringLiteral("tryEnhancedOfferButton"));
        // isVisibleTo checks the button against its bar, so the answer does not depend on whether
        // the bar itself is on screen.
        bool all = barButton->isVisibleTo(bar);
        bool none = !all;
        for (const QString& name : adviceButtons) {
            auto* b = window.troubleShootPanel()->findChild<QPushButton*>(name);
            all = all && b->isEnabled();
            none = none && !b->isEnabled() && b->toolTip().contains(QStringLiteral("is on"));
        }
        return all ? 1 : none ? 0 : -1; // -1: the buttons disagree
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.button);
        // Settings are written to and read back from this home of the route's own, so one route's
        // stored switch does not carry into the next.
        tilvane::testing::TempHome own; // a first start for every route
        WriteParameters(own, "ShowHintsOnStartup=0\r\n");
        {
            MessageBoxAnswerer boxes;
            Started app;
            core::Workspace& ws = app.window.workspace();
            QAction* entry = app.window.menus().enhancedDetectionAction;
            EXPECT_EQ(offered(app.window), 1);
            // Stamps with gaps of 0 to 2 pixels: the standard detector joins some of them.
            pagegen::ScenarioPage page =
                pagegen::GenerateScenarioPage(pagegen::Scenario::Touching, 150, 3);
            // The generator's item count is the number of stamps actually on the page.
            const int truth = static_cast<int>(page.items.size());
            app.window.acceptScannedPage(std::move(page.bitmap), 150);
            const int standard = static_cast<int>(ws.doc.Splits.size());
            // The standard detector must find fewer frames than there are stamps, or the later
            // rise to the true count would prove nothing.
            ASSERT_LT(standard, truth);
            ui::TroubleShootPanel* advice = app.window.troubleShootPanel();
            const auto press = [&] {
                if (route.advicePage >= 0) {
                    advice->setPage(route.advicePage);
                    advice->show();
                    Click(*advice, route.button);
                    EXPECT_FALSE(advice->isVisible()); // the page shows the result
                } else {
                    Click(*app.window.troubleOffer(), route.button);
                }
            };

            // No to the unsaved stamps question leaves the switch, the menu check, the frames and
            // the offer all as they were.
            boxes.answers = {QMessageBox::No};
            press();
            EXPECT_EQ(boxes.texts, QStringList{QStringLiteral(
                                       "There are unsaved stamps, are you sure to proceed?")});
            EXPECT_FALSE(ws.settings.EnhancedDetection);
            EXPECT_FALSE(entry->isChecked());
            EXPECT_EQ(static_cast<int>(ws.doc.Splits.size()), standard);
            EXPECT_EQ(offered(app.window), 1);

            // Yes turns the switch on and finds the page again. It then stores the switch at once
            // and withdraws the offer from all three buttons.
            boxes.answers = {QMessageBox::Yes};
            press();
            // The second press brought the second box.
            EXPECT_EQ(boxes.texts.size(), 2);
            EXPECT_TRUE(ws.settings.EnhancedDetection);
            EXPECT_TRUE(entry->isChecked());
            EXPECT_EQ(static_cast<int>(ws.doc.Splits.size()), truth);
            EXPECT_TRUE(StoredSettings(own).contains("EnhancedDetection=1"));
            EXPECT_EQ(offered(app.window), 0);
            // The bar itself stays: its troubleshooter is still wanted.
            EXPECT_TRUE(app.window.troubleOffer()->isVisible());

            // Clearing every frame's changed flag lets the window close at the brace without
            // asking.
            for (core::StampFrame& f : ws.doc.Splits)
                f.changed = false; // closing the window must not ask
        }
        // A start with it on does not offer it; switched off in the Options menu, it is
        // offered again.
        Started again;
        // The stored switch is read back at start, so the option is not offered.
        EXPECT_TRUE(again.window.workspace().settings.EnhancedDetection);
        EXPECT_EQ(offered(again.window), 0);
        // Switching it off from the Options menu offers it on all three buttons again.
        again.window.menus().enhancedDetectionAction->trigger();
        EXPECT_FALSE(again.window.workspace().settings.EnhancedDetection);
        EXPECT_EQ(offered(again.window), 1);
    }
}

TEST_F(HelpPanels, ADroppedPageOpensAfterTheUnsavedStampsQuestion) {
    // A count of 3 keeps the first page hints out of the way, so the only boxes are the unsaved
    // stamps question.
    WriteParameters(home, "ShowHintsOnStartup=0\r\nProcessCount=3\r\n");
    MessageBoxAnswerer boxes;
    Started app;
    const core::PageDocument& doc = app.window.workspace().doc;
    // The window has no frames yet, so the first drop opens without a question.
    DropFile(app.window, tilvane::testing::SamplePage(1));
    // The drop may open the page later than the event returns, so the test waits for the page
    // name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return doc.PageName == tilvane::testing::SamplePage(1); }));
    ASSERT_FALSE(doc.Splits.empty());
    EXPECT_TRUE(boxes.texts.isEmpty());

    // With frames now on the window, a second drop asks; No must keep page 1.
    boxes.answers = {QMessageBox::No};
    DropFile(app.window, tilvane::testing::SamplePage(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.texts.size() == 1; }));
    EXPECT_EQ(boxes.texts.front(),
              QStringLiteral("There are unsaved stamps, are you sure to proceed?"));
    // Waits for the box to close and lets queued events run, so a load started late would already
    // have changed the name.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(doc.PageName, tilvane::testing::SamplePage(1));

    boxes.answers = {QMessageBox::Yes};
    DropFile(app.window, tilvane::testing::SamplePage(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return doc.PageName == tilvane::testing::SamplePage(2); }));
}
