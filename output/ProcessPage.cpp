#include "ProcessPage.h"

#include "output/FindSplits.h"
#include "output/Splitter.h"

#include <limits>

namespace tilvane::output {

void ProcessPage(core::Workspace& ws, detect::DetectionState& state, core::EngineHost& host,
                 Previews previews) {
    core::PageDocument& doc = ws.doc;
    doc.LayoutChanged = false;
    doc.CounterAdvanced = false;
    // Counting saturates: a settings file may hold the largest count already.
    if (ws.settings.ProcessCount < std::numeric_limits<int>::max())
        ws.settings.ProcessCount += 1;
    doc.PageWidth = doc.PageBitmap.width();
    doc.PageHeight = doc.PageBitmap.height();
    if (!host.progressVisible()) {
        host.progressInit();
        host.progressSet(0, QStringLiteral("Creating object map"));
    }
    // A page processed without previews is one for the command line, which shows no marks.
    if (ws.settings.AutoSplit)
        FindSplits(ws, state, host,
                   previews == Previews::Extract ? CrossCheck::WithStandard : CrossCheck::None);
    doc.selected = doc.Splits.empty() ? -1 : 0;
    if (previews == Previews::Extract)
        DrawSplits(ws, host, false, -1);
}

} // namespace tilvane::output
