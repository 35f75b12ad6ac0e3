/*
 * Holds the pages as a vector plus the open page's index, with -1 for none. Each setter ignores an
 * index out of range, and counts and totals are recomputed from the vector on each call.
 * QueueSummary builds the closing sentence from those counts.
 */
#include "PageQueue.h"

#include <QDir>

#include <algorithm>
#include <utility>

namespace tilvane::ui {

void PageQueue::clear() {
    pages_.clear();
    current_ = -1;
}

int PageQueue::append(const std::vector<pages::PageRef>& refs) {
    const int first = size();
    pages_.reserve(pages_.size() + refs.size());
    for (const pages::PageRef& ref : refs)
        pages_.push_back(QueuedPage{ref, QueuedPageState::Waiting, QString(), 0, 0});
    return first;
}

void PageQueue::setCurrent(int i) {
    // Only a page still Open goes back to waiting. A page the window marked Saved, Skipped or
    // Failed keeps its state, and reselecting the same page changes nothing.
    if (current_ >= 0 && current_ < size() && current_ != i &&
        pages_[static_cast<std::size_t>(current_)].state == QueuedPageState::Open)
        pages_[static_cast<std::size_t>(current_)].state = QueuedPageState::Waiting;
    current_ = (i >= 0 && i < size()) ? i : -1;
    if (current_ >= 0)
        setState(current_, QueuedPageState::Open);
}

void PageQueue::setState(int i, QueuedPageState state, const QString& reason) {
    if (i < 0 || i >= size())
        return;
    QueuedPage& page = pages_[static_cast<std::size_t>(i)];
    page.state = state;
    page.reason = reason;
}

void PageQueue::setStampsSaved(int i, int stamps) {
    if (i >= 0 && i < size())
        pages_[static_cast<std::size_t>(i)].stamps = stamps;
}

int PageQueue::nextWaiting(int from) const {
    const int n = size();
    for (int step = 1; step <= n; ++step) {
        // Wraps around, and -1 starts at page 0. With 5 pages and from 3 it checks 4, 0, 1, 2 and
        // then 3 itself. With no pages the loop never runs, so there is no modulo by zero.
        const int i = ((from < 0 ? -1 : from) + step) % n;
        if (i >= 0 && pages_[static_cast<std::size_t>(i)].state == QueuedPageState::Waiting)
            return i;
    }
    return -1;
}

int PageQueue::count(QueuedPageState state) const {
    return static_cast<int>(std::count_if(pages_.begin(), pages_.end(),
                                          [state](const QueuedPage& p) { return p.state == state; }));
}

int PageQueue::stampsSaved() const {
    int total = 0;
    for (const QueuedPage& p : pages_)
        total += p.stamps;
    return total;
}

void PageQueue::restore(std::vector<QueuedPage> pages, int current) {
    pages_ = std::move(pages);
    // Only the index is checked; the page states are taken as they were kept.
    current_ = (current >= 0 && current < size()) ? current : -1;
}

QString QueueSummary(const PageQueue& queue, const QString& outputFolder) {
    const int pages = queue.count(QueuedPageState::Saved);
    const int stamps = queue.stampsSaved();
    QString text = QStringLiteral("All pages done: %1 %2 and %3 %4 saved to %5")
                       .arg(pages)
                       .arg(pages == 1 ? QStringLiteral("page") : QStringLiteral("pages"))
                       .arg(stamps)
                       .arg(stamps == 1 ? QStringLiteral("stamp") : QStringLiteral("stamps"))
                       .arg(QDir::toNativeSeparators(outputFolder));
    const int skipped = queue.count(QueuedPageState::Skipped);
    const int failed = queue.count(QueuedPageState::Failed);
    if (skipped > 0 || failed > 0)
        text += QStringLiteral(" (%1 skipped, %2 could not be opened)").arg(skipped).arg(failed);
    return text + QLatin1Char('.');
}

} // namespace tilvane::ui
