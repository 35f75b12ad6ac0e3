// tilvane-split: finds and writes the stamps of scanned album pages without a window.
#include "app/split/PageJob.h"
#include "app/split/ProgressBar.h"
#include "app/split/SplitOptions.h"
#include "app/split/StopSignals.h"
#include "core/FileName.h"
#include "core/SettingsStore.h"
#include "output/CheckOutputFolder.h"
#include "output/TemporaryFiles.h"
#include "pages/ExpandPages.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace tilvane;

namespace {

/// The user's settings (format and quality), read without creating or writing anything.
core::Settings userSettings() {
    core::Settings settings;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/Vantrel/Tilvane/");
    if (QDir(folder).exists())
        core::LoadSettings(settings, folder);
    return settings;
}

// File names in messages are printed with the bytes they were given in.
void printError(const QString& text) {
    std::fprintf(stderr, "%s\n", core::EncodeFileName(text).constData());
}

} // namespace

int main(int argc, char** argv) {
    // Before any thread is started, so that all of them leave the stop signals to one.
    app::RemoveTemporaryFilesWhenStopped();
    QCoreApplication app(argc, argv);
    // Taken from argv rather than from QCoreApplication, which replaces bytes that are not
    // UTF-8: page and folder names from old disks must reach the files they name.
    QStringList arguments = core::DecodeArguments(argc, argv);
    if (!arguments.isEmpty())
        arguments.removeFirst(); // the program

    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const app::ParsedArguments parsed =
        app::ParseSplitArguments(arguments, QDir::currentPath() + QLatin1Char('/'), cores);
    if (!parsed.options) {
        std::fputs(parsed.message.toLocal8Bit().constData(),
                   parsed.exitStatus == 0 ? stdout : stderr);
        return parsed.exitStatus;
    }
    const app::SplitOptions& options = *parsed.options;
    // A folder that cannot take the stamps is found before any page is read.
    if (!options.detectOnly) {
        QString problem;
        if (!output::CheckOutputFolder(options.outputFolder, &problem)) {
            printError(QStringLiteral("tilvane-split: ") + problem);
            return 1;
        }
        output::temporaryfiles::RemoveStale(options.outputFolder, std::time(nullptr));
    }
    const core::Settings settings = userSettings();
    app::PageBudget budget(options.memoryBytes.value_or(app::PageBudget::DefaultBytes()));

    // Folders, TIFFs of several images and PDFs give a page each; each page is one job.
    std::vector<pages::PageRef> pageRefs;
    bool anyFailed = false;
    for (const QString& path : options.pages) {
        const std::vector<pages::PageRef> found = pages::ExpandPagePaths({path});
        if (found.empty()) {
            printError(path + QStringLiteral(": no page files in the folder"));
            anyFailed = true;
        }
        pageRefs.insert(pageRefs.end(), found.begin(), found.end());
    }
    const int pageCount = static_cast<int>(pageRefs.size());
    std::vector<std::optional<app::PageOutcome>> outcomes(pageCount);
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<int> next{0};
    app::NameReservations reservations;

    auto worker = [&] {
        for (int i = next++; i < pageCount; i = next++) {
            app::PageOutcome outcome =
                app::RunPage(i, pageRefs[i], options, settings, reservations, budget);
            std::lock_guard lock(mutex);
            outcomes[i] = std::move(outcome);
            finished.notify_one();
        }
    };
    std::vector<std::thread> workers;
    const int threads = std::min(options.jobs, pageCount);
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(worker);

    // Report pages in the order given, as soon as each one and all before it are done.
    app::ProgressBar bar(pageCount);
    int totalStamps = 0;
    int totalWritten = 0;
    for (int reported = 0; reported < pageCount; ++reported) {
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return outcomes[reported].has_value(); });
        app::PageOutcome outcome = std::move(*outcomes[reported]);
        outcomes[reported].reset();
        lock.unlock();

        bar.clear();
        for (const QString& failure : outcome.failures)
            printError(failure);
        anyFailed = anyFailed || outcome.pageFailed || !outcome.failures.isEmpty();
        totalStamps += outcome.stamps;
        totalWritten += outcome.written;
        if (options.json) {
            std::fwrite(outcome.json.constData(), 1, static_cast<size_t>(outcome.json.size()),
                        stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        }
        bar.update(reported + 1);
    }
    for (std::thread& t : workers)
        t.join();
    bar.clear();
    if (!options.json)
        std::printf("%d page(s), %d stamp(s) found, %d written\n", pageCount, totalStamps,
                    totalWritten);
    return anyFailed ? 1 : 0;
}
