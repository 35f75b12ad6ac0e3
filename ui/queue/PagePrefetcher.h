#pragma once

#include "core/PageDocument.h"
#include "core/Workspace.h"
#include "detect/DetectionState.h"
#include "pages/PageRef.h"

#include <QImage>
#include <QObject>
#include <QStringList>

#include <future>
#include <memory>
#include <optional>

namespace tilvane::ui {

/// A page read and detected ahead of time, ready to become the window's page.
struct PreparedPage {
    pages::PageRef ref;
    bool loaded = false;
    QString reason;         ///< why it could not be loaded, in plain words
    core::PageDocument doc; ///< the page with its splits and previews, as ProcessPage left it
    QStringList log;        ///< the activity log lines of reading and detecting it
    QStringList messages;   ///< messages the detection had for the user
    QImage thumbnail;       ///< for the strip of pages
};

/// What a prepared page was made with: a page made under other settings is of no use.
struct PrefetchKey {
    pages::PageRef ref;
    bool autoSplit = true;
    bool enhanced = false;
    int fileFormat = 0;
    QString outputFolder;
    int dpi = 0; ///< the page's DPI when the file does not say it (a scanned sheet); 0 else

    static PrefetchKey Of(const pages::PageRef& ref, const core::Settings& settings,
                          int dpi = 0);
    bool operator==(const PrefetchKey&) const = default;
};

/// Reads and detects one page on another thread while the user works on the open one: at most
/// one page ahead, so memory holds two pages. A result that is no longer wanted is dropped,
/// never applied; a new request waits until a dropped job has finished, so two jobs never run
/// at once.
class PagePrefetcher : public QObject {
    Q_OBJECT
  public:
    explicit PagePrefetcher(QObject* parent = nullptr);
    /// Waits for a job still running: it reads from nothing the window owns, but its result
    /// would arrive at an object that is gone.
    ~PagePrefetcher() override;

    /// Starts preparing `key`'s page with a copy of `ws`'s settings and base names, unless it is prepared or
    /// being prepared already. Whatever was prepared for another key is dropped. The log lines
    /// name the page by `logName`, by default its label in the stack ("stamps1.jpg", "file.pdf,
    /// page 3").
    void prepare(const PrefetchKey& key, const core::Workspace& ws, const QString& logName = {});
    /// Drops the prepared page and the job under way (the detector or a setting changed).
    void discard();
    /// The prepared page of `key`, waiting for its job when it is still running; nothing when
    /// no job was for that key. The prefetcher is empty afterwards.
    std::optional<PreparedPage> take(const PrefetchKey& key);
    /// The thumbnail of the page ready for `key`, or a null image.
    QImage readyThumbnail(const PrefetchKey& key) const;
    /// True while a job runs or a page is ready for `key`.
    bool holds(const PrefetchKey& key) const;

  signals:
    /// A prepared page is ready (on the window's thread).
    void ready(const pages::PageRef& ref);

  private:
    struct Job;
    void jobFinished(const std::shared_ptr<Job>& job);

    std::shared_ptr<Job> running_;  ///< the job under way, or null
    std::shared_ptr<Job> finished_; ///< the wanted job's result, once it is in
    struct Request {
        PrefetchKey key;
        core::Settings settings;
        core::BaseNameSettings baseNames;
        QString dataFolder;
        QString logName;
    };
    static PreparedPage Prepare(const Request& request,
                                const std::shared_ptr<detect::DetectionState>& state);
    void start(Request request);

    std::optional<Request> pending_; ///< waits until a dropped job has finished
    /// The detector's working maps, kept from page to page for the worker's use only.
    std::shared_ptr<detect::DetectionState> state_;
};

} // namespace tilvane::ui
