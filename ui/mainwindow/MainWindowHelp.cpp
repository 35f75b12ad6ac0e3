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

void MainWindow::buildHelp() {
    pnTutorials_ = new HintsPanel(this);
    pnTroubleShoot_ = new TroubleShootPanel(this);
    TutorialsMenu& t = *tutorials_;

    // The check box, the menu item and the setting are one switch.
    connect(pnTutorials_, &HintsPanel::showOnStartupChanged, this,
            [this](bool on) { ws_.settings.ShowHintsOnStartup = on; });
    connect(t.pmTutorials, &QMenu::aboutToShow, this,
            [this] { tutorials_->mnuShowHints->setChecked(pnTutorials_->showOnStartup()); });
    connect(t.mnuShowHints, &QAction::triggered, this, &MainWindow::mnuShowHintsClick);
    connect(t.mnuOnlineTutorial, &QAction::triggered, this,
            [] { QDesktopServices::openUrl(QUrl(core::TutorialsUrl())); });
    connect(t.mnuSample1, &QAction::triggered, this, [this] { LoadSample(1); });
    connect(t.mnuSample2, &QAction::triggered, this, [this] { LoadSample(2); });
    connect(t.mnuTrouble, &QAction::triggered, this,
            [this](bool checked) { SlideTroubleBar(checked); });
    for (int i = 0; i < t.hintPages.size(); ++i)
        connect(t.hintPages[i], &QAction::triggered, this, [this, i] { ShowHint(i); });

    connect(pnTrouble_, &TroubleBar::adviceRequested, this, &MainWindow::btnSeeAdviceClick);
    connect(pnTrouble_, &TroubleBar::closeRequested, this, [this] {
        SlideTroubleBar(false);
        TellWhereTroubleshooterIs();
    });
    // The page panel changed its height: the page is scaled to the new size once.
    connect(pnTrouble_, &TroubleBar::slideFinished, this, [this] { DrawGUI(); });
    connect(pnTroubleShoot_, &TroubleShootPanel::scannerSelectionRequested, this,
            &MainWindow::mnuChooseScannerClick);
}

void MainWindow::ShowHint(int page) {
    pnTutorials_->setPage(page);
    ShowPanel(pnTutorials_, true);
}

void MainWindow::ShowHintsAtFirstShowing() {
    const int page =
        StartupHintPage(pnTutorials_->showOnStartup(), ws_.settings.ProcessCount,
                        static_cast<int>(QRandomGenerator::global()->bounded(kHintPageCount)));
    if (page >= 0)
        ShowHint(page);
}

void MainWindow::ShowHintsAfterFirstPage() {
    if (!IsFirstPageEver(ws_.settings.ProcessCount))
        return;
    ShowHint(static_cast<int>(HintPage::hpImproveScan));
    pnShowTrouble_->show();
}

void MainWindow::SlideTroubleBar(bool open) {
    tutorials_->mnuTrouble->setChecked(open);
    pnTrouble_->slide(open);
}

void MainWindow::btnSeeAdviceClick(int trouble) {
    SlideTroubleBar(false);
    const int page = TroubleAdvicePage(trouble, pnTroubleShoot_->pageCount());
    if (page < 0)
        return;
    pnTroubleShoot_->setPage(page);
    ShowPanel(pnTroubleShoot_, true);
}

void MainWindow::TellWhereTroubleshooterIs() {
    if (TellsWhereTroubleshooterIs(ws_.settings.ProcessCount))
        host_->inform(QStringLiteral("You can reopen the troubleshooter under the \"Tutorials\" "
                                     "menu (see button in upper right corner)."));
}

void MainWindow::mnuShowHintsClick(bool checked) {
    pnTutorials_->setShowOnStartup(checked);
}

void MainWindow::placeFloatingPanels() {
    for (QWidget* panel :
         {static_cast<QWidget*>(pnTutorials_), static_cast<QWidget*>(pnTroubleShoot_)})
        if (panel && panel->isVisible())
            ShowPanel(panel, true);
}

} // namespace tilvane::ui
