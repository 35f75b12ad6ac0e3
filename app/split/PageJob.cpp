#include "PageJob.h"

#include "app/split/PageJson.h"
#include "core/EngineHost.h"
#include "core/PageLoader.h"
#include "core/Workspace.h"
#include "detect/DetectionState.h"
#include "detect/enhanced/StampAtPoint.h"
#include "output/FrameAtPoint.h"
#include "output/Naming.h"
#include "output/OrderedWork.h"
#include "output/ProcessPage.h"
#include "output/SaveStamps.h"
#include "pages/DecodePageRef.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace tilvane::app {

namespace {

/// The engine host of the command line: no questions are asked (the caller decides
/// everything up front), progress is not shown per page. Errors name what they are about
/// (a stamp's failure names its file and the reason) and are printed as they are; the other
/// messages are printed after the file they concern.
class CommandLineHost : public core::EngineHost {
  public:
    bool confirm(const QString&) override { return false; }
    void inform(const QString&) override {}
    void warn(const QString& text) override { messages << text; }
    void error(const QString& text) override { errors << text; }
    void message(const QString& text) override { messages << text; }
    void progressInit() override { visible_ = true; }
    void progressSet(int, const QString&) override {}
    void progressDone() override { visible_ = false; }
    bool progressVisible() const override { return visible_; }
    void log(const QString&) override {}

    QStringList errors;
    QStringList messages;

  private:
    bool visible_ = false;
};

/// The page's share of the budget, from the moment the decoder knows its size to the end
/// of the page; a page that never got that far lets the pages after it on.
class Admission {
  public:
    Admission(PageBudget& budget, int page) : budget_(budget), page_(page) {}
    ~Admission() {
        if (taken_ > 0)
            budget_.release(taken_);
        else if (!decided_)
            budget_.pass(page_);
    }
    Admission(const Admission&) = delete;
    Admission& operator=(const Admission&) = delete;

    bool admit(int width, int height, std::int64_t decoderBytes) {
        if (!decided_) {
            decided_ = true;
            taken_ = PageBudget::PageBytes(width, height, decoderBytes);
            budget_.admit(page_, taken_);
        }
        return true;
    }

  private:
    PageBudget& budget_;
    int page_;
    bool decided_ = false;
    std::int64_t taken_ = 0;
};

/// The splits of `--frame-at`: the stamp around each point, in the order of the points,
/// each search sized by the page alone (not by the frames found before it).
FramePoints FrameStampsAtPoints(core::Workspace& ws,
                                const std::vector<std::pair<double, double>>& points) {
    FramePoints result;
    core::PageDocument& doc = ws.doc;
    const double typicalSide = output::TypicalStampSide(doc);
    for (const auto& [x, y] : points) {
        const detect::PointF at{x, y};
        const std::optional<detect::SplitShape> shape =
            detect::enhanced::FindStampAt(doc.PageBitmap, at, typicalSide);
        if (!shape) {
            result.missed.push_back(at);
            continue;
        }
        doc.Splits.emplace_back();
        const int index = static_cast<int>(doc.Splits.size()) - 1;
        output::InitSplit(ws, index);
        static_cast<detect::SplitShape&>(doc.Splits[index]) = *shape;
        result.found.push_back(at);
    }
    return result;
}

} // namespace

QString ExplainEngineMessage(const QString& text, int stamp) {
    QString plain;
    if (text.startsWith(QLatin1String("Error during image preparation, shrink.")))
        plain = QStringLiteral("the page is too large or too narrow to examine");
    else if (text.startsWith(QLatin1String("scanline ")) && text.contains(QLatin1String(" fault")))
        plain = stamp >= 0
                    ? QStringLiteral("there was not enough memory for stamp %1").arg(stamp + 1)
                    : QStringLiteral("there was not enough memory for a stamp");
    return plain.isEmpty() ? text : text + QStringLiteral(" (") + plain + QLatin1Char(')');
}

void NameReservations::waitForTurn(int page) {
    std::unique_lock lock(mutex_);
    turn_.wait(lock, [&] { return next_ >= page; });
}

bool NameReservations::reserve(const QString& path) {
    std::lock_guard lock(mutex_);
    if (paths_.contains(path))
        return false;
    paths_.insert(path);
    return true;
}

void NameReservations::finishTurn(int page) {
    std::lock_guard lock(mutex_);
    if (page < next_)
        return; // finished before
    finished_.insert(page);
    while (!finished_.empty() && *finished_.begin() == next_) {
        finished_.erase(finished_.begin());
        ++next_;
    }
    turn_.notify_all();
}

QString PageText(const pages::PageRef& page) {
    if (page.count <= 1)
        return page.path;
    return QStringLiteral("page %1 of %2").arg(page.index + 1).arg(page.path);
}

