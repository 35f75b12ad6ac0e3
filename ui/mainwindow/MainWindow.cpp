#include "MainWindow.h"

#include "core/CommandLine.h"
#include "core/FileSystem.h"
#include "core/Folders.h"
#include "core/ProductSite.h"
#include "core/SampleFolder.h"
#include "core/SettingsStore.h"
#include "output/FindSplits.h"
#include "output/FrameChecks.h"
#include "output/Naming.h"
#include "output/ProcessPage.h"
#include "output/Splitter.h"
#include "pages/DecodePageRef.h"
#include "ui/AppCursors.h"
#include "ui/BusyCursor.h"
#include "ui/commands/ControlState.h"
#include "ui/commands/MainMenus.h"
#include "ui/dialogs/BaseNameDialog.h"
#include "ui/dialogs/FileFormatDialog.h"
#include "ui/finetune/FineTuneDialog.h"
#include "ui/hints/HintsPanel.h"
#include "ui/hints/TutorialsMenu.h"
#include "ui/mainwindow/BusyScope.h"
#include "ui/mainwindow/CrashRecovery.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/pageview/PageView.h"
#include "ui/pageview/SplitEditing.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/progress/ProgressWindow.h"
#include "ui/queue/PagePrefetcher.h"
#include "ui/queue/SheetKeeper.h"
#include "ui/trouble/TroubleShootPanel.h"
#include "ui/zoom/ZoomWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QUrl>

#include <climits>
#include <utility>

namespace tilvane::ui {

namespace {
const QString kCaption = QStringLiteral("Tilvane v1.0.0");
const QString kOpenFilter = QStringLiteral(
    "JPEG, BMP, PNG, GIF, TIF, PDF (*.jpg *.jpeg *.jpe *.bmp *.png *.gif *.tif *.tiff *.pdf)");

/// Centres `child` in `parent` as floating panels are centred.
void CentreIn(QWidget* child, const QWidget* parent) {
    child->move(parent->width() / 2 - child->width() / 2,
                parent->height() / 2 - child->height() / 2);
}

/// Closes the progress window however an operation ends.
class ProgressClose {
  public:
    explicit ProgressClose(core::EngineHost& host) : host_(host) {}
    ~ProgressClose() { host_.progressDone(); }
    ProgressClose(const ProgressClose&) = delete;
    ProgressClose& operator=(const ProgressClose&) = delete;

