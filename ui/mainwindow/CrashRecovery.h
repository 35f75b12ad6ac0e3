#pragma once

#include "core/RecoveryRecord.h"
#include "core/Workspace.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QLockFile;

namespace tilvane::core {
class EngineHost;
class RecoveryWriter;
} // namespace tilvane::core

namespace tilvane::ui {

class MainWindow;

/// Keeps the open page and its splits in the state folder while the window works, and offers
/// them back at the next start after an unclean end (core/RecoveryRecord.h has the format).
///
/// The window tells it when a page leaves and arrives and when its controls are brought up to
/// date (which every change of the splits ends in); a drag on the page view is followed
/// through the view's own mouse moves. The record is serialised on the window's thread, at
/// most every kWriteIntervalMs and once more after the last change, and written on the
/// writer's thread. The page itself is kept by its path; a scanned page, which has none, is
/// kept as a PNG copy in the state folder, encoded on the writer's thread.
///
/// Only one window of the user keeps a record: the first takes the state folder's lock, and a
/// window that cannot get it (another one runs) neither writes nor asks. The lock of a window
/// that ended uncleanly is stale and taken over.
class CrashRecovery : public QObject {
    Q_OBJECT
  public:
    static constexpr int kWriteIntervalMs = 50;
    static const QString kQuestion;

    CrashRecovery(MainWindow& window, core::Workspace& ws, core::EngineHost& host,
                  QObject* pageView);
    /// The end of the window is a clean end: the record goes.
    ~CrashRecovery() override;

    /// True when this window keeps the record (it holds the lock).
    bool keepsRecord() const { return writer_ != nullptr; }
    /// True while a record is being restored.
    bool restoring() const { return restoring_.has_value(); }
    /// Where the record gets the stack of pages from (nothing while no stack is worked on).
    void setQueueSource(std::function<std::optional<core::RecordedQueue>()> source) {
        queueSource_ = std::move(source);
    }
    /// A clean close that keeps the stack of pages for the next start: the record is written
    /// now and stays.
    void keepForNextStart();
    static const QString kKeptQuestion;

    /// At the first showing: when a record was left by an unclean end, asks whether to restore
    /// it and does so on Yes. A damaged or unknown record is logged and removed.
    void offerRestore();
    /// Called where a new page would be detected: during a restore, fills the document from
    /// the record instead and returns true; otherwise returns false.
    bool fillRestoredPage();

    /// The page is about to be replaced: nothing is written until the next one has arrived.
    void pageLeaving();
    /// A page file was opened (`path`), or the attempt left no page (empty `path`).
    void pageArrived(const QString& path);
    /// A scanned page arrived: the document's page bitmap is copied now and kept.
    void scannedPageArrived();
    /// Something in the document may have changed.
    void documentTouched();
    /// "Save all" wrote every stamp: nothing would be lost now.
    void allSaved();
    /// The window closes normally.
    void cleanEnd();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Origin {
        QString sourcePath;
        QString keptCopy;
    };
    void writeNow();
    core::RecoveryRecord currentRecord() const;
    /// Restores a record that holds a stack of pages.
    void restoreQueue();
    void log(const QString& text);

    MainWindow& window_;
    core::Workspace& ws_;
    core::EngineHost& host_;
    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<core::RecoveryWriter> writer_;
    QTimer timer_;
    QElapsedTimer sinceWrite_;
    std::optional<Origin> origin_; ///< where the page in the document comes from
    QByteArray lastBytes_;         ///< the record as last handed to the writer
    std::optional<core::RecoveryRecord> restoring_;
    std::function<std::optional<core::RecordedQueue>()> queueSource_;
    bool keptForNextStart_ = false; ///< the clean end leaves the record in place
    bool restoreDoesNotFit_ = false; ///< the page read back is not the page of the record
};

} // namespace tilvane::ui
