#pragma once

#include "app/split/SplitOptions.h"
#include "core/Settings.h"

#include <QByteArray>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tilvane::app {

/// Names of stamp files written or being written by this run, so that two pages of the run
/// that produce the same name (page.jpg from two folders) are never written over each other
/// without --overwrite.
class NameReservations {
public:
    /// True when `path` was free and is now reserved.
    bool reserve(const QString& path);

private:
    QMutex mutex_;
    QSet<QString> paths_;
};

/// What became of one page.
struct PageOutcome {
    bool pageFailed = false;   ///< the page could not be read
    int stamps = 0;            ///< splits found
    int written = 0;           ///< stamp files written
    QStringList failures;      ///< one line per failure, for standard error
    QByteArray json;           ///< the page's JSON object (one line), when asked for
};

/// Opens, detects, names and (unless detect-only) writes the stamps of one page with the
/// same engine operations as the window. Never writes any settings file.
PageOutcome RunPage(const QString& path, const SplitOptions& options, const core::Settings& settings,
                    NameReservations& reservations);

} // namespace tilvane::app
