#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tilvane::core {

/// Writes the recovery record and the kept page copies into the state folder on a thread of
/// its own, so that a slow disk (a flush can take a while) or a page copy being encoded never
/// holds up the window.
///
/// The work is done in the order it was asked for, with one shortcut: a record asked for while
/// an earlier record still waits replaces it, since only the newest matters. So a burst of
/// edits costs at most one write in progress and one waiting, and a record that refers to a
/// page copy is written only after that copy.
class RecoveryWriter {
  public:
    /// Encodes a page copy; runs on the writer's thread and must own everything it reads.
    /// An empty result is a failure.
    using EncodeFn = std::function<QByteArray(QString* reason)>;
    /// Told about every write that failed; called on the writer's thread.
    using FailureFn = std::function<void(const QString& what)>;

    RecoveryWriter(QString stateFolder, FailureFn failed);
    /// Finishes everything asked for, then stops the thread.
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    /// Replaces the record file with `bytes`. Page copies other than `keptCopy` are removed
    /// once the record no longer needs them.
    void writeRecord(QByteArray bytes, QString keptCopy);
    /// Writes a page copy under `fileName` in the state folder.
    void writeCopy(QString fileName, EncodeFn encode);
    /// Removes the record and every page copy. Records and copies still waiting are dropped.
    void removeAll();
    /// Removes the record only; the page copies stay for records to come. Records still
    /// waiting are dropped.
    void removeRecord();
    /// Returns once everything asked for so far is done.
    void waitUntilIdle();

  private:
    struct Task {
        enum class Kind { Record, Copy, Remove, RemoveRecord } kind;
        QByteArray bytes;
        QString name;
        EncodeFn encode;
    };
    void run();
    void perform(Task& task);

    const QString folder_;
    const FailureFn failed_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Task> tasks_;
    bool busy_ = false;
    bool stop_ = false;
    QString copyInRecord_; ///< the copy the last written record refers to (writer thread only)
    std::thread thread_;
};

} // namespace tilvane::core
