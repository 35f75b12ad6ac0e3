/*
 * Runs split detection again on the page already loaded. It empties the split list, lets
 * FindSplits fill it, selects the first split (or none, -1, when nothing was found) and redraws
 * through DrawSplits.
 */
#include "RedetectPage.h"

#include "output/FindSplits.h"
#include "output/Splitter.h"

namespace tilvane::output {

bool RedetectPage(core::Workspace& ws, detect::DetectionState& state, core::EngineHost& host) {
    core::PageDocument& doc = ws.doc;
    if (doc.PageWidth <= 0 || doc.PageBitmap.isEmpty())
        return false;
    if (!host.progressVisible()) {
        host.progressInit();
        host.progressSet(0, QStringLiteral("Creating object map"));
    }
    doc.ClearSplits();
    FindSplits(ws, state, host);
    doc.selected = doc.Splits.empty() ? -1 : 0;
    DrawSplits(ws, host, false, -1);
    return true;
}

} // namespace tilvane::output
