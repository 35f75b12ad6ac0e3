#pragma once

#include "core/PageDocument.h"
#include "core/StampFrame.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace tilvane::core {

/// The record kept in the state folder while the window works, from which the next start
/// restores what an unclean end would otherwise lose.
///
/// On disk it is one JSON object:
///
///     { "format": "tilvane-recovery", "version": 1, "page": { ... } }
///
/// "page" holds where the page comes from ("source": the page file's path, or "copy": the
/// file name of the kept copy of a scanned page in the state folder), "name" (PageName),
/// "dpi", "width", "height", "selected", "layoutChanged", "counterAdvanced" and "splits",
/// one object per split with every field of the split record. Other members are left for
/// later versions of the program to add; readers ignore members they do not know. "queue",
/// when present, is the stack of pages the window works through: "pages", one object per page
/// with "path", "index" and "count" (which page of which file), "state" and "reason"
/// (QueuedPageState as a number, and why a page failed), "stamps" (how many were saved from
/// it), "sheetDpi" (a scanned sheet kept in the state folder and its resolution, 0 for a file); "current" (the open page, or -1) and "keptAtClose" (the user kept it when closing). A record of another format or of a higher version is refused as a whole.
///
/// Geometry is kept in the full precision of the split record: each coordinate is a string
/// holding the shortest decimal that reads back as the same long double. Texts that are not
/// well-formed UTF-16 (file names holding bytes that are not UTF-8, see DecodeFileName) are
/// kept as { "bytes": base64 of their bytes }, so that they too come back unchanged.
inline constexpr int kRecoveryRecordVersion = 1;

/// The page part of a recovery record.
struct RecordedPage {
    QString sourcePath; ///< the page file the page was opened from; empty for a scan
    QString keptCopy;   ///< file name of the scanned page's copy in the state folder, or empty
    QString pageName;
    int pageDPI = 96;
    int pageWidth = 0;
    int pageHeight = 0;
    int selected = -1;
    bool layoutChanged = false;
    bool counterAdvanced = false;
    std::vector<StampFrame> splits;
};

/// One page of a recorded queue: page `index` of the `count` pages of the file at `path`.
struct RecordedQueuePage {
    QString path;
    int index = 0;
    int count = 1;
    int state = 0; ///< the window's QueuedPageState as a number
    QString reason;
    int stamps = 0;
    int sheetDpi = 0; ///< a feeder sheet kept in the state folder, scanned at this DPI; 0 else
};

/// The queue part of a recovery record.
struct RecordedQueue {
    std::vector<RecordedQueuePage> pages;
    int current = -1;
    bool keptAtClose = false;
};

/// Far more pages than any queue holds; a record claiming more is damaged.
inline constexpr int kMaxRecordedQueuePages = 1000000;
/// The highest state number a recorded page may have.
inline constexpr int kMaxRecordedQueueState = 4;

struct RecoveryRecord {
    RecordedPage page;
    std::optional<RecordedQueue> queue;
};

/// The page of `doc` as a record would keep it, with where it came from.
RecordedPage CaptureRecordedPage(const PageDocument& doc, const QString& sourcePath,
                                 const QString& keptCopy);

/// Puts what CaptureRecordedPage took back into `doc` (the page bitmap is the caller's); the
/// page name counts as not typed over.
void ApplyRecordedPage(const RecordedPage& page, PageDocument& doc);

/// The record as the bytes of its file (compact UTF-8 JSON).
QByteArray SerializeRecoveryRecord(const RecoveryRecord& record);

/// Reads a record. Returns nothing for bytes that are not a record of this program, of a
/// version it does not know, or that are damaged in any field (a number out of its range, a
/// missing member, a selection outside the split list); `why` then says what was wrong in a
/// few words for the log.
std::optional<RecoveryRecord> ParseRecoveryRecord(const QByteArray& bytes, QString* why = nullptr);

} // namespace tilvane::core
