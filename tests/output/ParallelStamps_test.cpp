// Stamps cut out and encoded on worker threads: the same files, names and reports as one
// after the other, and never more in hand than the limits allow.
#include "core/DecodePage.h"
#include "detect/DetectionState.h"
#include "output/OrderedWork.h"
#include "output/ProcessPage.h"
#include "output/SaveStamps.h"
#include "tests/support/SamplePages.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/pagegen/AlbumPageGenerator.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using namespace tilvane;
using tilvane::testing::ScriptedHost;

namespace {

TEST(RunInOrder, FinishesInOrderAndKeepsWithinTheThreadsAndTheMemory) {
    struct Case {
        int count, threads;
        std::int64_t limit;
        std::vector<std::int64_t> sizes; ///< repeated over the items
        int mostInHand;                  ///< the most items in hand the limits allow
    };
    const Case cases[] = {
        {20, 1, 1000, {10}, 1},       {20, 2, 1000, {10}, 3},
        {20, 4, 1000, {10}, 5},       {20, 3, 25, {10}, 2}, // the memory allows two at a time
        {12, 3, 25, {10, 30, 10}, 3},                       // one larger than the limit runs alone
        {5, 8, 1000, {1}, 5},                               // more threads than items
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.count << " items, " << c.threads << " threads, " << c.limit << " bytes");
        auto size = [&](int i) { return c.sizes[static_cast<std::size_t>(i) % c.sizes.size()]; };
        std::mutex mutex;
        std::vector<int> finished;
        std::vector<char> worked(static_cast<std::size_t>(c.count), 0);
        int inHand = 0, mostInHand = 0;
        std::int64_t bytes = 0;
        bool overLimit = false;
        RunInOrder(
            c.count, output::OrderedWorkLimits{c.threads, c.limit}, size,
            [&](int i) {
                {
                    std::lock_guard lock(mutex);
                    ++inHand;
                    bytes += size(i);
                    mostInHand = std::max(mostInHand, inHand);
                    if (inHand > 1 && bytes > c.limit)
                        overLimit = true;
                }
                // Later items often finish their work first.
                std::this_thread::sleep_for(std::chrono::microseconds(200 * ((c.count - i) % 4)));
                std::lock_guard lock(mutex);
                worked[static_cast<std::size_t>(i)] = 1;
            },
            [&](int i) {
                std::lock_guard lock(mutex);
                EXPECT_TRUE(worked[static_cast<std::size_t>(i)]) << i;
                finished.push_back(i);
                --inHand;
                bytes -= size(i);
            });
        std::vector<int> expected(static_cast<std::size_t>(c.count));
        for (int i = 0; i < c.count; ++i)
            expected[static_cast<std::size_t>(i)] = i;
        EXPECT_EQ(finished, expected);
        EXPECT_LE(mostInHand, c.mostInHand);
        EXPECT_FALSE(overLimit);
    }
}

/// The files of a folder by name, with their bytes.
std::map<QString, QByteArray> FilesIn(const QString& folder) {
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        QFile f(folder + QLatin1Char('/') + name);
        if (f.open(QIODevice::ReadOnly))
            files[name] = f.readAll();
    }
    return files;
}

/// What "Save all" of a page left: the files, the host's reports and the splits' marks.
struct SaveOutcome {
    std::map<QString, QByteArray> files;
    QStringList messages, progress, log;
    std::vector<int> nameinfo;
    int nextValue = 0;
    std::vector<std::pair<int, int>> stampSizes; ///< what the document keeps per stamp

    bool operator==(const SaveOutcome&) const = default;
};

/// A page with its splits found and named, as the window has it before "Save all".
core::Workspace DetectedPage(detect::Bitmap24 page, core::StampFileFormat format) {
    core::Workspace ws;
    ws.dataFolder.clear();
    ws.doc.PageBitmap = std::move(page);
    ws.doc.PageWidth = ws.doc.PageBitmap.width();
    ws.doc.PageHeight = ws.doc.PageBitmap.height();
    ws.doc.PageDPI = 300;
    ws.doc.PageName = QStringLiteral("/albums/page.jpg");
    ws.settings.OutputFolder = QStringLiteral("/nonexistent-output/");
    ws.settings.FileFormat = static_cast<int>(format);
    ws.settings.WriteManifest = false;
    ScriptedHost host;
    detect::DetectionState state;
    output::ProcessPage(ws, state, host, output::Previews::Skip);
    return ws;
}

