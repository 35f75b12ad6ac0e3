#include "PageJob.h"

#include "app/split/PageJson.h"
#include "core/EngineHost.h"
#include "core/PageLoader.h"
#include "core/Workspace.h"
#include "detect/DetectionState.h"
#include "output/ProcessPage.h"
#include "output/SaveStamps.h"

#include <QFileInfo>
#include <QMutexLocker>

namespace tilvane::app {

namespace {

/// The engine host of the command line: no questions are asked (the caller decides
/// everything up front), messages become failure lines, progress is not shown per page.
class CommandLineHost : public core::EngineHost {
public:
    explicit CommandLineHost(QStringList& failures) : failures_(failures) {}
    bool confirm(const QString&) override { return false; }
    void inform(const QString&) override {}
    void warn(const QString& text) override { failures_ << text; }
    void error(const QString& text) override { failures_ << text; }
    void message(const QString& text) override { failures_ << text; }
    void progressInit() override { visible_ = true; }
    void progressSet(int, const QString&) override {}
    void progressDone() override { visible_ = false; }
    bool progressVisible() const override { return visible_; }
    void log(const QString&) override {}

private:
    QStringList& failures_;
    bool visible_ = false;
};

} // namespace

bool NameReservations::reserve(const QString& path) {
    QMutexLocker lock(&mutex_);
    if (paths_.contains(path))
        return false;
    paths_.insert(path);
    return true;
}

PageOutcome RunPage(const QString& path, const SplitOptions& options, const core::Settings& settings,
                    NameReservations& reservations) {
    PageOutcome outcome;
    QStringList messages;
    CommandLineHost host(messages);

    core::Workspace ws;
    ws.settings = settings;
    ws.settings.AutoSplit = true;
    ws.settings.OutputFolder = options.outputFolder;
    if (options.fileFormat)
        ws.settings.FileFormat = *options.fileFormat;
    if (options.jpgQuality)
        ws.settings.JPGQuality = *options.jpgQuality;
    ws.dataFolder.clear(); // no settings file is ever written from here

    detect::TDetectionState detection;
    QString reason;
    const core::TLoadResult loaded = core::LoadPageFile(
        ws, host, path,
        [&] { output::ProcessPage(ws, detection, host, output::TPreviews::Skip); }, &reason);
    if (loaded != core::TLoadResult::Loaded) {
        outcome.pageFailed = true;
        outcome.failures << path + QStringLiteral(": ") +
                                (loaded == core::TLoadResult::CannotOpen
                                     ? (reason.isEmpty() ? QStringLiteral("cannot open file") : reason)
                                     : QStringLiteral("Error during load, cannot open file!"));
        if (options.json)
            outcome.json = PageJson(path, ws.doc, QStringLiteral("cannot read the page"));
        return outcome;
    }
    for (const QString& m : messages)
        outcome.failures << path + QStringLiteral(": ") + m;
    messages.clear();

    core::PageDocument& doc = ws.doc;
    outcome.stamps = static_cast<int>(doc.Splits.size());
    if (options.json)
        outcome.json = PageJson(path, doc, QString());
    if (options.detectOnly)
        return outcome;

    for (int i = 0; i < static_cast<int>(doc.Splits.size()); ++i) {
        const core::TFrame& frame = doc.Splits[i];
        const QString target = ws.settings.OutputFolder + frame.filename;
        if (frame.nameinfo == core::TFileNameResult::fnInvalid) {
            outcome.failures << target + QStringLiteral(": invalid file name");
            continue;
        }
        if (frame.nameinfo == core::TFileNameResult::fnTaken && !options.overwrite) {
            outcome.failures << target + QStringLiteral(": file exists (taken), not written; use --overwrite to replace it");
            continue;
        }
        if (!reservations.reserve(QFileInfo(target).absoluteFilePath())) {
            outcome.failures << target + QStringLiteral(": another page of this run has a stamp of the same name, not written");
            continue;
        }
        int remaining = 1;
        if (output::SaveStamp(ws, host, i, remaining))
            ++outcome.written;
        for (const QString& m : messages)
            outcome.failures << target + QStringLiteral(": ") + m;
        messages.clear();
    }
    return outcome;
}

} // namespace tilvane::app
