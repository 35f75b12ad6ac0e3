#pragma once

#include "core/EngineHost.h"
#include "core/Workspace.h"
#include "detect/Bitmap24.h"

#include <QString>

#include <cstddef>
#include <utility>

namespace tilvane::testing {

/// An engine host that takes no questions and keeps nothing, for code that looks at results
/// rather than messages (benchmarks, fuzzing).
class QuietHost : public core::EngineHost {
  public:
    bool confirm(const QString&) override { return false; }
    void inform(const QString&) override {}
    void warn(const QString&) override {}
    void error(const QString&) override {}
    void progressInit() override {}
    void progressSet(int, const QString&) override {}
    void progressDone() override {}
    bool progressVisible() const override { return false; }
    void log(const QString&) override {}
};

/// Makes `page` the open page of `ws` with `splits` empty splits and no stamps cut out yet,
/// ready for extraction.
inline void PutExtractionPage(core::Workspace& ws, detect::Bitmap24 page, std::size_t splits) {
    ws.doc.PageBitmap = std::move(page);
    ws.doc.PageWidth = ws.doc.PageBitmap.width();
    ws.doc.PageHeight = ws.doc.PageBitmap.height();
    ws.doc.Splits.assign(splits, core::StampFrame{});
    ws.doc.FreeStampBitmaps();
}

} // namespace tilvane::testing