SaveOutcome SaveAllOf(const core::Workspace& detected, int threads) {
    QTemporaryDir out;
    core::Workspace ws;
    ws.dataFolder.clear();
    ws.settings = detected.settings;
    ws.settings.OutputFolder = out.path() + QLatin1Char('/');
    ws.doc.PageBitmap = detected.doc.PageBitmap;
    ws.doc.PageWidth = detected.doc.PageWidth;
    ws.doc.PageHeight = detected.doc.PageHeight;
    ws.doc.PageDPI = detected.doc.PageDPI;
    ws.doc.PageName = detected.doc.PageName;
    ws.doc.Splits = detected.doc.Splits;
    for (auto& f : ws.doc.Splits)
        f.nameinfo = core::FileNameResult::fnAvailable;
    ScriptedHost host;
    // The second stamp's name is taken by a folder: it fails in the middle of the others.
    SaveOutcome o;
    if (ws.doc.Splits.size() > 2) {
        QDir().mkdir(ws.settings.OutputFolder + ws.doc.Splits[1].filename);
        ws.doc.Splits[1].nameinfo = core::FileNameResult::fnTaken;
        host.answers.push_back(true); // yes, replace it
    }
    EXPECT_NE(output::SaveAll(ws, host, {}, output::StampThreads{threads, -1}),
              output::SaveAllResult::NothingToSave);
    o.files = FilesIn(out.path());
    // The two runs write into folders of their own.
    auto sameFolder = [&](QStringList lines) {
        return lines.replaceInStrings(out.path(), QStringLiteral("OUT"));
    };
    o.messages = sameFolder(host.messages);
    o.progress = sameFolder(host.progress);
    for (const QString& line : sameFolder(host.logLines))
        if (!line.startsWith(QLatin1String("split time")))
            o.log << line;
    for (const core::StampFrame& f : ws.doc.Splits)
        o.nameinfo.push_back(static_cast<int>(f.nameinfo));
    o.nextValue = ws.baseNames.NextValue;
    for (const auto& s : ws.doc.StampBitmaps)
        o.stampSizes.emplace_back(s ? s->width() : -1, s ? s->height() : -1);
    return o;
}

TEST(ParallelStamps, OneAndTwoWorkerThreadsSaveTheSameStampsUnderTheSameNames) {
    // The stamps' XMP says when they were written: the same second for both runs.
    qputenv("SOURCE_DATE_EPOCH", "1700000000");
    std::vector<std::pair<std::string, detect::Bitmap24>> pages;
    for (int sample : {1, 2}) {
        core::DecodedPage decoded =
            core::DecodePageFile(tilvane::testing::SamplePage(sample), core::PageLoader::LoadJPG);
        ASSERT_EQ(decoded.status, core::DecodeStatus::Ok);
        pages.emplace_back("stamps" + std::to_string(sample), std::move(decoded.bitmap));
    }
    pagegen::AlbumPageOptions generated;
    generated.width = 1240; // A4 at 150 DPI: small enough for the sanitizers
    generated.height = 1754;
    generated.dpi = 150;
    generated.stampCount = 14;
    generated.seed = 24;
    pages.emplace_back("generated", pagegen::GenerateAlbumPage(generated).bitmap);
    for (auto& [name, page] : pages) {
        // JPEG for the samples, PNG for the generated page.
        const auto format =
            name == "generated" ? core::StampFileFormat::sffPNG : core::StampFileFormat::sffJPEG;
        SCOPED_TRACE(name);
        const core::Workspace detected = DetectedPage(std::move(page), format);
        const SaveOutcome one = SaveAllOf(detected, 1);
        const SaveOutcome two = SaveAllOf(detected, 2);
        ASSERT_GE(one.files.size(), 10u);
        EXPECT_TRUE(one.messages.join('\n').contains(QLatin1String("Could not save")));
        EXPECT_EQ(one.messages, two.messages);
        EXPECT_EQ(one.progress, two.progress);
        EXPECT_EQ(one.log, two.log);
        EXPECT_EQ(one.nameinfo, two.nameinfo);
        EXPECT_EQ(one.nextValue, two.nextValue);
        EXPECT_EQ(one.stampSizes, two.stampSizes);
        EXPECT_TRUE(one.files == two.files); // names and bytes
    }
    qunsetenv("SOURCE_DATE_EPOCH");
}

} // namespace
