#include "FindSplits.h"

#include "detect/DetectSplits.h"
#include "detect/SplitFitting.h"
#include "detect/enhanced/EnhancedDetection.h"
#include "output/FrameChecks.h"
#include "output/Naming.h"

namespace tilvane::output {

void FindSplits(core::Workspace& ws, detect::DetectionState& state, core::EngineHost& host) {
    core::PageDocument& doc = ws.doc;
    const bool enhanced = ws.settings.EnhancedDetection;
    const auto progress = [&host](int percent) {
        host.progressSet(percent, QStringLiteral("Finding splits"));
    };
    std::vector<detect::SplitShape> shapes;
    if (enhanced) {
        shapes = detect::enhanced::DetectEnhancedSplitShapes(doc.PageBitmap, progress);
    } else {
        std::optional<std::string> failure;
        shapes = detect::DetectSplitShapes(doc.PageBitmap, state, progress, &failure);
        if (failure)
            host.message(QString::fromStdString(*failure));
    }

    doc.Splits.clear();
    for (const detect::SplitShape& shape : shapes) {
        doc.Splits.emplace_back();
        const int index = static_cast<int>(doc.Splits.size()) - 1;
        InitSplit(ws, index);
        core::StampFrame& frame = doc.Splits[index];
        static_cast<detect::SplitShape&>(frame) = shape;
        frame.method = core::kMethodDetected;
    }
    OrderAndNameSplits(ws);
    // The enhanced rectangles already hug the paper; growing them would take in background.
    if (!enhanced)
        for (core::StampFrame& frame : doc.Splits)
            detect::GrowSplit(frame, doc.PageWidth, doc.PageHeight);
    // Judged on the frames as they are shown, margins included.
    MarkFramesToCheck(doc);
}

} // namespace tilvane::output
