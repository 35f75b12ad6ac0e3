/*
 * Bridges the page's split list to ExtractStamp. Split rounds one split's rotated corners and size
 * to whole pixels. DrawSplits re-cuts previews in bulk while moving the host's progress bar
 * through its last quarter, 75 to 100.
 */
#include "output/Splitter.h"

#include "detect/RoundToInt.h"

#include <cmath>

namespace tilvane::output {

using detect::RoundToInt;

bool Split(core::Workspace& ws, core::EngineHost& host, int nr, AntiAlias antiAlias, bool thumbOnly,
           QString* reason) {
    if (nr < 0 || nr >= static_cast<int>(ws.doc.Splits.size())) {
        if (reason)
            *reason = QStringLiteral("there is no such stamp");
        return false;
    }
    const core::StampFrame& f = ws.doc.Splits[static_cast<std::size_t>(nr)];
    StampCorners c;
    // Point k of rotpts becomes corner k of StampCorners unchanged.
    c.X0 = RoundToInt(f.rotpts[0].X);
    c.Y0 = RoundToInt(f.rotpts[0].Y);
    c.X1 = RoundToInt(f.rotpts[1].X);
    c.Y1 = RoundToInt(f.rotpts[1].Y);
    c.X2 = RoundToInt(f.rotpts[2].X);
    c.Y2 = RoundToInt(f.rotpts[2].Y);
    c.X3 = RoundToInt(f.rotpts[3].X);
    c.Y3 = RoundToInt(f.rotpts[3].Y);
    return ExtractStamp(ws, host, c, nr, RoundToInt(f.width), RoundToInt(f.height), f.fliphorz,
                        f.flipvert, f.rotate, antiAlias, thumbOnly, reason);
}

bool DrawSplits(core::Workspace& ws, core::EngineHost& host, bool redrawOnly, int splitOnly) {
    const int count = static_cast<int>(ws.doc.Splits.size());
    if (count == 0)
        return false;
    if (!redrawOnly) {
        if (splitOnly == -1) {
            ws.doc.FreeStampBitmaps();
            for (int i = 0; i < count; ++i) {
                // With 4 splits the parts are 6.25, 12.5, 18.75 and 25, which nearbyint rounds
                // (ties to even by default) to 6, 12, 19 and 25, showing 81, 87, 94 and 100.
                const long double part = 25.0L / count * (i + 1);
                host.progressSet(static_cast<int>(std::nearbyint(part)) + 75,
                                 QStringLiteral("Cropping stamp #") + QString::number(i + 1));
                // The result is not checked; a split that fails to cut does not stop the loop.
                Split(ws, host, i, AntiAlias::aaNone, true);
            }
        } else {
            host.progressSet(0, QStringLiteral("Processing..."));
            // Any other negative value, or an index beyond the list, only shows the progress line.
            if (splitOnly >= 0 && splitOnly < count)
                Split(ws, host, splitOnly, AntiAlias::aaNone, true);
        }
    }
    return true;
}

void FreeStampBitmaps(core::Workspace& ws) {
    ws.doc.FreeStampBitmaps();
}

} // namespace tilvane::output
