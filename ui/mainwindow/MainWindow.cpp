#include "MainWindow.h"

#include "core/CommandLine.h"
#include "core/FileSystem.h"
#include "core/GTools.h"
#include "core/ProductSite.h"
#include "core/SampleFolder.h"
#include "core/SettingsStore.h"
#include "output/FindSplits.h"
#include "output/Naming.h"
#include "output/ProcessPage.h"
#include "output/Splitter.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/progress/ProgressWindow.h"
#include "ui/dialogs/BaseNameDialog.h"
#include "ui/dialogs/FileFormatDialog.h"
#include "ui/finetune/FineTuneDialog.h"
#include "ui/hints/HintsPanel.h"
#include "ui/hints/TutorialsMenu.h"
#include "ui/AppCursors.h"
#include "ui/BusyCursor.h"
#include "ui/commands/ControlState.h"
#include "ui/commands/MainMenus.h"
#include "ui/pageview/PageView.h"
#include "ui/pageview/SplitEditing.h"
#include "ui/preview/PreviewPanel.h"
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

namespace tilvane::ui {

namespace {
const QString kCaption = QStringLiteral("Tilvane v1.0.0");
const QString kOpenFilter =
    QStringLiteral("JPEG, BMP, PNG, GIF, TIF (*.jpg *.jpeg *.jpe *.bmp *.png *.gif *.tif *.tiff)");

/// Centres `child` in `parent` as floating panels are centred.
void CentreIn(QWidget* child, const QWidget* parent) {
    child->move(parent->width() / 2 - child->width() / 2,
                parent->height() / 2 - child->height() / 2);
}

/// Marks the window busy with a page for the length of a scope.
class BusyScope {
  public:
    explicit BusyScope(int& counter) : counter_(counter) { ++counter_; }
    ~BusyScope() { --counter_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    int& counter_;
};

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
    buildLayout();
    undoStack_ = new QUndoStack(this);
    buildMenus();
    host_ = std::make_unique<MainWindowHost>(this, nullptr, mLog_, mDebugLog_);
    zoomWindow_ = new ZoomWindow(this);
    fineTuneDialog_ = new FineTuneDialog(ws_.doc, *this, this);
    connect(menus_->mnuFinetune, &QAction::triggered, this, &MainWindow::OpenFineTune);
    connect(menus_->mnuZoom, &QAction::triggered, this, &MainWindow::mnuZoomClick);
    buildHelp();
    // A page file dropped on the window opens as "Open File" opens it.
    setAcceptDrops(true);
    // Hotkeys act on key release wherever the focus is inside the window.
    qApp->installEventFilter(this);
    FormCreate();
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
}

core::EngineHost& MainWindow::host() {
    return *host_;
}

void MainWindow::CreateSettingsDialogs() {
    if (!baseNameDialog_)
        baseNameDialog_ = new BaseNameDialog(*host_, this);
    if (!fileFormatDialog_)
        fileFormatDialog_ = new FileFormatDialog(this);
}

void MainWindow::attachProgressWindow(ProgressWindow* splash) {
    host_->setProgressWindow(splash);
}

void MainWindow::FormCreate() {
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
    AppCursors::Load();
    // The hints panel picks a random page; QRandomGenerator::global() is seeded by the system.
    ws_.dataFolder = core::DataFolder();
    core::LoadSettings(s, ws_.dataFolder);
    core::LoadBaseNameSettings(ws_.baseNames, ws_.dataFolder);
    pnTutorials_->setShowOnStartup(s.ShowHintsOnStartup);

    lbDims_->setText(QStringLiteral("(open or scan image to begin)"));
    mLog_->clear();
    ws_.doc.selected = -1;
    ws_.doc.PageWidth = 0;
    ws_.doc.PageHeight = 0;
    ws_.doc.PageName.clear();
    imUser_->cancelAction();
    pageMenuAttached_ = false;

    const core::CommandLine commandLine = core::ParseCommandLine(arguments_);
    s.DebugMode = commandLine.debugMode();
    s.SaveIndividually = commandLine.saveIndividually();
    if (s.DebugMode) {
        mDebugLog_->show();
        for (QAction* a : {menus_->mnuDebugSeparator, menus_->mnuDebugCorners, menus_->mnuDebug3,
                           menus_->mnuDebugSquare})
            a->setVisible(true);
        cbDebug_->show();
        btnCluster_->show();
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        // Every window of the program exists before the main window is first shown.
        CreateSettingsDialogs();
        FormShow();
    }
}

void MainWindow::FormShow() {
    setWindowTitle(kCaption);
    setWindowState(windowState() | Qt::WindowMaximized);
    splitter_->setSizes({width() / 2, width() - width() / 2});
    splitterFollowsWindow_ = true;
    ValidateControls();
    emit firstShown();
    OpenCommandLineFile();
    ShowHintsAtFirstShowing();
}

void MainWindow::OpenCommandLineFile() {
    const core::CommandLine commandLine = core::ParseCommandLine(arguments_);
    if (commandLine.word != core::StartWord::swPath)
        return;
    // A folder of that name is not a page file.
    if (core::RegularFileExists(commandLine.path))
        OpenImageFile(commandLine.path);
    else
        host_->warn(QStringLiteral("Could not find file, sorry!"));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    closing_ = true;
    heldForwards_.clear();
    CommitFileNameEdit();
    if (!core::ConfirmUnsaved(ws_.doc, *host_)) {
        closing_ = false;
        event->ignore();
        deliverHeldForwards();
        return;
    }
    if (!core::SaveSettings(ws_.settings, ws_.dataFolder))
        Log(QStringLiteral("Settings could not be written to ") + ws_.dataFolder);
    event->accept();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (splitterFollowsWindow_) {
        if (ws_.doc.PageWidth > 0 && ws_.doc.PageHeight > 0)
            AutoSetSplitter();
        else
            splitter_->setSizes({width() / 2, width() - width() / 2});
    }
    // FormResize: the stamps panel, the page view and the placeholders follow the size.
    DrawPreview();
    DrawGUI();
    pnShare_->setVisible(width() >= 850 && pnShare_->property("filled").toBool());
    placePlaceholders();
    placeFloatingPanels();
}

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
    const QString path = urls.front().toLocalFile();
    QTimer::singleShot(0, this, [this, path] {
        if (!closing_ && busy_ == 0)
            OpenImageFile(path, true);
    });
}

void MainWindow::Log(const QString& text) {
    host_->log(text);
}

void MainWindow::openForwardedFile(const QString& path) {
    if (closing_)
        return;
    // Handling it inside an open box would nest a second question in the first, or drop a
    // page with unsaved stamps behind the user's back; it waits until the box is gone, and
    // until a page being loaded has arrived.
    if (busy_ > 0 || QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        heldForwards_ << path;
        QTimer::singleShot(200, this, &MainWindow::deliverHeldForwards);
        return;
    }
    OpenImageFile(path);
}

void MainWindow::deliverHeldForwards() {
    if (heldForwards_.isEmpty() || closing_)
        return;
    if (busy_ > 0 || QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        QTimer::singleShot(200, this, &MainWindow::deliverHeldForwards);
        return;
    }
    const QString path = heldForwards_.takeFirst();
    OpenImageFile(path);
    if (!heldForwards_.isEmpty())
        QTimer::singleShot(0, this, &MainWindow::deliverHeldForwards);
}

core::LoadResult MainWindow::OpenImageFile(const QString& path, bool fromOpenCommand) {
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    BusyScope busy(busy_);
    CommitFileNameEdit();
    if (!core::ConfirmUnsaved(ws_.doc, *host_))
        return core::LoadResult::Declined;
    imUser_->finishPreparation(); // the old page is about to go
    // The loader clears the page and its stamps; the view and the stamps panel follow.
    imUser_->cancelAction();
    QString reason;
    const core::LoadResult result = core::LoadPageFile(
        ws_, *host_, path, [this] { ProcessPage(); }, &reason);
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

void MainWindow::AcceptScannedPage(detect::Bitmap24 bitmap, int dpi) {
    BusyScope busy(busy_);
    CommitFileNameEdit();
    imUser_->cancelAction();
    imUser_->finishPreparation(); // the old page is about to go
    ws_.doc.PageDPI = dpi;
    core::LoadBMP(ws_, *host_, std::move(bitmap), output::GetBaseFileName(ws_.baseNames),
                  [this] { ProcessPage(); });
    afterPageArrived();
}

void MainWindow::afterPageArrived() {
    sbPreview_->ResetPreviewControls();
    previewCount_ = ws_.doc.Splits.size();
    imUser_->pageChanged();
    AutoSetSplitter();
    DrawPreview();
    DrawGUI();
    ValidateControls();
    // The old page's name fields are gone; the keyboard would otherwise land in the first new
    // one, where F5, Ctrl+S and DELETE are ignored. The page takes it, as after a click on it.
    QWidget* focus = focusWidget();
    if (!focus || sbPreview_->isAncestorOf(focus))
        imUser_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::btnOpenClick() {
    // The dialog shows names that are not UTF-8 with U+FFFD; get their bytes back.
    const QString path = core::RecoverFileName(
        QFileDialog::getOpenFileName(this, QStringLiteral("Open"), QString(), kOpenFilter));
    if (!path.isEmpty())
        OpenImageFile(path, true);
}

void MainWindow::LoadSample(int number) {
    const QString folder = core::SampleFolder(QCoreApplication::applicationDirPath());
    OpenImageFile(folder + QStringLiteral("stamps%1.jpg").arg(number));
}

void MainWindow::ProcessPage() {
    lbStart_->hide();
    imUser_->clearDebugImage();
    prepareViewOfNewPage();
    // Edits of another page cannot be undone on this one.
    undoStack_->clear();
    output::ProcessPage(ws_, detection_, *host_);
    ShowHintsAfterFirstPage();
    imUser_->pageChanged();
    pageMenuAttached_ = true;
    DrawGUI();
    ValidateControls();
}

void MainWindow::prepareViewOfNewPage() {
    // The page panel will take the width that fits the page; scale the page for that size on
    // the other core while the stamps are detected.
    const detect::Bitmap24& page = ws_.doc.PageBitmap;
    // The first page ever also brings the troubleshooter bar above the view.
    const bool barComes = ws_.settings.ProcessCount == 0 && pnShowTrouble_->isHidden();
    const int panelHeight = pnSrc_->height() - (barComes ? pnShowTrouble_->height() : 0);
    int panelWidth =
        AutoSplitterWidth(panelHeight, page.width(), page.height(), centralWidget()->width());
    if (panelWidth < 0)
        panelWidth = pnSrc_->width();
    const ViewScale scale = UpdateViewScale(panelWidth, panelHeight, page.width(), page.height());
    const IntPoint size =
        ImageControlSize(panelWidth, panelHeight, page.width(), page.height(), scale.rx);
    imUser_->prepareScaledPage(QSize(size.X, size.Y));
}

void MainWindow::Redetect() {
    if (!ws_.settings.AutoSplit)
        return;
    CommitFileNameEdit();
    imUser_->cancelAction();
    imUser_->clearDebugImage();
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
    AutoSetSplitter();
    DrawGUI();
    ValidateControls();
    sbPreview_->ResetPreviewControls();
    previewCount_ = ws_.doc.Splits.size();
    DrawPreview();
}

void MainWindow::btnReenableClick() {
    if (!host_->confirm(QStringLiteral("Your current stamps will be replaced. Proceed?")))
        return;
    ws_.settings.AutoSplit = true;
    // Without a page there is nothing to detect; the setting alone changes.
    if (ws_.doc.PageWidth > 0 && !ws_.doc.PageBitmap.isEmpty())
        Redetect();
    ValidateControls();
}

void MainWindow::AutoSetSplitter() {
    const int w = AutoSplitterWidth(pnSrc_->height(), ws_.doc.PageWidth, ws_.doc.PageHeight,
                                    centralWidget()->width());
    if (w < 0)
        return;
    const int total = splitter_->width() - splitter_->handleWidth();
    splitter_->setSizes({w, std::max(0, total - w)});
    DrawGUI();
}

void MainWindow::DrawGUI() {
    placePlaceholders();
    QString folder = ws_.settings.OutputFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    edTargetFolder_->setText(QDir::toNativeSeparators(folder));
    imUser_->DrawGUI();
    const core::PageDocument& doc = ws_.doc;
    if (doc.PageName.isEmpty() || doc.PageBitmap.height() <= 0 || doc.PageWidth <= 0 ||
        doc.PageHeight <= 0)
        return;
    lbCountSplits_->setVisible(!doc.Splits.empty());
    lbCountSplits_->setText(QStringLiteral("count: ") + QString::number(doc.Splits.size()));
    sbPreview_->ColorFileNameEdits();
    ValidateControls();
}

void MainWindow::DrawPreview() {
    // A list that grew or shrank gets fresh per-stamp controls.
    if (ws_.doc.Splits.size() != previewCount_) {
        sbPreview_->ResetPreviewControls();
        previewCount_ = ws_.doc.Splits.size();
    }
    sbPreview_->DrawPreview();
    placePlaceholders();
}

void MainWindow::CommitFileNameEdit() {
    sbPreview_->CommitFileNameEdit();
}

void MainWindow::ShowPanel(QWidget* panel, bool show) {
    if (const QWidget* parent = panel->parentWidget())
        CentreIn(panel, parent);
    panel->setVisible(show);
    if (show)
        panel->raise();
}

void MainWindow::placePlaceholders() {
    if (lbInfo1_->isHidden() && lbInfo2_->isHidden() && pnZero_->isHidden())
        return;
    lbInfo1_->adjustSize();
    CentreIn(lbInfo1_, imUser_);
    lbStart_->resize(imUser_->width(), std::max(0, lbInfo1_->y() - 8));
    lbStart_->move(0, 0);
    lbInfo2_->adjustSize();
    CentreIn(lbInfo2_, sbPreview_);
    // A word-wrapped panel's own size hint guesses its width; ask for the height at the width
    // it really has, or the advice text is cut off.
    pnZero_->resize(pnZero_->width(), pnZero_->layout()->totalHeightForWidth(pnZero_->width()));
    CentreIn(pnZero_, sbPreview_);
}

void MainWindow::ValidateControls() {
    applyControlState(ComputeControlState(ws_.doc, ws_.settings, imUser_->inAddMode()));
    // While the user types in the base-name box, the box keeps the text and the mark that it
    // was typed in, so that leaving it still renames.
    if (!edFileName_->hasFocus())
        ws_.doc.fnamechanged = false;
}

void MainWindow::applyControlState(const ControlState& s) {
    lbInfo1_->setVisible(s.placeholders);
    lbInfo2_->setVisible(s.placeholders);
    for (QAction* a : menus_->expertItems)
        a->setVisible(s.expertItems);
    menus_->mnuExpert->setText(s.expertCaption);
    btnAddFrame_->setVisible(s.btnAddFrame);
    btnAddFrameActve_->setVisible(s.btnAddFrameActve);
    btnDelFrame_->setVisible(s.btnDelFrame);
    btnSave_->setVisible(s.btnSave);
    btnSaveOptions_->setVisible(s.btnSave);
    menus_->mnuSaveAll2Target->setVisible(s.btnSave);
    menus_->mnuSaveScan->setEnabled(s.pageCommands);
    menus_->mnuSaveAll->setEnabled(s.pageCommands);
    for (QAction* a : menus_->selectionItems)
        a->setEnabled(s.selectionCommands);
    menus_->mnuShowSplitEnabled->setChecked(s.showNumber);
    menus_->mnuShowSplitDisabled->setChecked(!s.showNumber);
    menus_->mnuIPEnabled->setChecked(s.infoPopup);
    menus_->mnuIPDisabled->setChecked(!s.infoPopup);
    menus_->mnuEnhanced->setChecked(ws_.settings.EnhancedDetection);
    menus_->mnuSaveSeparately->setVisible(s.saveSeparatelyVisible);
    menus_->mnuSaveSeparately->setEnabled(s.saveSeparatelyEnabled);
    bevel_->setVisible(s.bevel);
    edFileName_->setReadOnly(s.baseNameReadOnly);
    edFileName_->setVisible(s.baseNameControls);
    lbBaseName_->setVisible(s.baseNameControls);
    btnRename_->setVisible(s.baseNameControls);
    btnBaseName_->setVisible(s.baseNameControls);
    // Text typed into the base-name box stays while the box has the focus.
    if (!edFileName_->hasFocus())
        edFileName_->setText(s.baseName);
    pnWarning_->setVisible(s.pnWarning);
    pnZero_->setVisible(s.pnZero);
    lbDims_->setText(s.dims);
    btnScan_->setToolTip(s.scanHint);
    placePlaceholders();
}

} // namespace tilvane::ui
