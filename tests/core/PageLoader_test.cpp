/*
 * Checks how a page enters the workspace. ConfirmUnsaved asks the host only when a split is marked
 * changed. OpenImageFile either declines, loads a page and runs the processing callback, or
 * empties the document when the file cannot be decoded or opened. LoadBMP takes a scanned bitmap.
 * ScriptedHost plays the user: it hands out its queued answers in order and records each question,
 * progress step, log line and message, and the tests compare these as exact strings.
 */
#include "core/PageLoader.h"
#include "tests/support/ScriptedHost.h"

#include "tests/support/SamplePages.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace tilvane;
using tilvane::testing::ScriptedHost;

namespace {

/// A document that looks like a processed page with one unsaved stamp.
void giveUnsavedStamp(core::Workspace& ws) {
    // A 10 by 10 bitmap and a name that no loaded page shares, so a test can tell whether the old
    // document survived.
    ws.doc.PageBitmap = detect::Bitmap24(10, 10, {1, 2, 3});
    ws.doc.PageWidth = 10;
    ws.doc.PageHeight = 10;
    ws.doc.PageName = QStringLiteral("/old/page.jpg");
    ws.doc.Splits.emplace_back();
    // The changed flag on a split is what makes ConfirmUnsaved ask, and selected 0 points at this
    // single split.
    ws.doc.Splits.back().changed = true;
    ws.doc.selected = 0;
}

/// The bytes of a string literal, embedded zeros included, without the terminating zero.
template <std::size_t N>
QByteArray literal(const char (&text)[N]) {
    // N counts the terminating zero, so N - 1 keeps every written byte, including zeros inside the
    // literal such as the one in the TIFF case below; a QByteArray built from a plain char pointer
    // would stop at the first zero.
    return QByteArray(text, static_cast<qsizetype>(N - 1));
}

// Compared word for word with what the host records, so a change to the question's wording has to
// be made here as well.
const QString kUnsavedQuestion = QStringLiteral("There are unsaved stamps, are you sure to proceed?");

} // namespace

TEST(ConfirmUnsaved, AsksOnlyWhenAStampIsUnsaved) {
    core::Workspace ws;
    ScriptedHost host;
    // With no splits there is nothing to lose, so the call succeeds without taking an answer.
    EXPECT_TRUE(core::ConfirmUnsaved(ws.doc, host)) << "empty list";
    ws.doc.selected = 0;
    EXPECT_FALSE(ws.doc.SelectionValid()) << "no split to select";

    // A default-constructed split counts as saved, so no question is asked and the queue of
    // answers is left untouched.
    ws.doc.Splits.emplace_back(); // saved stamp
    EXPECT_TRUE(core::ConfirmUnsaved(ws.doc, host));
    EXPECT_TRUE(host.questions.isEmpty());

    ws.doc.Splits.back().changed = true;
    // Answers are taken in order, one per call: the first call gets false and is refused, the
    // second gets true, and each call asks the same question once.
    host.answers = {false, true};
    EXPECT_FALSE(core::ConfirmUnsaved(ws.doc, host));
    EXPECT_TRUE(core::ConfirmUnsaved(ws.doc, host));
    EXPECT_EQ(host.questions, QStringList({kUnsavedQuestion, kUnsavedQuestion}));
}

TEST(OpenImageFile, NoToTheUnsavedQuestionKeepsTheDocument) {
    core::Workspace ws;
    giveUnsavedStamp(ws);
    ScriptedHost host;
    // Declining must come before any loading starts, which the empty progress list at the end
    // checks.
    host.answers = {false};
    bool processed = false;
    const auto result =
        core::OpenImageFile(ws, host, tilvane::testing::SamplePage(1), [&] { processed = true; });
    EXPECT_EQ(result, core::LoadResult::Declined);
    EXPECT_FALSE(processed);
    EXPECT_EQ(ws.doc.Splits.size(), 1u);
    EXPECT_EQ(ws.doc.PageName, QStringLiteral("/old/page.jpg"));
    EXPECT_EQ(ws.doc.PageBitmap.width(), 10);
    EXPECT_TRUE(host.progress.isEmpty());
}

