#include "FindSplits.h"

#include "detect/DetectSplits.h"
#include "detect/SplitFitting.h"
#include "output/Naming.h"

namespace tilvane::output {

void FindSplits(core::Workspace& ws, detect::TDetectionState& state, core::EngineHost& host) {
    core::PageDocument& doc = ws.doc;
    std::optional<std::string> failure;
    const std::vector<detect::TSplitShape> shapes = detect::DetectSplitShapes(
        doc.PageBitmap, state,
        [&host](int percent) { host.progressSet(percent, QStringLiteral("Finding splits")); },
        &failure);
    if (failure)
        host.message(QString::fromStdString(*failure));

    doc.Splits.clear();
    for (const detect::TSplitShape& shape : shapes) {
        doc.Splits.emplace_back();
        const int index = static_cast<int>(doc.Splits.size()) - 1;
        InitSplit(ws, index);
        core::TFrame& frame = doc.Splits[index];
        static_cast<detect::TSplitShape&>(frame) = shape;
        frame.method = core::kMethodDetected;
    }
    OrderAndNameSplits(ws);
    for (core::TFrame& frame : doc.Splits)
        detect::GrowSplit(frame, doc.PageWidth, doc.PageHeight);
}

} // namespace tilvane::output
