#include "CrashRecovery.h"

#include "core/EngineHost.h"
#include "core/FileName.h"
#include "core/FileSystem.h"
#include "core/Folders.h"
#include "core/PageLoader.h"
#include "core/RecoveryStore.h"
#include "core/RecoveryWriter.h"
#include "output/PngEncoder.h"
#include "output/SplitNames.h"
#include "output/Splitter.h"
#include "ui/mainwindow/MainWindow.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QMouseEvent>

#include <limits>
#include <memory>
#include <utility>

namespace tilvane::ui {

const QString CrashRecovery::kQuestion = QStringLiteral(
    "Tilvane was not closed properly. Restore the page and its frames as they were?");

const QString CrashRecovery::kKeptQuestion =
    QStringLiteral("Continue with the pages left from last time?");

CrashRecovery::CrashRecovery(MainWindow& window, core::Workspace& ws, core::EngineHost& host,
                             QObject* pageView)
    : window_(window), ws_(ws), host_(host), folder_(core::StateFolder()) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &CrashRecovery::writeNow);
    if (!core::ForceFolder(folder_)) {
        log(QStringLiteral("No recovery record is kept: the folder %1 cannot be made")
                .arg(core::DisplayFileName(folder_)));
        return;
    }
    auto lock = std::make_unique<QLockFile>(folder_ + core::kInstanceLockFile);
    // Held for as long as the window lives, however long that is; only a lock whose process
    // is gone is stale.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        log(QStringLiteral("No recovery record is kept: another Tilvane window keeps it"));
        return;
    }
    lock_ = std::move(lock);
    writer_ = std::make_unique<core::RecoveryWriter>(folder_, [this](const QString& what) {
        QMetaObject::invokeMethod(
            this, [this, what] { log(what); }, Qt::QueuedConnection);
    });
    sinceWrite_.start();
    // A drag changes a split on every move without telling the window until the release.
    pageView->installEventFilter(this);
}

CrashRecovery::~CrashRecovery() {
    cleanEnd();
}

void CrashRecovery::log(const QString& text) {
    window_.log(text);
}

void CrashRecovery::offerRestore() {
    if (!writer_)
        return;
    QString why;
    const std::optional<QByteArray> bytes = core::ReadRecordFile(folder_, &why);
    if (!bytes) {
        if (!why.isEmpty()) {
            log(QStringLiteral("The recovery record was ignored: ") + why);
            writer_->removeAll();
        }
        return;
    }
    std::optional<core::RecoveryRecord> record = core::ParseRecoveryRecord(*bytes, &why);
    if (!record) {
        log(QStringLiteral("The recovery record was ignored: ") + why);
        qWarning("Tilvane: the recovery record was ignored: %s", qUtf8Printable(why));
        writer_->removeAll();
        return;
    }
    const bool kept = record->queue && record->queue->keptAtClose;
    const auto answer =
        QMessageBox::question(&window_, QStringLiteral("Tilvane"), kept ? kKeptQuestion : kQuestion,
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes) {
        writer_->removeAll();
        return;
    }
    if (record->queue) {
        restoring_ = std::move(record);
        restoreQueue();
        return;
    }
    const core::RecordedPage& page = record->page;
    const QString file = page.keptCopy.isEmpty() ? page.sourcePath : folder_ + page.keptCopy;
    if (!core::RegularFileExists(file)) {
        host_.error(page.keptCopy.isEmpty()
                        ? QStringLiteral("The page cannot be restored: its file %1 is gone.")
                              .arg(core::DisplayFileName(file))
                        : QStringLiteral("The page cannot be restored: the copy of the scanned "
                                         "page is gone."));
        writer_->removeAll();
        return;
    }
    restoring_ = std::move(record);
    restoreDoesNotFit_ = false;
    const core::LoadResult result = window_.openImageFile(file);
    const bool didNotFit = restoreDoesNotFit_;
    restoring_.reset();
    restoreDoesNotFit_ = false;
    if (result != core::LoadResult::Loaded) {
        writer_->removeAll();
    } else if (didNotFit) {
        host_.warn(QStringLiteral("The page file %1 has changed since; its frames cannot be "
                                  "restored and were found again.")
                       .arg(core::DisplayFileName(file)));
    } else {
        log(QStringLiteral("Page and frames restored after an unclean end"));
    }
}

void CrashRecovery::restoreQueue() {
    restoreDoesNotFit_ = false;
    const core::RecordedQueue queue = *restoring_->queue;
    // The open page's frames come back only onto that page; another page opened instead
    // (its file is gone) is found afresh.
    if (queue.current < 0)
        restoreDoesNotFit_ = true;
    const core::LoadResult result = window_.restoreQueue(queue);
    const bool didNotFit = restoreDoesNotFit_;
    restoring_.reset();
    restoreDoesNotFit_ = false;
    if (result != core::LoadResult::Loaded) {
        host_.warn(QStringLiteral("The pages left from last time cannot be opened."));
        writer_->removeAll();
    } else if (didNotFit && queue.current >= 0) {
        host_.warn(QStringLiteral("The open page has changed since; its frames cannot be "
                                  "restored and were found again."));
    } else {
        log(QStringLiteral("The stack of pages was restored"));
    }
}

