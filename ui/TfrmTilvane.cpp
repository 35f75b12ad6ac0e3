/*
 * Main window: it builds its layout, hotkeys and the EngineHost, resets the document and settings,
 * and then loads the stored settings and the command-line flags. On the first show only,
 * FormShow() sets the caption, maximises the window, splits it in half, emits firstShown and opens
 * a path given on the command line. Every image opening goes through OpenImageFile(), which hands
 * ProcessPage() to core::OpenImageFile as a callback and then sizes the splitter to the page's
 * aspect ratio, refreshes the page view and updates the controls. Closing asks about unsaved work
 * first and saves the settings only when the close goes ahead.
 */
#include "TfrmTilvane.h"

#include "core/ActivityLog.h"
#include "core/CommandLine.h"
#include "core/GTools.h"
#include "core/ProductSite.h"
#include "core/SettingsStore.h"
#include "output/Naming.h"
#include "output/ProcessPage.h"
#include "ui/MainWindowHost.h"
#include "ui/PageView.h"
#include "ui/TfrmSplash.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QUrl>

#include <cmath>

namespace tilvane::ui {

namespace {
const QString kCaption = QStringLiteral("Tilvane v1.0.0");
const QString kOpenFilter =
    QStringLiteral("JPEG, BMP, PNG, GIF, TIF (*.jpg *.jpeg *.jpe *.bmp *.png *.gif *.tif *.tiff)");

// adjustSize() runs first so that the child's size fits its contents before it is centred. For
// example, a 200x40 child in an 800x600 parent goes to (300, 280).
void centreIn(QWidget* child, const QWidget* parent) {
    child->adjustSize();
    child->move(parent->width() / 2 - child->width() / 2,
                parent->height() / 2 - child->height() / 2);
}
} // namespace

TfrmTilvane::TfrmTilvane(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), arguments_(arguments) {
    setObjectName(QStringLiteral("frmTilvane"));
    // The caption until the first showing; a second start treats such a window as not ready.
    setWindowTitle(QStringLiteral("RAD RAD"));
    buildLayout();
    // Hotkeys work wherever the focus is inside the window.
    auto* openKey = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(openKey, &QShortcut::activated, this, &TfrmTilvane::btnOpenClick);
    auto* tutorialsKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(tutorialsKey, &QShortcut::activated, this,
            [this] { pmTutorials_->popup(QCursor::pos()); });
    // The warn, error and log calls below, and the core and output routines, reach the user
    // through host_.
    host_ = std::make_unique<MainWindowHost>(this, nullptr, mLog_, mDebugLog_);
    FormCreate();
}

TfrmTilvane::~TfrmTilvane() = default;

core::EngineHost& TfrmTilvane::host() {
    return *host_;
}

void TfrmTilvane::attachProgressWindow(TfrmSplash* splash) {
    host_->setProgressWindow(splash);
}

void TfrmTilvane::FormCreate() {
    core::Settings& s = ws_.settings;
    // These defaults come before LoadSettings, so any field that LoadSettings sets replaces them.
    ws_.doc.PageDPI = 96;
    ws_.doc.CounterAdvanced = false;
    ws_.doc.LayoutChanged = false;
    s.RecommendVideos = false;
    s.PresPanelShown = false;
    s.ExpertMode = false;
    s.ShrinkExpandRatio = 10;
    s.AutoSplit = true;
    s.ShowNumber = false;
    s.ShowHints = true;
    s.InfoPopup = true;
    s.SaveIndividually = false;
    s.ProcessCount = 0;
    // The hints panel picks a random page; QRandomGenerator::global() is seeded by the system.
    ws_.dataFolder = core::DataFolder();
    core::LoadSettings(s, ws_.dataFolder);
    core::LoadBaseNameSettings(ws_.baseNames, ws_.dataFolder);

    lbDims_->setText(QStringLiteral("(open or scan image to begin)"));
    mLog_->clear();
    ws_.doc.selected = -1;
    ws_.doc.PageWidth = 0;
    ws_.doc.PageHeight = 0;
    ws_.doc.PageName.clear();

    // This is parsed after loading, so the command-line flags replace the stored DebugMode and the
    // SaveIndividually default.
    const core::TCommandLine commandLine = core::ParseCommandLine(arguments_);
    s.DebugMode = commandLine.debugMode();
    s.SaveIndividually = commandLine.saveIndividually();
    if (s.DebugMode)
        mDebugLog_->show();
}

void TfrmTilvane::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // showEvent also fires on later shows, for example after restoring a minimised window, but
    // FormShow must run only once.
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
}

void TfrmTilvane::FormShow() {
    setWindowTitle(kCaption);
    setWindowState(windowState() | Qt::WindowMaximized);
    // Odd widths give the extra pixel to the right pane: 1001 becomes 500 and 501.
    splitter_->setSizes({width() / 2, width() - width() / 2});
    ValidateControls();
    emit firstShown();
    OpenCommandLineFile();
}

void TfrmTilvane::OpenCommandLineFile() {
    // The arguments are parsed again here instead of reusing the result from FormCreate.
    const core::TCommandLine commandLine = core::ParseCommandLine(arguments_);
    if (commandLine.word != core::TStartWord::swPath)
        return;
    if (QFileInfo::exists(commandLine.path))
        OpenImageFile(commandLine.path);
    else
        host_->warn(QStringLiteral("Could not find file, sorry!"));
}

