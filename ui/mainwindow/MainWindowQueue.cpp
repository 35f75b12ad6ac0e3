// The stack of pages: opening several pages, moving on with one key, the strip of pages, the
// next page prepared on the other core, and the stack kept across an unclean end.
#include "MainWindow.h"

#include "core/CommandLine.h"
#include "core/FileSystem.h"
#include "output/BaseFileName.h"
#include "output/SplitNames.h"
#include "pages/DecodePageRef.h"
#include "pages/ExpandPages.h"
#include "ui/commands/MainMenus.h"
#include "ui/mainwindow/BusyScope.h"
#include "ui/mainwindow/CrashRecovery.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/StatusLine.h"
#include "ui/pageview/PageView.h"
#include "ui/queue/PagePrefetcher.h"
#include "ui/queue/PageStrip.h"
#include "ui/queue/PageStripModel.h"
#include "ui/queue/SheetKeeper.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

#include <limits>
#include <utility>

namespace tilvane::ui {

void MainWindow::buildQueue() {
    pageStrip_ = new PageStrip(queue_, pagePanel_);
    pageStrip_->hide();
    // Below the page, above the bar with the page's size and base name.
    if (auto* column = qobject_cast<QBoxLayout*>(pagePanel_->layout()))
        column->insertWidget(column->indexOf(pageArea_) + 1, pageStrip_);
    connect(pageStrip_, &PageStrip::pageClicked, this, &MainWindow::openQueuedPage);
    connect(prefetcher_, &PagePrefetcher::ready, this, [this](const pages::PageRef& ref) {
        for (int i = 0; i < queue_.size(); ++i)
            if (queue_.at(i).ref == ref && !pageStrip_->model().hasThumbnail(i))
                pageStrip_->model().setThumbnail(
                    i, prefetcher_->readyThumbnail(
                           PrefetchKey::Of(ref, ws_.settings, queue_.at(i).sheetDpi)));
    });
    connect(menus_->saveNextAction, &QAction::triggered, this, &MainWindow::saveAllAndNextPage);
    connect(menus_->skipPageAction, &QAction::triggered, this, &MainWindow::skipPage);
    connect(saveNextButton_, &QToolButton::clicked, this, &MainWindow::saveAllAndNextPage);
    sheetKeeper_ = new SheetKeeper(this);
    connect(sheetKeeper_, &SheetKeeper::kept, this, &MainWindow::feederSheetKept);
}

bool MainWindow::queueActive() const {
    return queue_.size() > 1 &&
           (queue_.current() >= 0 || queue_.count(QueuedPageState::Waiting) > 0);
}

void MainWindow::openPages(const QStringList& paths, bool fromOpenCommand) {
    if (paths.isEmpty() || closing_)
        return;
    const std::vector<pages::PageRef> refs = pages::ExpandPagePaths(paths);
    // One page file alone opens as it always has, with its own messages.
    if (refs.size() == 1 && refs.front().count == 1 && !QFileInfo(paths.front()).isDir()) {
        const int left = queue_.current();
        if (openImageFile(refs.front().path, fromOpenCommand) == core::LoadResult::Loaded &&
            left >= 0) {
            queue_.setCurrent(-1); // the page of the stack waits again
            queueChanged(left);
        }
        return;
    }
    if (refs.empty()) {
        host_->warn(QStringLiteral("No page files found in %1").arg(paths.front()));
        return;
    }
    // While pages of a stack are left, new ones join its end.
    if (queueActive()) {
        const int first = queue_.append(refs);
        pageStrip_->model().pagesAppended(first);
        queueChanged(-1);
        statusLine_->showMessage(
            QStringLiteral("%1 pages added to the stack").arg(static_cast<int>(refs.size())));
        prefetchNext();
        return;
    }
    commitFileNameEdit();
    if (!core::ConfirmUnsaved(ws_.doc, *host_))
        return;
    prefetcher_->discard();
    removeSheetFiles();
    queue_.clear();
    queue_.append(refs);
    pageStrip_->queueReset();
    // The strip takes its room now, so that the first page is scaled for the view it gets.
    pagePanel_->layout()->activate();
    log(QStringLiteral("%1 pages to go through").arg(queue_.size()));
    moveOnFrom(-1);
}

void MainWindow::openQueuedPage(int i) {
    if (i < 0 || i >= queue_.size() || i == queue_.current() || busy_ > 0 || closing_)
        return;
    commitFileNameEdit();
    if (!core::ConfirmUnsaved(ws_.doc, *host_))
        return;
    if (loadQueuedPage(i))
        prefetchNext();
    else
        statusLine_->showMessage(QStringLiteral("Page %1 could not be opened: %2")
                                     .arg(pages::PageLabel(queue_.at(i).ref), queue_.at(i).reason));
}

void MainWindow::saveAllAndNextPage() {
    if (!queueActive() || busy_ > 0)
        return;
    const int at = queue_.current();
    if (!ws_.doc.Splits.empty() && !saveAllStamps())
        return; // a stamp was not written: the page stays
    if (at >= 0) {
        queue_.setState(at, QueuedPageState::Saved);
        queue_.setStampsSaved(at, static_cast<int>(ws_.doc.Splits.size()));
        queueChanged(at);
    }
    moveOnFrom(at);
}

void MainWindow::skipPage() {
    if (!queueActive() || busy_ > 0)
        return;
    commitFileNameEdit();
    const int at = queue_.current();
    if (at >= 0) {
        queue_.setState(at, QueuedPageState::Skipped);
        queueChanged(at);
    }
    moveOnFrom(at);
}

void MainWindow::moveOnFrom(int from) {
    for (;;) {
        const int next = queue_.nextWaiting(from);
        if (next < 0)
            break;
        if (loadQueuedPage(next)) {
            // The page is painted first; then the one after it is prepared.
            QTimer::singleShot(0, this, &MainWindow::prefetchNext);
            return;
        }
        statusLine_->showMessage(QStringLiteral("Page %1 could not be opened: %2")
                                     .arg(pages::PageLabel(queue_.at(next).ref),
                                          queue_.at(next).reason));
        from = next;
    }
    // Nothing waits: the stack is done.
    const int left = queue_.current();
    if (left >= 0 && queue_.at(left).state == QueuedPageState::Open)
        return; // the open page is the last one left
    const QString summary = QueueSummary(queue_, ws_.settings.OutputFolder);
    log(summary);
    statusLine_->showMessage(summary);
    validateControls();
    host_->inform(summary);
}

bool MainWindow::loadQueuedPage(int i) {
    BusyScope busy(busy_);
    const pages::PageRef ref = queue_.at(i).ref;
    const int left = queue_.current();
    // A restore fills the page from the record while it is processed, so it is read here.
    std::optional<PreparedPage> prepared;
    if (!crashRecovery_->restoring())
        prepared = prefetcher_->take(PrefetchKey::Of(ref, ws_.settings, queue_.at(i).sheetDpi));
    std::optional<pages::DecodedPageRef> decoded;
    if (!prepared) {
        host_->progressInit();
        host_->progressSet(0, QStringLiteral("Loading page..."));
        decoded = pages::DecodePageRef(ref);
    }
    // A page that cannot be read leaves the open page as it is.
    if ((prepared && !prepared->loaded) ||
        (decoded && decoded->page.status != core::DecodeStatus::Ok)) {
        QString reason;
        if (prepared) {
            for (const QString& line : prepared->log)
                log(line);
            reason = prepared->reason;
        } else {
            host_->progressDone();
            log(QStringLiteral("Cannot load ") + pages::PageLabel(ref) + QStringLiteral(": ") +
                (decoded->page.detail.isEmpty() ? decoded->page.reason : decoded->page.detail));
            reason = decoded->page.reason;
        }
        queue_.setState(i, QueuedPageState::Failed,
                        reason.isEmpty() ? QStringLiteral("The page cannot be read.") : reason);
        queueChanged(i);
        return false;
    }

    pageView_->cancelAction();
    pageView_->finishPreparation(); // the old page is about to go
    crashRecovery_->pageLeaving();
    QImage thumbnail;
    if (prepared) {
        thumbnail = prepared->thumbnail;
        adoptPreparedPage(std::move(*prepared));
    } else {
        core::PageDocument& doc = ws_.doc;
        doc.ClearSplits();
        doc.selected = -1;
        host_->pageReplacing();
        doc.PageBitmap = std::move(decoded->page.bitmap);
        doc.PageDPI = queue_.at(i).sheetDpi > 0 ? queue_.at(i).sheetDpi
                      : decoded->dpi > 0         ? decoded->dpi
                                                 : 96;
        doc.PageIccProfile = std::move(decoded->page.iccProfile);
        doc.PageName = pages::PageRefName(ref);
        doc.fnamechanged = false;
        host_->progressSet(20, QStringLiteral("Creating object map"));
        processPage();
        host_->progressDone();
        log(QStringLiteral("File opened: ") + pages::PageLabel(ref));
        thumbnail = PageThumbnail(doc.PageBitmap);
    }
    // A sheet of a feeder is named when it opens, by the counter as it stands then.
    if (queue_.at(i).scannedSheet() && !crashRecovery_->restoring())
        nameAsScannedPage();
    queue_.setCurrent(i);
    pageStrip_->model().setThumbnail(i, thumbnail);
    crashRecovery_->pageArrived(ref.path);
    afterPageArrived();
    queueChanged(left);
    queueChanged(i);
    return true;
}

void MainWindow::adoptPreparedPage(PreparedPage&& page) {
    host_->pageReplacing();
    ws_.doc = std::move(page.doc);
    // Files may have been written since the names were checked (the page before was saved).
    for (int i = 0; i < static_cast<int>(ws_.doc.Splits.size()); ++i)
        output::CheckFileName(ws_, i);
    for (const QString& line : page.log)
        log(line);
    howToStartLabel_->hide();
    pageView_->clearDebugImage();
    // Before the count goes up: the view leaves room for the bar the first page ever brings.
    prepareViewOfNewPage();
    // The page counts as one processed here, as it would have counted when opened.
    if (ws_.settings.ProcessCount < std::numeric_limits<int>::max())
        ws_.settings.ProcessCount += 1;
    undoStack_->clear();
    showHintsAfterFirstPage();
    pageView_->pageChanged();
    pageMenuAttached_ = true;
    drawGui();
    validateControls();
    for (const QString& message : page.messages)
        host_->message(message);
}

void MainWindow::prepareCommandLinePage() {
    const core::CommandLine commandLine = core::ParseCommandLine(arguments_);
    // Debug mode shows the maps of the window's own detection; a PDF opens through its stack.
    if (commandLine.word != core::StartWord::swPath || commandLine.paths.size() != 1 ||
        ws_.settings.DebugMode || pages::IsPdfName(commandLine.path) ||
        !core::RegularFileExists(commandLine.path))
        return;
    // Logged by its path, as a page file opened alone always is.
    prefetcher_->prepare(PrefetchKey::Of(pages::PageRef{commandLine.path, 0, 1}, ws_.settings),
                         ws_, commandLine.path);
}

std::optional<PreparedPage> MainWindow::takePreparedFile(const QString& path) {
    // A restore fills the page from its record while it is processed.
    if (crashRecovery_->restoring())
        return std::nullopt;
    const PrefetchKey key = PrefetchKey::Of(pages::PageRef{path, 0, 1}, ws_.settings);
    if (!prefetcher_->holds(key))
        return std::nullopt;
    std::optional<PreparedPage> page = prefetcher_->take(key);
    // A page that could not be read is read again, so that its failure is told as always.
    if (page && !page->loaded)
        return std::nullopt;
    return page;
}

void MainWindow::prefetchNext() {
    if (!queueActive() || closing_)
        return;
    const int next = queue_.nextWaiting(queue_.current());
    if (next < 0) {
        prefetcher_->discard();
        return;
    }
    // A key made of the settings now: a changed detector or setting drops what was prepared.
    prefetcher_->prepare(
        PrefetchKey::Of(queue_.at(next).ref, ws_.settings, queue_.at(next).sheetDpi), ws_);
}

void MainWindow::queueChanged(int page) {
    if (page >= 0)
        pageStrip_->pageChanged(page);
    else
        pageStrip_->pageChanged(queue_.current());
    pageStrip_->setVisible(queue_.size() > 1);
    validateControls();
}

std::optional<core::RecordedQueue> MainWindow::recordedQueue() const {
    if (!queueActive())
        return std::nullopt;
    core::RecordedQueue recorded;
    recorded.pages.reserve(static_cast<std::size_t>(queue_.size()));
    for (const QueuedPage& page : queue_.pages())
        recorded.pages.push_back(core::RecordedQueuePage{
            page.ref.path, page.ref.index, page.ref.count, static_cast<int>(page.state),
            page.reason, page.stamps, page.sheetDpi});
    recorded.current = queue_.current();
    return recorded;
}

core::LoadResult MainWindow::restoreQueue(const core::RecordedQueue& recorded) {
    std::vector<QueuedPage> pages;
    pages.reserve(recorded.pages.size());
    for (const core::RecordedQueuePage& p : recorded.pages)
        pages.push_back(QueuedPage{pages::PageRef{p.path, p.index, p.count},
                                   static_cast<QueuedPageState>(p.state), p.reason, p.stamps,
                                   p.sheetDpi});
    prefetcher_->discard();
    queue_.restore(std::move(pages), -1);
    // The open page is opened again below; until then it waits like the others.
    if (recorded.current >= 0)
        queue_.setState(recorded.current, QueuedPageState::Waiting);
    pageStrip_->queueReset();
    const int first = recorded.current >= 0 ? recorded.current : queue_.nextWaiting(-1);
    if (first < 0)
        return core::LoadResult::CannotOpen;
    if (!loadQueuedPage(first))
        return core::LoadResult::CannotDecode;
    // The open page keeps what was done with it: saved stays saved.
    if (recorded.current >= 0) {
        const auto state = static_cast<QueuedPageState>(
            recorded.pages[static_cast<std::size_t>(recorded.current)].state);
        if (state == QueuedPageState::Saved || state == QueuedPageState::Skipped) {
            queue_.setState(first, state);
            queueChanged(first);
        }
    }
    // Restored frames first; the next page is prepared once the restore is over.
    QTimer::singleShot(0, this, &MainWindow::prefetchNext);
    return core::LoadResult::Loaded;
}

void MainWindow::acceptFeederSheet(detect::Bitmap24 sheet, int dpi) {
    if (closing_ || sheet.isEmpty())
        return;
    sheetKeeper_->keep(std::move(sheet), dpi);
}

void MainWindow::feederSheetKept(const QString& path, int dpi, const QString& reason) {
    if (closing_) {
        QFile::remove(path);
        return;
    }
    if (path.isEmpty()) {
        log(QStringLiteral("A sheet of the document feeder could not be kept: ") + reason);
        host_->error(QStringLiteral("A sheet of the document feeder could not be kept: ") +
                     reason);
        return;
    }
    // A page being read or a box open: the sheet waits its turn.
    if (busy_ > 0 || QApplication::activeModalWidget()) {
        QTimer::singleShot(100, this,
                           [this, path, dpi, reason] { feederSheetKept(path, dpi, reason); });
        return;
    }
    QueuedPage sheet{pages::PageRef{path, 0, 1}, QueuedPageState::Waiting, QString(), 0, dpi};
    if (feederSheetsKept_++ == 0) {
        // The first sheet of a scan starts a new stack (the scan asked about unsaved stamps).
        prefetcher_->discard();
        removeSheetFiles();
        queue_.restore({sheet}, -1);
        pageStrip_->queueReset();
        log(QStringLiteral("Sheets of the document feeder are coming in"));
        moveOnFrom(-1);
        return;
    }
    std::vector<QueuedPage> pages = queue_.pages();
    pages.push_back(sheet);
    const int current = queue_.current();
    queue_.restore(std::move(pages), current);
    pageStrip_->model().pagesAppended(queue_.size() - 1);
    queueChanged(-1);
    if (queue_.current() < 0)
        moveOnFrom(-1); // the sheets before could not be read
    else
        prefetchNext();
}

void MainWindow::nameAsScannedPage() {
    core::PageDocument& doc = ws_.doc;
    doc.PageName = output::GetBaseFileName(ws_.baseNames);
    for (int j = 0; j < static_cast<int>(doc.Splits.size()); ++j) {
        doc.Splits[j].filename =
            output::AutomaticSplitName(doc.PageName, j + 1, ws_.settings.FileFormat);
        doc.Splits[j].directory = output::PageFolder(doc.PageName);
        output::CheckFileName(ws_, j);
    }
}

void MainWindow::removeSheetFiles() {
    for (const QueuedPage& page : queue_.pages())
        if (page.scannedSheet() && SheetKeeper::IsSheetFile(page.ref.path))
            QFile::remove(page.ref.path);
}

bool MainWindow::offerToKeepQueue() {
    if (!queueActive() || !crashRecovery_->keepsRecord())
        return false;
    const int left = queue_.count(QueuedPageState::Waiting) + (queue_.current() >= 0 ? 1 : 0);
    const auto answer = QMessageBox::question(
        this, QStringLiteral("Tilvane"),
        QStringLiteral("%1 pages of the stack are not done yet. Keep them for next time?")
            .arg(left),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return false;
    crashRecovery_->keepForNextStart();
    return true;
}

} // namespace tilvane::ui
