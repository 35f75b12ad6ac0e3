#pragma once

#include "core/Workspace.h"
#include "output/StampMeasure.h"

#include <QDateTime>
#include <QString>

namespace tilvane::output {

/// What is told about one written stamp, in its file's metadata and in the manifest.
struct StampRecord {
    QString file;       ///< the stamp's file name, without folder
    QString page;       ///< the page's file name, without folder (a scan's base name)
    int pageNumber = 1; ///< the page's number within its file (1 for single-page files)
    StampMillimetres mm;
    double angle = 0;   ///< degrees in (-180, 180], positive clockwise
    int turn = 0;       ///< quarter turn in degrees clockwise
    bool flipHorizontal = false;
    bool flipVertical = false;
    int dpi = 0;
    QString description;
    QDateTime written; ///< local time with its offset
};

/// The record of split `index` of the workspace's page, written at `when` into `file`.
StampRecord DescribeStamp(const core::Workspace& ws, int index, const QString& file,
                          const QDateTime& when);

/// The time a stamp is written: now, in local time; or, when the environment sets
/// SOURCE_DATE_EPOCH (seconds since 1970, the convention of reproducible builds), that time in
/// UTC, so that runs which must give the same bytes do.
QDateTime WrittenNow();

/// "none", "horizontal", "vertical" or "horizontal and vertical".
QString FlipText(bool horizontal, bool vertical);

/// The time as ISO 8601 with seconds and the offset from UTC: "2026-12-14T16:29:10+01:00".
QString IsoDateTime(const QDateTime& when);

} // namespace tilvane::output