bool CrashRecovery::fillRestoredPage() {
    if (!restoring_)
        return false;
    core::PageDocument& doc = ws_.doc;
    const core::RecordedPage& page = restoring_->page;
    if (restoreDoesNotFit_ || doc.PageBitmap.width() != page.pageWidth ||
        doc.PageBitmap.height() != page.pageHeight) {
        restoreDoesNotFit_ = true;
        return false;
    }
    // The run that ended uncleanly never wrote its settings, so its count of pages is lost;
    // the page counts here, or the hints would greet the user as new.
    if (ws_.settings.ProcessCount < std::numeric_limits<int>::max())
        ws_.settings.ProcessCount += 1;
    core::ApplyRecordedPage(page, doc);
    output::DrawSplits(ws_, host_, false, -1);
    // Extraction marks every stamp unsaved and checks its name; the record knows which were
    // saved. Names are checked against the folder as it is now; a saved state stays.
    doc.Splits = page.splits;
    for (int i = 0; i < static_cast<int>(doc.Splits.size()); ++i) {
        const core::FileNameResult state = doc.Splits[i].nameinfo;
        if (state != core::FileNameResult::fnSaved &&
            state != core::FileNameResult::fnSavedSeparately)
            output::CheckFileName(ws_, i);
    }
    return true;
}

void CrashRecovery::pageLeaving() {
    timer_.stop();
    origin_.reset();
}

void CrashRecovery::pageArrived(const QString& path) {
    if (!writer_)
        return;
    if (path.isEmpty() || ws_.doc.PageWidth <= 0) {
        // The old page went and no new one came: nothing is left to lose.
        origin_.reset();
        lastBytes_.clear();
        writer_->removeAll();
        return;
    }
    const QFileInfo info(path);
    if (QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(folder_) &&
        core::IsKeptCopyName(info.fileName()))
        origin_ = Origin{QString(), info.fileName()}; // the kept copy of a scan, read back
    else
        origin_ = Origin{QFileInfo(path).absoluteFilePath(), QString()};
    documentTouched();
}

void CrashRecovery::scannedPageArrived() {
    if (!writer_)
        return;
    if (ws_.doc.PageWidth <= 0 || ws_.doc.PageBitmap.isEmpty()) {
        pageArrived(QString());
        return;
    }
    // The encoder works on a copy of its own: the document's page may be replaced or freed
    // while it runs.
    auto page = std::make_shared<const detect::Bitmap24>(ws_.doc.PageBitmap);
    const int dpi = ws_.doc.PageDPI;
    const QString name = core::KeptCopyName(QDateTime::currentMSecsSinceEpoch());
    writer_->writeCopy(name, [page, dpi](QString* reason) {
        QByteArray png;
        if (!output::EncodePng(*page, dpi, &png, reason))
            png.clear();
        return png;
    });
    origin_ = Origin{QString(), name};
    documentTouched();
}

void CrashRecovery::documentTouched() {
    if (!writer_ || !origin_ || timer_.isActive())
        return;
    // At most one record every interval; the change is written once the interval since the
    // last one is over, and always after the handler that made it has finished.
    const qint64 waited = sinceWrite_.elapsed();
    timer_.start(waited >= kWriteIntervalMs ? 0 : static_cast<int>(kWriteIntervalMs - waited));
}

void CrashRecovery::writeNow() {
    const core::PageDocument& doc = ws_.doc;
    if (!writer_ || !origin_ || doc.PageWidth <= 0 || doc.PageBitmap.isEmpty())
        return;
    sinceWrite_.restart();
    QByteArray bytes = core::SerializeRecoveryRecord(currentRecord());
    if (bytes == lastBytes_)
        return;
    lastBytes_ = bytes;
    writer_->writeRecord(std::move(bytes), origin_->keptCopy);
}

core::RecoveryRecord CrashRecovery::currentRecord() const {
    core::RecoveryRecord record{
        core::CaptureRecordedPage(ws_.doc, origin_->sourcePath, origin_->keptCopy),
        queueSource_ ? queueSource_() : std::nullopt};
    return record;
}

void CrashRecovery::allSaved() {
    if (!writer_ || !origin_)
        return;
    // The state just saved counts as written, so that only a later change brings the record
    // back; pages of a stack still waiting keep it.
    timer_.stop();
    const core::RecoveryRecord record = currentRecord();
    lastBytes_ = core::SerializeRecoveryRecord(record);
    if (record.queue)
        writer_->writeRecord(QByteArray(lastBytes_), origin_->keptCopy);
    else
        writer_->removeRecord();
}

void CrashRecovery::keepForNextStart() {
    const core::PageDocument& doc = ws_.doc;
    if (!writer_ || !origin_ || doc.PageWidth <= 0 || doc.PageBitmap.isEmpty() || !queueSource_)
        return;
    core::RecoveryRecord record = currentRecord();
    if (!record.queue)
        return;
    record.queue->keptAtClose = true;
    timer_.stop();
    writer_->writeRecord(core::SerializeRecoveryRecord(record), origin_->keptCopy);
    writer_->waitUntilIdle();
    keptForNextStart_ = true;
}

void CrashRecovery::cleanEnd() {
    if (!writer_)
        return;
    timer_.stop();
    origin_.reset();
    lastBytes_.clear();
    if (!keptForNextStart_)
        writer_->removeAll();
    writer_->waitUntilIdle();
}

bool CrashRecovery::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove &&
        static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton)
        documentTouched();
    return QObject::eventFilter(watched, event);
}

} // namespace tilvane::ui