void TfrmTilvane::closeEvent(QCloseEvent* event) {
    // If the user does not confirm, the window stays open and the settings are not written.
    if (!core::ConfirmUnsaved(ws_.doc, *host_)) {
        event->ignore();
        return;
    }
    // A failed write is only logged and does not stop the close.
    if (!core::SaveSettings(ws_.settings, ws_.dataFolder))
        Log(QStringLiteral("Settings could not be written to ") + ws_.dataFolder);
    event->accept();
}

void TfrmTilvane::Log(const QString& text) {
    host_->log(text);
}

void TfrmTilvane::openForwardedFile(const QString& path) {
    OpenImageFile(path);
}

core::TLoadResult TfrmTilvane::OpenImageFile(const QString& path, bool fromOpenCommand) {
    // This brings the window forward so that a file forwarded from a second start is seen.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    QString reason;
    const core::TLoadResult result = core::OpenImageFile(
        ws_, *host_, path, [this] { ProcessPage(); }, &reason);
    if (result == core::TLoadResult::CannotOpen) {
        // Only btnOpenClick passes true. Paths from the command line, forwarded paths and samples
        // report through host_ instead.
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
    // Only Declined leaves the view as it was. CannotOpen still refreshes the splitter, the view
    // and the controls.
    if (result != core::TLoadResult::Declined) {
        AutoSetSplitter();
        imUser_->pageChanged();
        ValidateControls();
    }
    return result;
}

void TfrmTilvane::btnOpenClick() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Open"), QString(), kOpenFilter);
    if (!path.isEmpty())
        OpenImageFile(path, true);
}

void TfrmTilvane::LoadSample(int number) {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/samples/");
    OpenImageFile(folder + QStringLiteral("stamps%1.jpg").arg(number));
}

void TfrmTilvane::ProcessPage() {
    lbStart_->hide();
    output::ProcessPage(ws_, detection_, *host_);
    imUser_->pageChanged();
    ValidateControls();
}

void TfrmTilvane::AutoSetSplitter() {
    const core::PageDocument& doc = ws_.doc;
    if (doc.PageWidth <= 0 || doc.PageHeight <= 0)
        return;
    // This is the width the left pane needs to show the page's proportions at the pane's height.
    // The product is formed in long long so that it cannot overflow int. Example: height 800 and a
    // 3000x2000 page give 1200.
    const long double exact =
        static_cast<long double>(static_cast<long long>(pnSrc_->height()) * doc.PageWidth) /
        doc.PageHeight;
    int w = static_cast<int>(std::nearbyint(exact));
    // The clamp order is: at least 400, at most 45% of the central width, then 400 again, so 400
    // wins when the window is too narrow for the cap. With a central width of 2000 the cap is 900,
    // so the 1200 above becomes 900.
    if (w <= 400)
        w = 400;
    const int cap = static_cast<int>(std::nearbyint(centralWidget()->width() * 0.45L));
    if (w >= cap)
        w = cap;
    if (w <= 400)
        w = 400;
    // The handle's width is left out so that the two pane sizes add up to the space that is really
    // available.
    const int total = splitter_->width() - splitter_->handleWidth();
    splitter_->setSizes({w, std::max(0, total - w)});
}

void TfrmTilvane::ValidateControls() {
    const core::PageDocument& doc = ws_.doc;
    // A page counts as loaded as soon as PageWidth is above zero.
    const bool loaded = doc.PageWidth > 0;
    lbInfo1_->setVisible(!loaded);
    lbInfo2_->setVisible(!loaded);
    if (!loaded) {
        centreIn(lbInfo1_, imUser_);
        lbStart_->resize(imUser_->size());
        lbStart_->move(0, 0);
        // This keeps the x position set by centreIn and moves the label down to 16 pixels above
        // the bottom of the view.
        lbInfo1_->move(lbInfo1_->x(), imUser_->height() - lbInfo1_->height() - 16);
    }
    const bool hasSplits = !doc.Splits.empty();
    pnZero_->setVisible(loaded && !hasSplits);
    // The warning depends only on AutoSplit, so it is shown even before a page is loaded.
    pnWarning_->setVisible(!ws_.settings.AutoSplit);
    ws_.doc.fnamechanged = false;
    edFileName_->setReadOnly(!loaded);
    edFileName_->setVisible(loaded);
    lbBaseName_->setVisible(loaded);
    // The base name is set even with no page loaded, while the field itself is hidden.
    edFileName_->setText(output::PageBaseName(doc.PageName));
    if (loaded) {
        QString dims = QString::number(doc.PageWidth) + QStringLiteral(" x ") +
                       QString::number(doc.PageHeight);
        if (doc.LayoutChanged)
            dims += QStringLiteral(" (CHANGED)");
        lbDims_->setText(dims);
    } else {
        lbDims_->setText(QStringLiteral("(scan or open file to start)"));
    }
    edTargetFolder_->setText(QDir::toNativeSeparators(ws_.settings.OutputFolder));
}

} // namespace tilvane::ui
