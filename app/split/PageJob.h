#pragma once

#include "app/split/PageBudget.h"
#include "app/split/SplitOptions.h"
#include "core/Settings.h"
#include "pages/PageRef.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <set>

namespace tilvane::app {

/// Names of stamp files written or being written by this run, so that two pages of the run
/// that produce the same name (page.jpg from two folders) are never written over each other
/// without --overwrite. Pages reserve their names in the order given, whatever order they
/// finish detection in, so that parallel pages keep the names a serial run gives them.
class NameReservations {
  public:
    /// Blocks until every page before `page` (index in the order given) has finished.
    void waitForTurn(int page);
    /// True when `path` was free and is now reserved.
    bool reserve(const QString& path);
    /// Marks `page` as done with its reservations (or as having none to make).
    void finishTurn(int page);

  private:
    std::mutex mutex_;
    std::condition_variable turn_;
    int next_ = 0;           ///< first page not yet finished
    std::set<int> finished_; ///< finished pages beyond next_
    QSet<QString> paths_;
};

/// What became of one page.
struct PageOutcome {
    bool pageFailed = false; ///< the page could not be read
    int stamps = 0;          ///< splits found
    int written = 0;         ///< stamp files written
    QStringList failures;    ///< one line per failure, for standard error
    QByteArray json;         ///< the page's JSON object (one line), when asked for
};

/// Opens, detects, names and (unless detect-only) writes the stamps of `page`, page `index`
/// of the run (the pages of the paths given, see ExpandPagePaths), with the same engine
/// operations as the window. The page is decoded only once `budget` admits it. Never writes
/// any settings file.
PageOutcome RunPage(int index, const pages::PageRef& page, const SplitOptions& options,
                    const core::Settings& settings, NameReservations& reservations,
                    PageBudget& budget);

/// How the command line names a page in its messages: the path for a one-page file,
/// "page 3 of PATH" for a page of a file of several.
QString PageText(const pages::PageRef& page);

/// An engine message as the command line prints it: the message, and for the diagnostic
/// texts of the engine what happened in plain words. `stamp` is the 0-based index of the
/// stamp being written, -1 while the page is read and examined.
QString ExplainEngineMessage(const QString& text, int stamp);

} // namespace tilvane::app
