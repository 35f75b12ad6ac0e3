#include "FindSplits.h"

#include "detect/DetectSplits.h"
#include "detect/SplitFitting.h"
#include "detect/enhanced/EnhancedDetection.h"
#include "output/FrameChecks.h"
#include "output/Naming.h"

#include <exception>
#include <future>

namespace tilvane::output {

namespace {

/// The standard detector's frames for comparing the enhanced detector's with, each twice: as
/// found, and grown by the margins it adds to them (the found one fits a stamp whose margin
/// looks like the page, the grown one a stamp it sees whole); nothing where its maps could not
/// be built.
std::optional<std::vector<detect::SplitShape>> StandardShapes(const detect::Bitmap24& page,
                                                              detect::DetectionState& state) {
    std::optional<std::string> failure;
    std::vector<detect::SplitShape> shapes = detect::DetectSplitShapes(page, state, {}, &failure);
    if (failure)
        return std::nullopt;
    const std::size_t found = shapes.size();
    for (std::size_t i = 0; i < found; ++i) {
        detect::SplitShape grown = shapes[i];
        detect::GrowSplit(grown, page.width(), page.height());
        shapes.push_back(grown);
    }
    return shapes;
}

} // namespace

void FindSplits(core::Workspace& ws, detect::DetectionState& state, core::EngineHost& host,
                CrossCheck crossCheck) {
    core::PageDocument& doc = ws.doc;
    const bool enhanced = ws.settings.EnhancedDetection;
    const auto progress = [&host](int percent) {
        host.progressSet(percent, QStringLiteral("Finding splits"));
    };
    std::vector<detect::SplitShape> shapes;
    std::optional<std::vector<detect::SplitShape>> standard;
    if (enhanced) {
        // The standard detector runs beside the enhanced one, on the other core.
        std::future<std::optional<std::vector<detect::SplitShape>>> second;
        if (crossCheck == CrossCheck::WithStandard)
            second = std::async(std::launch::async, StandardShapes, std::cref(doc.PageBitmap),
                                std::ref(state));
        // The standard detector beside it leaves this member alone.
        if (!state.EnhancedMemory)
            state.EnhancedMemory = detect::enhanced::NewWorkingMemory();
        shapes = detect::enhanced::DetectEnhancedSplitShapes(doc.PageBitmap, progress,
                                                             state.EnhancedMemory.get());
        if (second.valid()) {
            try {
                standard = second.get();
            } catch (const std::exception&) {
                // Out of memory for the second detector's maps: no comparison.
            }
        }
    } else {
        std::optional<std::string> failure;
        shapes = detect::DetectSplitShapes(doc.PageBitmap, state, progress, &failure,
                                           doc.PageMaps.get());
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
    MarkFramesToCheck(doc, standard ? &*standard : nullptr);
}

} // namespace tilvane::output
