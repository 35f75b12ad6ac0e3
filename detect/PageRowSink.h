#pragma once

#include "detect/Bitmap24.h"

#include <utility>

namespace tilvane::detect {

/// Told by a decoder that writes a page's rows top to bottom how far it has got, so that
/// work on the rows already written can run beside the decode. A decoder that cannot
/// deliver rows in order never calls it.
class PageRowSink {
  public:
    /// The page is allocated at its final size; its rows follow top to bottom. Called once,
    /// before any row is written.
    virtual void begin(const Bitmap24& page) = 0;
    /// Rows 0 .. rows - 1 are written and stay as they are.
    virtual void rowsDone(int rows) = 0;
    /// The decode is over: every row written (`ok`), or failed, and then no more rows come.
    /// Called after `begin` on every way out and before the decoder frees the page; when
    /// the decode failed it returns only once nothing reads the page any more.
    virtual void end(bool ok) = 0;

  protected:
    ~PageRowSink() = default;
};

/// Calls `end(false)` on the way out of a decoder unless `succeeded` came first. Declared
/// after the page it reports on, so that it runs before the page is freed.
class PageRowReport {
  public:
    PageRowReport(PageRowSink* sink, const Bitmap24& page) : sink_(sink) {
        if (sink_)
            sink_->begin(page);
    }
    ~PageRowReport() {
        if (sink_)
            sink_->end(false);
    }
    PageRowReport(const PageRowReport&) = delete;
    PageRowReport& operator=(const PageRowReport&) = delete;

    void rowsDone(int rows) {
        if (sink_)
            sink_->rowsDone(rows);
    }
    void succeeded() {
        if (sink_)
            std::exchange(sink_, nullptr)->end(true);
    }

  private:
    PageRowSink* sink_;
};

} // namespace tilvane::detect