TEST(OpenImageFile, LoadsASamplePageWithItsResolutionAndName) {
    core::Workspace ws;
    giveUnsavedStamp(ws);
    ScriptedHost host;
    host.answers = {true};
    int processed = 0;
    const auto result = core::OpenImageFile(ws, host, tilvane::testing::SamplePage(1), [&] {
        ++processed;
        // Runs inside OpenImageFile: by the time the callback is called, the old splits are gone
        // and the new name is already set.
        EXPECT_TRUE(ws.doc.Splits.empty()) << "old splits are cleared before processing";
        EXPECT_EQ(ws.doc.PageName, tilvane::testing::SamplePage(1));
    });
    ASSERT_EQ(result, core::LoadResult::Loaded);
    EXPECT_EQ(processed, 1);
    EXPECT_EQ(ws.doc.PageBitmap.width(), 2480);
    EXPECT_EQ(ws.doc.PageBitmap.height(), 3508);
    EXPECT_EQ(ws.doc.PageDPI, 300);
    // The exact sequence of progress steps from init to done, with the percentage leading each
    // step in between.
    EXPECT_EQ(host.progress, QStringList({QStringLiteral("init"), QStringLiteral("0 Loading JPG file..."),
                                          QStringLiteral("20 Creating object map"),
                                          QStringLiteral("done")}));
    EXPECT_EQ(host.logLines, QStringList({QStringLiteral("File opened: ") + tilvane::testing::SamplePage(1)}));
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST(OpenImageFile, UndecodableFileEmptiesTheDocumentAndSaysSo) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason; // the second line of the box
    };
    const Case cases[] = {
        // Segments (a JPEG APP0, a PNG chunk) that claim more bytes than follow.
        {"broken.jpg", literal("\xFF\xD8\xFF\xE0 this is not a JPEG"), "the file ends early"},
        {"broken.png", literal("\x89PNG\r\n\x1A\n garbage"), "the file ends early"},
        {"broken.tif", literal("II*\0garbage"), "the file ends early"},
        {"broken.gif", literal("GIF89a"), "the file ends early"},
        {"broken.bmp", literal("BM"), "the file ends early"},
        {"empty", QByteArray(), "the file is empty"},
        {"letter.jpg", literal("Dear collector"), "not a JPEG, PNG, TIFF, GIF or BMP file"},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();

        core::Workspace ws;
        giveUnsavedStamp(ws);
        // With the split marked saved no question is asked, so the host needs no answers and every
        // case reaches the decoder.
        ws.doc.Splits.back().changed = false;
        ScriptedHost host;
        bool processed = false;
        EXPECT_EQ(core::OpenImageFile(ws, host, path, [&] { processed = true; }),
                  core::LoadResult::CannotDecode)
            << c.name;
        EXPECT_FALSE(processed);
        EXPECT_TRUE(ws.doc.Splits.empty());
        EXPECT_TRUE(ws.doc.PageBitmap.isEmpty());
        EXPECT_EQ(ws.doc.PageWidth, 0);
        // Joining with a bar checks that the host got exactly one message, because a second
        // message would add a bar and break the match.
        EXPECT_EQ(host.messages.join(QLatin1Char('|')).toStdString(),
                  std::string("error: Error during load, cannot open file!\n") + c.reason)
            << c.name;
        // Progress is closed with done even when loading fails.
        EXPECT_EQ(host.progress.last(), QStringLiteral("done")) << c.name;
        // The library's words go to the log only.
        ASSERT_EQ(host.logLines.size(), 1) << c.name;
        EXPECT_TRUE(host.logLines[0].startsWith(QStringLiteral("Cannot load ") + path + ": "))
            << host.logLines[0].toStdString();
    }
}

TEST(OpenImageFile, MissingFileIsLeftToTheCallerToReport) {
    core::Workspace ws;
    ScriptedHost host;
    QString reason;
    // An empty callback is enough because processing is never reached; the reason comes back
    // through the pointer while the host shows nothing.
    EXPECT_EQ(core::OpenImageFile(ws, host, QStringLiteral("/nonexistent/page.png"), {}, &reason),
              core::LoadResult::CannotOpen);
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_EQ(host.progress.last(), QStringLiteral("done"));
}

TEST(LoadBMP, TakesAScannedBitmapUnderTheGivenName) {
    core::Workspace ws;
    ScriptedHost host;
    host.visible = true; // the detection run opened the progress display
    // Set before the call to show that LoadBMP keeps the resolution already in the document.
    ws.doc.PageDPI = 600;
    bool processed = false;
    core::LoadBMP(ws, host, detect::Bitmap24(40, 30, {9, 9, 9}), QStringLiteral("ST00001.jpg"),
                  [&] { processed = true; });
    EXPECT_TRUE(processed);
    EXPECT_EQ(ws.doc.PageDPI, 600);
    EXPECT_EQ(ws.doc.PageName, QStringLiteral("ST00001.jpg"));
    EXPECT_EQ(ws.doc.PageBitmap.width(), 40);
    EXPECT_EQ(host.logLines, QStringList({QStringLiteral("Image scanned")}));
    // Loading a scan closes the progress display that the detection run left open.
    EXPECT_FALSE(host.visible);
}