PageOutcome RunPage(int index, const pages::PageRef& page, const SplitOptions& options,
                    const core::Settings& settings, NameReservations& reservations,
                    PageBudget& budget) {
    // Every way out of this function ends the page's turn, or the pages after it would wait
    // for ever.
    struct Turn {
        NameReservations& reservations;
        int page;
        ~Turn() { reservations.finishTurn(page); }
    } turn{reservations, index};

    // Messages name the page; the JSON names its file and, for a file of several pages,
    // the page in it.
    const QString path = PageText(page);
    const QString& file = page.path;
    const PageInFile inFile{page.count > 1 ? page.index + 1 : 0, page.count};
    PageOutcome outcome;
    CommandLineHost host;

    core::Workspace ws;
    ws.settings = settings;
    // Framing at given points replaces the detection of the whole page.
    ws.settings.AutoSplit = options.frameAt.empty();
    ws.settings.EnhancedDetection = options.enhancedDetection;
    ws.settings.OutputFolder = options.outputFolder;
    ws.settings.WriteManifest = options.manifest;
    if (options.fileFormat)
        ws.settings.FileFormat = *options.fileFormat;
    if (options.jpgQuality)
        ws.settings.JPGQuality = *options.jpgQuality;
    ws.dataFolder.clear(); // no settings file is ever written from here

    Admission admission(budget, index);
    detect::DetectionState detection;
    QString reason;
    const core::ProcessPageFn process = [&] {
        output::ProcessPage(ws, detection, host, output::Previews::Skip);
        // The maps are done with once the splits are found; writing the stamps needs
        // their memory more.
        detection = detect::DetectionState{};
    };
    const core::AdmitPageFn admit = [&](int width, int height, std::int64_t decoderBytes) {
        return admission.admit(width, height, decoderBytes);
    };
    const core::LoadResult loaded = pages::LoadPageRef(ws, host, page, process, &reason, admit);
    if (loaded != core::LoadResult::Loaded) {
        outcome.pageFailed = true;
        if (loaded == core::LoadResult::CannotOpen)
            outcome.failures << path + QStringLiteral(": ") +
                                    (reason.isEmpty() ? QStringLiteral("cannot open file")
                                                      : reason);
        else
            outcome.failures << path + QStringLiteral(": Error during load, cannot open file!") +
                                    (reason.isEmpty()
                                         ? QString()
                                         : QStringLiteral(" (") + reason + QLatin1Char(')'));
        if (options.json)
            outcome.json =
                PageJson(file, ws.doc, QStringLiteral("cannot read the page"), nullptr, inFile);
        return outcome;
    }
    for (const QString& m : host.errors + host.messages)
        outcome.failures << path + QStringLiteral(": ") + ExplainEngineMessage(m, -1);
    host.errors.clear();
    host.messages.clear();

    core::PageDocument& doc = ws.doc;
    if (!options.frameAt.empty()) {
        const FramePoints points = FrameStampsAtPoints(ws, options.frameAt);
        outcome.stamps = static_cast<int>(doc.Splits.size());
        outcome.json = PageJson(file, doc, QString(), &points, inFile);
        return outcome;
    }
    outcome.stamps = static_cast<int>(doc.Splits.size());
    if (options.json)
        outcome.json = PageJson(file, doc, QString(), nullptr, inFile);
    if (options.detectOnly)
        return outcome;

    // First the names: which stamps are written and why the others are not, reserved in the
    // order of the pages; then the writing, which runs in parallel with other pages.
    const int count = static_cast<int>(doc.Splits.size());
    std::vector<QString> skipped(static_cast<size_t>(count));
    reservations.waitForTurn(index);
    for (int i = 0; i < count; ++i) {
        const core::StampFrame& frame = doc.Splits[i];
        const QString target = ws.settings.OutputFolder + frame.filename;
        if (frame.nameinfo == core::FileNameResult::fnInvalid)
            skipped[i] = target + QStringLiteral(": invalid file name");
        else if (frame.nameinfo == core::FileNameResult::fnTaken && !options.overwrite)
            skipped[i] =
                target +
                QStringLiteral(": file exists (taken), not written; use --overwrite to replace it");
        else if (!reservations.reserve(QFileInfo(target).absoluteFilePath()))
            skipped[i] =
                target +
                QStringLiteral(
                    ": another page of this run has a stamp of the same name, not written");
    }
    reservations.finishTurn(index);

    // The stamps are cut out and encoded on a few threads, bounded by the cores the pages
    // running at once leave; each is written and reported in order as it comes. The stamps in
    // hand hold at most the page's size together (one larger stamp alone), which the page's
    // share of the budget covers: the decoder's and the maps' parts of it are free by now.
    std::vector<int> toWrite;
    for (int i = 0; i < count; ++i)
        if (skipped[i].isEmpty())
            toWrite.push_back(i);
    int next = 0; // the first stamp not yet reported
    auto reportSkippedUpTo = [&](int end) {
        for (; next < end; ++next)
            if (!skipped[next].isEmpty())
                outcome.failures << skipped[next];
    };
    output::StampThreads threads;
    const int pagesAtOnce =
        std::max(1, std::min(options.jobs, static_cast<int>(options.pages.size())));
    threads.threads = std::max(1, output::DefaultStampThreads() / pagesAtOnce);
    int remaining = static_cast<int>(toWrite.size());
    output::SaveStamps(
        ws, host, toWrite, remaining, nullptr, threads, reportSkippedUpTo,
        [&](int i, bool saved, output::StampRecord& record) {
            next = i + 1;
            const QString target = ws.settings.OutputFolder + doc.Splits[i].filename;
            if (saved) {
                ++outcome.written;
                bool warned = false;
                output::RecordInManifest(ws, host, record, &warned);
            }
            for (const QString& m : host.messages)
                outcome.failures << target + QStringLiteral(": ") + ExplainEngineMessage(m, i);
            outcome.failures << host.errors;
            host.errors.clear();
            host.messages.clear();
        });
    reportSkippedUpTo(count);
    return outcome;
}

} // namespace tilvane::app