  private:
    core::EngineHost& host_;
};
} // namespace

MainWindow::MainWindow(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), arguments_(arguments) {
    setObjectName(QStringLiteral("mainWindow"));
    // The caption until the first showing; a second start treats such a window as not ready.
    setWindowTitle(QStringLiteral("RAD RAD"));
    // The settings come first, so that the page named on the command line is read and detected
    // with them on another core while the window is built.
    loadSettings();
    prefetcher_ = new PagePrefetcher(this);
    prepareCommandLinePage();
    buildLayout();
    undoStack_ = new QUndoStack(this);
    buildMenus();
    host_ = std::make_unique<MainWindowHost>(this, nullptr, activityLog_, debugLog_);
    host_->setPageReplacing([this] { pageView_->finishPreparation(); });
    zoomWindow_ = new ZoomWindow(this);
    fineTuneDialog_ = new FineTuneDialog(ws_.doc, *this, this);
    connect(menus_->fineTuneAction, &QAction::triggered, this, &MainWindow::openFineTune);
    connect(menus_->zoomAction, &QAction::triggered, this, &MainWindow::onZoomTriggered);
    connect(menus_->describeAction, &QAction::triggered, this, &MainWindow::describeSelectedStamp);
    connect(menus_->printAction, &QAction::triggered, this, &MainWindow::onPrintTriggered);
    // The description key works wherever the focus is in the window, like the menu's.
    addAction(menus_->describeAction);
    menus_->describeAction->setShortcutContext(Qt::WindowShortcut);
    buildHelp();
    buildQueue();
    // A page file dropped on the window opens as "Open File" opens it.
    setAcceptDrops(true);
    // Hotkeys act on key release wherever the focus is inside the window.
    qApp->installEventFilter(this);
    createWindow();
    crashRecovery_ = std::make_unique<CrashRecovery>(*this, ws_, *host_, pageView_);
    crashRecovery_->setQueueSource([this] { return recordedQueue(); });
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    crashRecovery_.reset();
    // The page goes with the workspace, before the view that may still be scaling it.
    pageView_->finishPreparation();
}

core::EngineHost& MainWindow::host() {
    return *host_;
}

void MainWindow::createSettingsDialogs() {
    if (!baseNameDialog_)
        baseNameDialog_ = new BaseNameDialog(*host_, this);
    if (!fileFormatDialog_)
        fileFormatDialog_ = new FileFormatDialog(this);
}

void MainWindow::attachProgressWindow(ProgressWindow* progressWindow) {
    host_->setProgressWindow(progressWindow);
}

void MainWindow::loadSettings() {
    core::Settings& s = ws_.settings;
    ws_.doc.PageDPI = 96;
    ws_.doc.CounterAdvanced = false;
    s.RecommendVideos = false;
    s.PresPanelShown = false;
    s.ExpertMode = false;
    ws_.doc.LayoutChanged = false;
    s.ShrinkExpandRatio = 10;
    s.AutoSplit = true;
    s.ShowNumber = false;
    s.ShowHints = true;
    s.InfoPopup = true;
    s.SaveIndividually = false;
    s.ProcessCount = 0;
    ws_.dataFolder = core::DataFolder();
    settingsResetMessage_ = core::LoadSettingsKeepingDamaged(s, ws_.dataFolder).message;
    core::LoadBaseNameSettings(ws_.baseNames, ws_.dataFolder);
    const core::CommandLine commandLine = core::ParseCommandLine(arguments_);
    s.DebugMode = commandLine.debugMode();
    s.SaveIndividually = commandLine.saveIndividually();
}

void MainWindow::createWindow() {
    const core::Settings& s = ws_.settings;
    AppCursors::load();
    // The hints panel picks a random page; QRandomGenerator::global() is seeded by the system.
    hintsPanel_->setShowOnStartup(s.ShowHintsOnStartup);

    pageSizeLabel_->setText(QStringLiteral("(open or scan image to begin)"));
    activityLog_->clear();
    ws_.doc.selected = -1;
    ws_.doc.PageWidth = 0;
    ws_.doc.PageHeight = 0;
    ws_.doc.PageName.clear();
    pageView_->cancelAction();
    pageMenuAttached_ = false;
    if (s.DebugMode) {
        debugLog_->show();
        for (QAction* a : {menus_->debugSeparator, menus_->debugCornersAction,
                           menus_->debugBackgroundAction, menus_->debugSquareMapAction})
            a->setVisible(true);
        debugMapCombo_->show();
        clusterButton_->show();
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        // Every window of the program exists before the main window is first shown.
        createSettingsDialogs();
        firstShow();
    }
}

void MainWindow::firstShow() {
    setWindowTitle(kCaption);
    setWindowState(windowState() | Qt::WindowMaximized);
    splitter_->setSizes({width() / 2, width() - width() / 2});
    splitterFollowsWindow_ = true;
    validateControls();
    emit firstShown();
    if (!settingsResetMessage_.isEmpty()) {
        log(settingsResetMessage_);
        host_->warn(std::exchange(settingsResetMessage_, QString()));
    }
    crashRecovery_->offerRestore();
    // A restored page or stack comes first; the page prepared at start may no longer fit it.
    if (!ws_.doc.PageBitmap.isEmpty() || queue_.size() > 0)
        prefetcher_->discard();
    // Sheets of a feeder left by a window that ended, and not part of a stack brought back.
    if (crashRecovery_->keepsRecord()) {
        QStringList keep;
        for (const QueuedPage& page : queue_.pages())
            if (page.scannedSheet())
                keep << page.ref.path;
        SheetKeeper::RemoveSheets(keep);
    }
    openCommandLineFile();
    showHintsAtFirstShowing();
}

void MainWindow::openCommandLineFile() {
    const core::CommandLine commandLine = core::ParseCommandLine(arguments_);
    if (commandLine.word != core::StartWord::swPath)
        return;
    // Several pages, or a folder of them, make a stack of pages.
    if (commandLine.paths.size() > 1 || QFileInfo(commandLine.path).isDir()) {
        openPages(commandLine.paths);
        return;
    }
    if (core::RegularFileExists(commandLine.path))
        openPages({commandLine.path});
    else
        host_->warn(QStringLiteral("Could not find file, sorry!"));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    closing_ = true;
    heldForwards_.clear();
    commitFileNameEdit();
    if (!core::ConfirmUnsaved(ws_.doc, *host_)) {
        closing_ = false;
        event->ignore();
        deliverHeldForwards();
        return;
    }
    if (!core::SaveSettings(ws_.settings, ws_.dataFolder))
        log(QStringLiteral("Settings could not be written to ") + ws_.dataFolder);
    if (!offerToKeepQueue())
        removeSheetFiles();
    crashRecovery_->cleanEnd();
    event->accept();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (splitterFollowsWindow_) {
        if (ws_.doc.PageWidth > 0 && ws_.doc.PageHeight > 0)
            autoSetSplitter();
        else
            splitter_->setSizes({width() / 2, width() - width() / 2});
    }
    // On resizing: the stamps panel, the page view and the placeholders follow the size.
    drawPreview();
    drawGui();
    shareBlock_->setVisible(width() >= 850 && shareBlock_->property("filled").toBool());
    placePlaceholders();
    placeFloatingPanels();
}

namespace {
/// The local files among dropped URLs, in their order.
QStringList LocalFiles(const QList<QUrl>& urls) {
    QStringList paths;
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}
} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.front().isLocalFile())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return;
    event->acceptProposedAction();
    // The drop ends first, so that the program the file came from is not held while the
    // unsaved-stamps question waits for an answer.
    const QStringList paths = LocalFiles(urls);
    QTimer::singleShot(0, this, [this, paths] {
        if (!closing_ && busy_ == 0)
            openPages(paths, true);
    });
}

