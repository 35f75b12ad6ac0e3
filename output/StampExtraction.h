#pragma once

#include "core/EngineHost.h"
#include "core/StampFrame.h"
#include "core/Workspace.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace tilvane::output {

/// Sampling of the page during extraction: nearest pixel; the plain mean of a 2x2 block;
/// bilinear interpolation with fractional weights.
enum class AntiAlias : int { aaNone = 0, aaBilinear = 1, aaResample = 2 };

/// The four corners of a split rounded to whole page pixels: 0 = top-left, 1 = top-right,
/// 2 = bottom-left, 3 = bottom-right of the unturned rectangle.
struct StampCorners {
    int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0, Y3 = 0;
};

/// Width and height of a preview.
struct PreviewDims {
    int width = 0;
    int height = 0;
};

/// The preview size of a `width` x `height` bitmap (both > 0): 250 high and
/// Round(width * 250 / height) wide; when that is wider than 700 (call it w), 700 wide and
/// Round(700 / w * 250) high. Either side may come out 0 for extreme shapes.
PreviewDims PreviewSize(int width, int height);

/// Cuts split `nr` out of the page into an upright stamp bitmap and its preview image.
///
/// The corners are whole page pixels; `width`, `height` the split's rounded size. The
/// quarter turn is folded into the flags (rotRight/rotLeft exchange the output axes);
/// `flipHorz` mirrors the output top to bottom, `flipVert` left to right. The page box
/// [min(X0,X2), max(X1,X3)) x [min(Y0,Y1), max(Y2,Y3)) is sampled, white outside the page.
/// With `thumbOnly` the output is produced directly at preview size. On success the split's
/// stamp bitmap and preview image are replaced (arrays grown to nr + 1 when shorter), its
/// `changed` is set and its name re-checked, a "split time: <n>ms" line goes to the host's
/// debug log, and true is returned.
///
/// Failure values: false and nothing changed for an index outside the list, a zero or
/// negative size (also after preview scaling) and an output beyond the bitmap limits. A
/// failure to allocate is reported through host.message and leaves the old stamp. On every
/// failure `reason`, when given, says in plain words why no stamp was made.
bool ExtractStamp(core::Workspace& ws, core::EngineHost& host, const StampCorners& corners, int nr,
                  int width, int height, bool flipHorz, bool flipVert, core::Rotations rotate,
                  AntiAlias antiAlias, bool thumbOnly, QString* reason = nullptr);

/// A stamp's bitmaps outside the page's document while it is cut out on another thread: on
/// the way in the old ones (written over when they have the new size), on the way out the new.
struct StampSlots {
    std::unique_ptr<core::StampBitmap> stamp;
    std::unique_ptr<detect::Bitmap24> preview;
};

/// What a cut has to tell: the messages for host.message in order, and why no stamp was made.
struct CutNotes {
    QStringList messages;
    QString reason;
};

/// The part of ExtractStamp that touches neither the document nor the host, so that stamps
/// can be cut out of `page` on several threads at once: on success `bitmaps` hold the new stamp
/// and preview; on failure `notes.reason` says why.
bool CutStamp(const detect::Bitmap24& page, const StampCorners& corners, int nr, int width,
              int height, bool flipHorz, bool flipVert, core::Rotations rotate, AntiAlias antiAlias,
              bool thumbOnly, StampSlots& bitmaps, CutNotes& notes);

/// Moves split `nr`'s stamp and preview (when it has them) out of the document into `bitmaps`.
void TakeSlots(core::PageDocument& doc, int nr, StampSlots& bitmaps);

/// The rest of ExtractStamp once CutStamp is over, on the document's thread: reports the
/// messages, puts the bitmaps into the document (the old ones back after a failed cut), marks
/// the split changed, re-checks its name and logs the time since `started`.
bool PlaceStamp(core::Workspace& ws, core::EngineHost& host, int nr, bool cut, StampSlots& bitmaps,
                const CutNotes& notes, std::chrono::steady_clock::time_point started,
                QString* reason);

} // namespace tilvane::output
