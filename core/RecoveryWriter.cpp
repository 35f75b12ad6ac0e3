/*
 * Runs one worker thread that drains a queue of tasks guarded by a single mutex. The public calls
 * only edit the deque and notify wake_. run takes the front task, performs it with the lock
 * released, and signals idle_ once the queue is empty and nothing is in progress. Only the worker
 * touches the files and copyInRecord_, so the cleanup of stale copies after a record follows that
 * record's successful write.
 */
#include "RecoveryWriter.h"

#include "core/RecoveryStore.h"

#include <QFile>

#include <algorithm>
#include <utility>

namespace tilvane::core {

// thread_ is declared last, so the folder, callback and synchronisation members already exist when
// run starts on the new thread.
RecoveryWriter::RecoveryWriter(QString stateFolder, FailureFn failed)
    : folder_(std::move(stateFolder)), failed_(std::move(failed)), thread_([this] { run(); }) {}

// stop_ is set under the lock so run cannot miss the wake. run leaves only once the queue is
// empty, so join waits for all queued work.
RecoveryWriter::~RecoveryWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void RecoveryWriter::writeRecord(QByteArray bytes, QString keptCopy) {
    {
        std::lock_guard lock(mutex_);
        // Only a record at the very back is replaced. With [Copy, Record A], a new record B
        // replaces A and still comes after the copy. With [Record A, Copy], B is appended and A is
        // still written.
        if (!tasks_.empty() && tasks_.back().kind == Task::Kind::Record) {
            tasks_.back().bytes = std::move(bytes);
            tasks_.back().name = std::move(keptCopy);
            return;
        }
        tasks_.push_back(Task{Task::Kind::Record, std::move(bytes), std::move(keptCopy), {}});
    }
    wake_.notify_all();
}

void RecoveryWriter::writeCopy(QString fileName, EncodeFn encode) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(Task{Task::Kind::Copy, {}, std::move(fileName), std::move(encode)});
    }
    wake_.notify_all();
}

void RecoveryWriter::removeAll() {
    {
        std::lock_guard lock(mutex_);
        // Every waiting task is dropped before the removal is queued, because the removal would
        // delete their results anyway.
        tasks_.clear();
        tasks_.push_back(Task{Task::Kind::Remove, {}, {}, {}});
    }
    wake_.notify_all();
}

void RecoveryWriter::removeRecord() {
    {
        std::lock_guard lock(mutex_);
        // Waiting copies are kept, since records to come may still refer to them.
        std::erase_if(tasks_, [](const Task& t) { return t.kind == Task::Kind::Record; });
        tasks_.push_back(Task{Task::Kind::RemoveRecord, {}, {}, {}});
    }
    wake_.notify_all();
}

void RecoveryWriter::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    // Waiting on busy_ as well covers the task that has already been taken off the queue but is
    // still being performed.
    idle_.wait(lock, [this] { return tasks_.empty() && !busy_; });
}

void RecoveryWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
        // Reached only when stop_ is set, because the wait returns otherwise only for a non-empty
        // queue.
        if (tasks_.empty()) // stopping, and nothing is left to do
            return;
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        busy_ = true;
        // Unlocked while performing, so the window's calls can queue work during a slow write.
        lock.unlock();
        perform(task);
        lock.lock();
        busy_ = false;
        // Notified only when the queue is empty, because waitUntilIdle needs an empty queue and no
        // task in progress.
        if (tasks_.empty())
            idle_.notify_all();
    }
}

void RecoveryWriter::perform(Task& task) {
    QString reason;
    switch (task.kind) {
    case Task::Kind::Record:
        // On failure, copyInRecord_ and the copies stay untouched, so copies named by the last
        // record on disk survive.
        if (!WriteFileDurably(folder_ + kRecoveryRecordFile, task.bytes, &reason)) {
            failed_(QStringLiteral("The recovery record could not be written to ") + folder_ +
                    QStringLiteral(": ") + reason);
            return;
        }
        // The cleanup runs only when the copy the record names differs from the last one. Two
        // records in a row naming "page-3.png" clean up once. A record naming no copy runs the
        // cleanup every time and removes all copies.
        if (task.name != copyInRecord_ || copyInRecord_.isEmpty()) {
            RemoveRecoveryFiles(folder_, task.name, true);
            copyInRecord_ = task.name;
        }
        return;
    case Task::Kind::Copy: {
        // The encoder runs here on the writer's thread and fills `reason` itself when it returns
        // an empty result.
        const QByteArray bytes = task.encode(&reason);
        if (bytes.isEmpty() || !WriteFileDurably(folder_ + task.name, bytes, &reason))
            failed_(QStringLiteral("The copy of the scanned page could not be kept in ") + folder_ +
                    QStringLiteral(": ") + reason);
        return;
    }
    case Task::Kind::Remove:
        RemoveRecoveryFiles(folder_);
        // Cleared so that the next record written runs its cleanup again.
        copyInRecord_.clear();
        return;
    case Task::Kind::RemoveRecord:
        // A copy written for a record that was dropped here is still the page's copy.
        QFile::remove(folder_ + kRecoveryRecordFile);
        return;
    }
}

} // namespace tilvane::core
