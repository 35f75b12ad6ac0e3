#pragma once

#include "pages/PageRef.h"

#include <QString>

#include <vector>

namespace tilvane::ui {

/// Where a page of the queue stands. The numbers are kept in the recovery record.
enum class QueuedPageState {
    Waiting = 0, ///< not opened yet
    Open = 1,    ///< the page in the window
    Saved = 2,   ///< its stamps were saved
    Skipped = 3, ///< the user moved on without saving
    Failed = 4,  ///< it could not be loaded; `reason` says why
};

struct QueuedPage {
    pages::PageRef ref;
    QueuedPageState state = QueuedPageState::Waiting;
    QString reason;
    int stamps = 0;   ///< stamps saved from it
    int sheetDpi = 0; ///< a feeder sheet kept in the state folder, scanned at this DPI; 0 else

    bool scannedSheet() const { return sheetDpi > 0; }
};

/// The stack of album pages the window works through, one page open at a time. Plain data:
/// the window decides when pages open and close and tells the queue.
class PageQueue {
  public:
    void clear();
    /// Appends pages in the given order; returns the index of the first one appended.
    int append(const std::vector<pages::PageRef>& refs);

    int size() const { return static_cast<int>(pages_.size()); }
    bool isEmpty() const { return pages_.empty(); }
    const QueuedPage& at(int i) const { return pages_[static_cast<std::size_t>(i)]; }
    const std::vector<QueuedPage>& pages() const { return pages_; }

    /// The open page, or -1.
    int current() const { return current_; }
    /// Makes page `i` the open one (-1: none). A page left open that nothing else marked goes
    /// back to waiting.
    void setCurrent(int i);
    void setState(int i, QueuedPageState state, const QString& reason = {});
    void setStampsSaved(int i, int stamps);

    /// The first waiting page after `from`, else the first waiting one before it; -1 when no
    /// page waits.
    int nextWaiting(int from) const;
    /// Counts of pages in `state`.
    int count(QueuedPageState state) const;
    /// Stamps saved from every page.
    int stampsSaved() const;

    /// Puts back a queue kept earlier (the window's recovery record).
    void restore(std::vector<QueuedPage> pages, int current);

  private:
    std::vector<QueuedPage> pages_;
    int current_ = -1;
};

/// The window's closing line after the last page: how many pages and stamps were saved, and
/// where, with the pages skipped or failed when there are any.
QString QueueSummary(const PageQueue& queue, const QString& outputFolder);

} // namespace tilvane::ui
