/*
 * Prepares one page ahead on a worker thread: it decodes the page, runs ProcessPage with a shared
 * DetectionState and returns a PreparedPage. A job sits in `running_` while its future runs and
 * moves to `finished_` when jobFinished pulls its result on the window's thread. It leaves both
 * slots when take hands it out. A request made while a job runs waits in `pending_` until
 * jobFinished starts it, so only one worker at a time uses the detection state. discard only marks
 * a running job unwanted.
 */
#include "PagePrefetcher.h"

#include "core/EngineHost.h"
#include "output/ProcessPage.h"
#include "pages/DecodePageRef.h"
#include "ui/queue/PageStripModel.h"

#include <new>
#include <utility>

namespace tilvane::ui {

namespace {

/// Keeps what the engine says while a page is prepared, for the window to show when the page
/// becomes its own; nothing is asked (no question comes up while a page is processed).
class RecordingHost : public core::EngineHost {
  public:
    explicit RecordingHost(PreparedPage& page) : page_(page) {}
    // Answers no, since no one can be asked on the worker thread; the question is kept among the
    // messages.
    bool confirm(const QString& text) override {
        page_.messages << text;
        return false;
    }
    void inform(const QString& text) override { page_.messages << text; }
    void warn(const QString& text) override { page_.messages << text; }
    void error(const QString& text) override { page_.messages << text; }
    void progressInit() override {}
    void progressSet(int, const QString&) override {}
    void progressDone() override {}
    bool progressVisible() const override { return true; }
    void log(const QString& text) override { page_.log << text; }