void MainWindow::log(const QString& text) {
    host_->log(text);
}

void MainWindow::openForwardedFile(const QString& path) {
    openForwardedFiles({path});
}

void MainWindow::openForwardedFiles(const QStringList& paths) {
    if (closing_ || paths.isEmpty())
        return;
    // Handling it inside an open box would nest a second question in the first, or drop a
    // page with unsaved stamps behind the user's back; it waits until the box is gone, and
    // until a page being loaded has arrived.
    if (busy_ > 0 || QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        heldForwards_ << paths;
        QTimer::singleShot(200, this, &MainWindow::deliverHeldForwards);
        return;
    }
    openPages(paths);
}

void MainWindow::deliverHeldForwards() {
    if (heldForwards_.isEmpty() || closing_)
        return;
    if (busy_ > 0 || QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        QTimer::singleShot(200, this, &MainWindow::deliverHeldForwards);
        return;
    }
    const QStringList paths = heldForwards_.takeFirst();
    openPages(paths);
    if (!heldForwards_.isEmpty())
        QTimer::singleShot(0, this, &MainWindow::deliverHeldForwards);
}

core::LoadResult MainWindow::openImageFile(const QString& path, bool fromOpenCommand) {
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    BusyScope busy(busy_);
    commitFileNameEdit();
    if (!core::ConfirmUnsaved(ws_.doc, *host_))
        return core::LoadResult::Declined;
    pageView_->finishPreparation(); // the old page is about to go
    crashRecovery_->pageLeaving();
    // The loader clears the page and its stamps; the view and the stamps panel follow.
    pageView_->cancelAction();
    if (std::optional<PreparedPage> prepared = takePreparedFile(path)) {
        adoptPreparedPage(std::move(*prepared));
        crashRecovery_->pageArrived(path);
        afterPageArrived();
        return core::LoadResult::Loaded;
    }
    QString reason;
    // A PDF's first page is drawn, as the command line draws it.
    const core::LoadResult result = pages::LoadPageRef(
        ws_, *host_, pages::PageRef{path, 0, 1}, [this] { processPage(); }, &reason);
    crashRecovery_->pageArrived(result == core::LoadResult::Loaded ? path : QString());
    if (result == core::LoadResult::CannotOpen) {
        if (fromOpenCommand) {
            const auto answer = QMessageBox::information(
                this, QStringLiteral("Information"),
                QStringLiteral("Cannot open file.\rClick YES to open a help page in your browser "
                               "to solve this issue."),
                QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
            if (answer == QMessageBox::Yes)
                QDesktopServices::openUrl(QUrl(core::UnicodeFileNamesHelpUrl()));
        } else {
            host_->error(reason.isEmpty() ? QStringLiteral("Cannot open file ") + path : reason);
        }
    }
    afterPageArrived();
    return result;
}

void MainWindow::acceptScannedPage(detect::Bitmap24 bitmap, int dpi) {
    BusyScope busy(busy_);
    commitFileNameEdit();
    pageView_->cancelAction();
    pageView_->finishPreparation(); // the old page is about to go
    crashRecovery_->pageLeaving();
    // A scan takes the place of a page of the stack, which waits again.
    if (queue_.current() >= 0) {
        const int left = queue_.current();
        queue_.setCurrent(-1);
        queueChanged(left);
    }
    ws_.doc.PageDPI = dpi;
    core::LoadBMP(ws_, *host_, std::move(bitmap), output::GetBaseFileName(ws_.baseNames),
                  [this] { processPage(); });
    crashRecovery_->scannedPageArrived();
    afterPageArrived();
}

void MainWindow::afterPageArrived() {
    previewPanel_->resetPreviewControls();
    previewCount_ = ws_.doc.Splits.size();
    pageView_->pageChanged();
    autoSetSplitter();
    drawPreview();
    drawGui();
    validateControls();
    // The old page's name fields are gone; the keyboard would otherwise land in the first new
    // one, where F5, Ctrl+S and DELETE are ignored. The page takes it, as after a click on it.
    QWidget* focus = focusWidget();
    if (!focus || previewPanel_->isAncestorOf(focus))
        pageView_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::onOpenClicked() {
    // Several files picked at once make a stack of pages. The dialog shows names that are not
    // UTF-8 with U+FFFD; get their bytes back.
    const QStringList picked =
        QFileDialog::getOpenFileNames(this, QStringLiteral("Open"), QString(), kOpenFilter);
    QStringList paths;
    for (const QString& path : picked)
        paths << core::RecoverFileName(path);
    if (!paths.isEmpty())
        openPages(paths, true);
}

void MainWindow::loadSample(int number) {
    const QString folder = core::SampleFolder(QCoreApplication::applicationDirPath());
    openImageFile(folder + QStringLiteral("stamps%1.jpg").arg(number));
}

void MainWindow::processPage() {
    howToStartLabel_->hide();
    pageView_->clearDebugImage();
    prepareViewOfNewPage();
    // Edits of another page cannot be undone on this one.
    undoStack_->clear();
    // A page read back after an unclean end gets its recorded splits, not new ones.
    if (!crashRecovery_->fillRestoredPage())
        output::ProcessPage(ws_, detection_, *host_);
    showHintsAfterFirstPage();
    pageView_->pageChanged();
    pageMenuAttached_ = true;
    drawGui();
    validateControls();
}

void MainWindow::prepareViewOfNewPage() {
    // The page panel will take the width that fits the page; scale the page for that size on
    // the other core while the stamps are detected.
    const detect::Bitmap24& page = ws_.doc.PageBitmap;
    // The first page ever also brings the troubleshooter bar above the view.
    const bool barComes = ws_.settings.ProcessCount == 0 && troubleOffer_->isHidden();
    const int panelHeight = pageArea_->height() - (barComes ? troubleOffer_->height() : 0);
    int panelWidth =
        AutoSplitterWidth(panelHeight, page.width(), page.height(), centralWidget()->width());
    if (panelWidth < 0)
        panelWidth = pageArea_->width();
    const ViewScale scale = UpdateViewScale(panelWidth, panelHeight, page.width(), page.height());
    const IntPoint size =
        ImageControlSize(panelWidth, panelHeight, page.width(), page.height(), scale.rx);
    pageView_->prepareScaledPage(QSize(size.X, size.Y));
}

void MainWindow::redetect() {
    if (!ws_.settings.AutoSplit)
        return;
    commitFileNameEdit();
    pageView_->cancelAction();
    pageView_->clearDebugImage();
    ws_.doc.selected = -1;
    BusyScope busyPage(busy_);
    BusyCursor busy;
    ProgressClose closeProgress(*host_);
    output::FreeStampBitmaps(ws_);
    undoStack_->clear();
    host_->progressInit();
    host_->progressSet(0, QStringLiteral("Creating object map"));
    output::FindSplits(ws_, detection_, *host_);
    output::DrawSplits(ws_, *host_, false, -1);
    autoSetSplitter();
    drawGui();
    validateControls();
    previewPanel_->resetPreviewControls();
    previewCount_ = ws_.doc.Splits.size();
    drawPreview();
}

void MainWindow::onEnableDetectionClicked() {
    if (!host_->confirm(QStringLiteral("Your current stamps will be replaced. Proceed?")))
        return;
    ws_.settings.AutoSplit = true;
    // Without a page there is nothing to detect; the setting alone changes.
    if (ws_.doc.PageWidth > 0 && !ws_.doc.PageBitmap.isEmpty())
        redetect();
    validateControls();
}

void MainWindow::autoSetSplitter() {
    const int w = AutoSplitterWidth(pageArea_->height(), ws_.doc.PageWidth, ws_.doc.PageHeight,
                                    centralWidget()->width());
    if (w < 0)
        return;
    const int total = splitter_->width() - splitter_->handleWidth();
    splitter_->setSizes({w, std::max(0, total - w)});
    drawGui();
}

void MainWindow::drawGui() {
    placePlaceholders();
    QString folder = ws_.settings.OutputFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    outputFolderEdit_->setText(QDir::toNativeSeparators(folder));
    pageView_->drawGui();
    const core::PageDocument& doc = ws_.doc;
    if (doc.PageName.isEmpty() || doc.PageBitmap.height() <= 0 || doc.PageWidth <= 0 ||
        doc.PageHeight <= 0)
        return;
    stampCountLabel_->setVisible(!doc.Splits.empty());
    stampCountLabel_->setText(output::StampCountText(static_cast<int>(doc.Splits.size()),
                                                     output::CountFramesToCheck(doc.Splits)));
    previewPanel_->colorFileNameEdits();
    validateControls();
}

void MainWindow::drawPreview() {
    // A list that grew or shrank gets fresh per-stamp controls.
    if (ws_.doc.Splits.size() != previewCount_) {
        previewPanel_->resetPreviewControls();
        previewCount_ = ws_.doc.Splits.size();
    }
    previewPanel_->drawPreview();
    placePlaceholders();
}

void MainWindow::commitFileNameEdit() {
    previewPanel_->commitFileNameEdit();
}

void MainWindow::showPanel(QWidget* panel, bool show) {
    if (const QWidget* parent = panel->parentWidget())
        CentreIn(panel, parent);
    panel->setVisible(show);
    if (show)
        panel->raise();
}

void MainWindow::placePlaceholders() {
    if (pageAreaInfo_->isHidden() && stampsAreaInfo_->isHidden() && noStampsPanel_->isHidden())
        return;
    pageAreaInfo_->adjustSize();
    CentreIn(pageAreaInfo_, pageView_);
    howToStartLabel_->resize(pageView_->width(), std::max(0, pageAreaInfo_->y() - 8));
    howToStartLabel_->move(0, 0);
    stampsAreaInfo_->adjustSize();
    CentreIn(stampsAreaInfo_, previewPanel_);
    // A word-wrapped panel's own size hint guesses its width; ask for the height at the width
    // it really has, or the advice text is cut off.
    noStampsPanel_->resize(noStampsPanel_->width(),
                           noStampsPanel_->layout()->totalHeightForWidth(noStampsPanel_->width()));
    CentreIn(noStampsPanel_, previewPanel_);
}

void MainWindow::validateControls() {
    applyControlState(ComputeControlState(ws_.doc, ws_.settings, pageView_->inAddMode()));
    // While the user types in the base-name box, the box keeps the text and the mark that it
    // was typed in, so that leaving it still renames.
    if (!baseNameEdit_->hasFocus())
        ws_.doc.fnamechanged = false;
    showSelectedSize();
    // Every change of the page ends here.
    if (crashRecovery_)
        crashRecovery_->documentTouched();
}

void MainWindow::applyControlState(const ControlState& s) {
    pageAreaInfo_->setVisible(s.placeholders);
    stampsAreaInfo_->setVisible(s.placeholders);
    for (QAction* a : menus_->expertItems)
        a->setVisible(s.expertItems);
    menus_->expertAction->setText(s.expertCaption);
    addStampButton_->setVisible(s.addStampButton);
    addStampActiveButton_->setVisible(s.addStampActiveButton);
    deleteStampButton_->setVisible(s.deleteStampButton);
    saveAllButton_->setVisible(s.saveAllButton);
    saveOptionsButton_->setVisible(s.saveAllButton);
    menus_->saveAllToFolderAction->setVisible(s.saveAllButton);
    menus_->saveScanAction->setEnabled(s.pageCommands);
    menus_->printAction->setEnabled(s.pageCommands && !ws_.doc.Splits.empty());
    menus_->saveAllAction->setEnabled(s.pageCommands);
    // The keys of a stack of pages, while pages wait.
    const bool stack = queueActive();
    saveNextButton_->setVisible(stack && s.saveAllButton);
    menus_->saveNextAction->setVisible(stack);
    menus_->skipPageAction->setVisible(stack);
    if (stack && busy_ == 0)
        prefetchNext();
    for (QAction* a : menus_->selectionItems)
        a->setEnabled(s.selectionCommands);
    menus_->showNumbersAction->setChecked(s.showNumber);
    menus_->hideNumbersAction->setChecked(!s.showNumber);
    menus_->infoPopupOnAction->setChecked(s.infoPopup);
    menus_->infoPopupOffAction->setChecked(!s.infoPopup);
    menus_->enhancedDetectionAction->setChecked(ws_.settings.EnhancedDetection);
    tryEnhancedOfferButton_->setVisible(!ws_.settings.EnhancedDetection);
    troubleShootPanel_->setEnhancedDetectionOn(ws_.settings.EnhancedDetection);
    menus_->saveSeparatelyAction->setVisible(s.saveSeparatelyVisible);
    menus_->saveSeparatelyAction->setEnabled(s.saveSeparatelyEnabled);
    bevel_->setVisible(s.bevel);
    baseNameEdit_->setReadOnly(s.baseNameReadOnly);
    baseNameEdit_->setVisible(s.baseNameControls);
    baseNameLabel_->setVisible(s.baseNameControls);
    renameButton_->setVisible(s.baseNameControls);
    baseNameButton_->setVisible(s.baseNameControls);
    // Text typed into the base-name box stays while the box has the focus.
    if (!baseNameEdit_->hasFocus())
        baseNameEdit_->setText(s.baseName);
    detectionOffBar_->setVisible(s.detectionOffBar);
    noStampsPanel_->setVisible(s.noStampsPanel);
    pageSizeLabel_->setText(s.dims);
    scanButton_->setToolTip(s.scanHint);
    placePlaceholders();
}

} // namespace tilvane::ui
