// The main window's help: the hints panel, the tutorials menu and the troubleshooter.
#include "MainWindow.h"

#include "core/ProductSite.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/hints/HelpRules.h"
#include "ui/hints/HintsPanel.h"
#include "ui/hints/TutorialsMenu.h"
#include "ui/trouble/TroubleBar.h"
#include "ui/trouble/TroubleShootPanel.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QRandomGenerator>
#include <QUrl>

namespace tilvane::ui {

// Creates the hints and troubleshooting panels and connects the tutorials menu, the trouble bar
// and the troubleshooting panel to the window. tutorials_ and troubleBar_ are dereferenced here,
// so the toolbar and the layout must already be built.
void MainWindow::buildHelp() {
    hintsPanel_ = new HintsPanel(this);
    troubleShootPanel_ = new TroubleShootPanel(this);
    TutorialsMenu& t = *tutorials_;

    // The check box, the menu item and the setting are one switch.
    connect(hintsPanel_, &HintsPanel::showOnStartupChanged, this,
            [this](bool on) { ws_.settings.ShowHintsOnStartup = on; });
    // Just before the menu opens, its check mark is copied from the panel's startup flag, so a
    // change made with the panel's own check box shows in the menu.
    connect(t.tutorialsMenu, &QMenu::aboutToShow, this,
            [this] { tutorials_->showHintsAction->setChecked(hintsPanel_->showOnStartup()); });
    connect(t.showHintsAction, &QAction::triggered, this, &MainWindow::onShowHintsTriggered);
    connect(t.onlineTutorialAction, &QAction::triggered, this,
            [] { QDesktopServices::openUrl(QUrl(core::TutorialsUrl())); });
    connect(t.sample1Action, &QAction::triggered, this, [this] { loadSample(1); });
    connect(t.sample2Action, &QAction::triggered, this, [this] { loadSample(2); });
    // The action's checked state opens or closes the bar, so ticking the menu item again closes
    // it.
    connect(t.troubleshooterAction, &QAction::triggered, this,
            [this](bool checked) { slideTroubleBar(checked); });
    // Each hint page action captures its own index, so the action at position 2 opens hint page 2.
    for (int i = 0; i < t.hintPages.size(); ++i)
        connect(t.hintPages[i], &QAction::triggered, this, [this, i] { showHint(i); });

    connect(troubleBar_, &TroubleBar::adviceRequested, this, &MainWindow::onSeeAdviceClicked);
    // Closing goes through slideTroubleBar, which also clears the menu's check mark, and may then
    // tell the user where to reopen the troubleshooter.
    connect(troubleBar_, &TroubleBar::closeRequested, this, [this] {
        slideTroubleBar(false);
        tellWhereTroubleshooterIs();
    });
    // The page panel changed its height: the page is scaled to the new size once.
    connect(troubleBar_, &TroubleBar::slideFinished, this, [this] { drawGui(); });
    connect(troubleShootPanel_, &TroubleShootPanel::scannerSelectionRequested, this,
            &MainWindow::onChooseScannerTriggered);
    connect(troubleShootPanel_, &TroubleShootPanel::enhancedDetectionRequested, this,
            &MainWindow::tryEnhancedDetection);
}

void MainWindow::showHint(int page) {
    hintsPanel_->setPage(page);
    showPanel(hintsPanel_, true);
}

// StartupHintPage picks the page from the startup flag, the process count and a random index in
// [0, kHintPageCount). A negative result means no hint is shown.
void MainWindow::showHintsAtFirstShowing() {
    const int page =
        StartupHintPage(hintsPanel_->showOnStartup(), ws_.settings.ProcessCount,
                        static_cast<int>(QRandomGenerator::global()->bounded(kHintPageCount)));
    if (page >= 0)
        showHint(page);
}

// Only when IsFirstPageEver holds for the process count are the scan-improvement hint and the
// trouble offer bar shown; otherwise nothing happens.
void MainWindow::showHintsAfterFirstPage() {
    if (!IsFirstPageEver(ws_.settings.ProcessCount))
        return;
    showHint(static_cast<int>(HintPage::hpImproveScan));
    troubleOffer_->show();
}

// Every opening and closing of the bar passes through here, which keeps the menu's check mark in
// step with the bar.
void MainWindow::slideTroubleBar(bool open) {
    tutorials_->troubleshooterAction->setChecked(open);
    troubleBar_->slide(open);
}

// The bar is closed first. TroubleAdvicePage maps the chosen trouble to a page below the panel's
// page count, and a negative result leaves the panel hidden.
void MainWindow::onSeeAdviceClicked(int trouble) {
    slideTroubleBar(false);
    const int page = TroubleAdvicePage(trouble, troubleShootPanel_->pageCount());
    if (page < 0)
        return;
    troubleShootPanel_->setPage(page);
    showPanel(troubleShootPanel_, true);
}

// Whether the reminder box appears depends only on the process count, through
// TellsWhereTroubleshooterIs.
void MainWindow::tellWhereTroubleshooterIs() {
    if (TellsWhereTroubleshooterIs(ws_.settings.ProcessCount))
        host_->inform(QStringLiteral("You can reopen the troubleshooter under the \"Tutorials\" "
                                     "menu (see button in upper right corner)."));
}

// Only the panel's flag is set here; the panel's showOnStartupChanged signal then writes the
// setting, through the connection made in buildHelp.
void MainWindow::onShowHintsTriggered(bool checked) {
    hintsPanel_->setShowOnStartup(checked);
}

// Each of the two floating panels that exists and is visible goes through showPanel again, so it
// is placed anew. The null check covers calls made before buildHelp has created them.
void MainWindow::placeFloatingPanels() {
    for (QWidget* panel :
         {static_cast<QWidget*>(hintsPanel_), static_cast<QWidget*>(troubleShootPanel_)})
        if (panel && panel->isVisible())
            showPanel(panel, true);
}

} // namespace tilvane::ui