  private:
    PreparedPage& page_;
};

} // namespace

struct PagePrefetcher::Job {
    PrefetchKey key;
    bool wanted = true;
    std::future<PreparedPage> result;
    std::optional<PreparedPage> page; ///< the result, taken from `result` once it is in
};

// Keys compare with the defaulted operator==, so a result counts only when the page, these four
// settings and the DPI all match.
PrefetchKey PrefetchKey::Of(const pages::PageRef& ref, const core::Settings& settings,
                            int dpi) {
    return PrefetchKey{ref,
                       settings.AutoSplit,
                       settings.EnhancedDetection,
                       settings.FileFormat,
                       settings.OutputFolder,
                       dpi};
}

PagePrefetcher::PagePrefetcher(QObject* parent)
    : QObject(parent), state_(std::make_shared<detect::DetectionState>()) {}

PagePrefetcher::~PagePrefetcher() {
    // Only `running_` can still have a thread. Its worker posts its notice before returning, so
    // once the future is ready the worker no longer touches this object.
    if (running_ && running_->result.valid())
        running_->result.wait();
}

PreparedPage PagePrefetcher::Prepare(const Request& request,
                                     const std::shared_ptr<detect::DetectionState>& state) {
    PreparedPage out;
    out.ref = request.key.ref;
    const QString label =
        request.logName.isEmpty() ? pages::PageLabel(request.key.ref) : request.logName;
    try {
        pages::DecodedPageRef decoded =
            pages::DecodePageRef(request.key.ref, {}, core::MapsWhileDecodingFor(request.settings));
        // A page that does not decode comes back with `loaded` false and its reason; the log
        // prefers the detailed text when there is one.
        if (decoded.page.status != core::DecodeStatus::Ok) {
            out.reason = decoded.page.reason;
            out.log << QStringLiteral("Cannot load ") + label + QStringLiteral(": ") +
                           (decoded.page.detail.isEmpty() ? decoded.page.reason
                                                          : decoded.page.detail);
            return out;
        }
        core::Workspace ws;
        ws.settings = request.settings;
        ws.baseNames = request.baseNames;
        ws.dataFolder = request.dataFolder;
        core::PageDocument& doc = ws.doc;
        doc.PageBitmap = std::move(decoded.page.bitmap);
        doc.PageMaps = std::move(decoded.page.maps); // for this first detection run only
        // The key's DPI wins, then the file's, then 96; a key of 0 with a 300 DPI file gives 300.
        doc.PageDPI = request.key.dpi > 0 ? request.key.dpi : decoded.dpi > 0 ? decoded.dpi : 96;
        doc.PageIccProfile = std::move(decoded.page.iccProfile);
        if (!decoded.page.iccDropped.isEmpty())
            out.log << QStringLiteral("Colour profile of ") + label + QStringLiteral(" dropped: ") +
                           decoded.page.iccDropped;
        doc.PageName = pages::PageRefName(request.key.ref);
        RecordingHost host(out);
        output::ProcessPage(ws, *state, host);
        // The maps are dropped once detection has run, so the prepared document does not carry
        // them.
        doc.PageMaps.reset();
        // Made before the document is moved out, while `doc` still holds the bitmap.
        out.thumbnail = PageThumbnail(doc.PageBitmap);
        out.log << QStringLiteral("File opened: ") + label;
        out.doc = std::move(ws.doc);
        out.loaded = true;
    } catch (const std::bad_alloc&) {
        // Running out of memory anywhere above throws away the half-built page, keeping only its
        // ref and the reason.
        out = PreparedPage{};
        out.ref = request.key.ref;
        out.reason = QStringLiteral("There is not enough memory to open this page.");
        out.log << QStringLiteral("Cannot load ") + label + QStringLiteral(": out of memory");
    }
    return out;
}

void PagePrefetcher::start(Request request) {
    auto job = std::make_shared<Job>();
    job->key = request.key;
    // Set before the worker starts, so jobFinished finds this job as `running_` when its notice
    // arrives.
    running_ = job;
    std::shared_ptr<detect::DetectionState> state = state_;
    // The worker holds the job weakly: the job holds the worker's result, and a strong hold
    // both ways would keep both alive for good.
    std::weak_ptr<Job> weak = job;
    job->result = std::async(std::launch::async, [this, weak, state, request = std::move(request)] {
        PreparedPage page = Prepare(request, state);
        // The window hears of it on its own thread; a prefetcher gone by then hears nothing.
        QMetaObject::invokeMethod(
            this,
            [this, weak] {
                // The lock fails once the job is released, for example after take returned its
                // page and the caller let it go.
                if (std::shared_ptr<Job> finished = weak.lock())
                    jobFinished(finished);
            },
            Qt::QueuedConnection);
        return page;
    });
}

void PagePrefetcher::prepare(const PrefetchKey& key, const core::Workspace& ws,
                             const QString& logName) {
    if (holds(key))
        return;
    discard();
    Request request{key, ws.settings, ws.baseNames, ws.dataFolder, logName};
    // After discard a running job is always unwanted, so a new request waits here until that job
    // ends.
    if (running_)
        pending_ = std::move(request); // a dropped job still runs; this one follows it
    else
        start(std::move(request));
}

void PagePrefetcher::discard() {
    finished_.reset();
    pending_.reset();
    if (running_)
        running_->wanted = false;
}

QImage PagePrefetcher::readyThumbnail(const PrefetchKey& key) const {
    if (!finished_ || finished_->key != key)
        return {};
    // The job is done: its result is in and does not block.
    const PreparedPage* page = nullptr;
    if (finished_->page)
        page = &*finished_->page;
    return page ? page->thumbnail : QImage();
}

bool PagePrefetcher::holds(const PrefetchKey& key) const {
    if (finished_ && finished_->key == key)
        return true;
    if (running_ && running_->wanted && running_->key == key)
        return true;
    // A pending request counts as held, though take hands out only finished jobs or wanted running
    // ones.
    return pending_ && pending_->key == key;
}

std::optional<PreparedPage> PagePrefetcher::take(const PrefetchKey& key) {
    std::shared_ptr<Job> job;
    if (finished_ && finished_->key == key)
        job = std::exchange(finished_, nullptr);
    else if (running_ && running_->wanted && running_->key == key)
        job = std::exchange(running_, nullptr);
    if (!job)
        return std::nullopt;
    // `page` is filled only when jobFinished has run; otherwise get() blocks until the worker
    // returns.
    if (job->page)
        return std::move(job->page);
    return job->result.get();
}

void PagePrefetcher::jobFinished(const std::shared_ptr<Job>& job) {
    if (job != running_)
        return; // taken already
    running_.reset();
    if (job->wanted) {
        // get() can be called only once on a future, so the page is moved into the job here and
        // taken from `page` later.
        job->page = job->result.get();
        finished_ = job;
        emit ready(job->key.ref);
    } else {
        job->result.wait();
    }
    if (pending_) {
        Request next = std::move(*pending_);
        pending_.reset();
        start(std::move(next));
    }
}

} // namespace tilvane::ui
