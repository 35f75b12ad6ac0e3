/*
 * Exercises the stamp-saving paths against real files in a temporary output folder. These are
 * saving all stamps of a page, a single stamp under a chosen path, and the whole scanned page. The
 * PageWithStamps fixture builds a synthetic page of named, preview-cropped splits in a fresh
 * temporary home. Each test then calls SaveAll, SaveStamp, SaveSinglePhotoAs or SaveScannedImage
 * through a ScriptedHost, whose queued answers are the replies to its questions and whose recorded
 * questions, messages and log lines are checked. Whenever files in the folder change outside the
 * workspace, the tests call SetOutputFolder again so the split names are checked afresh.
 */
#include "core/DecodePage.h"
#include "core/Folders.h"
#include "core/ReadImageDPI.h"
#include "core/SettingsStore.h"
#include "detect/SplitGeometry.h"
#include "output/Naming.h"
#include "output/SaveStamps.h"
#include "output/SinglePhotoPath.h"
#include "output/Splitter.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using namespace tilvane;
using core::FileNameResult;
using tilvane::testing::ScriptedHost;

namespace {

/// A page of `count` coloured stamps in a row, each split already named and extracted at
/// preview size, as after detection.
class PageWithStamps : public ::testing::Test {
  protected:
    // The data folder sits in the temporary home, so the settings file written after a successful
    // save can be checked and removed per test.
    void SetUp() override {
        ws.dataFolder = home.configPath() + QStringLiteral("/Vantrel/Tilvane/");
        ASSERT_TRUE(QDir().mkpath(ws.dataFolder));
        // The trailing slash matters: the expected error texts join the folder and the file name
        // directly.
        ws.settings.OutputFolder = out.path() + QLatin1Char('/');
        // These tests count the stamp files; the manifest beside them has tests of its own.
        ws.settings.WriteManifest = false;
        makePage(5);
    }

    // Rebuilds the page for count stamps side by side in 120 by 160 cells. DrawSplits at the end
    // leaves the splits as after detection, with stamp and preview images at preview size.
    void makePage(int count) {
        core::PageDocument& doc = ws.doc;
        doc.ClearSplits();
        doc.PageBitmap = detect::Bitmap24(120 * count, 160, {250, 250, 250});
        // The first channel follows x, the second y plus 40 (at most 199, within a byte) and the
        // third steps by 50 per 120-pixel cell, so each stamp's content differs from its
        // neighbours'.
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 120 * count; ++x)
                doc.PageBitmap.setPixel(x, y,
                                        {static_cast<std::uint8_t>(x % 256),
                                         static_cast<std::uint8_t>(y + 40),
                                         static_cast<std::uint8_t>((x / 120) * 50)});
        doc.PageWidth = doc.PageBitmap.width();
        doc.PageHeight = doc.PageBitmap.height();
        doc.PageDPI = 300;
        doc.PageName = QStringLiteral("/scans/album.jpg");
        // Not yet advanced, so the first successful SaveAll moves the base-name counter, from 1 to
        // 2 in the first test.
        doc.CounterAdvanced = false;
        for (int i = 0; i < count; ++i) {
            doc.Splits.emplace_back();
            // InitSplit fills split i's defaults before its geometry is set; UpdateCorners then
            // derives the corners from centre, size and angle.
            output::InitSplit(ws, i);
            core::StampFrame& f = doc.Splits[i];
            // Centres at 60, 180, 300 and so on: a 100 by 140 stamp in the middle of each 120 by
            // 160 cell.
            f.centerpt = {120.0L * i + 60, 80};
            f.width = 100;
            f.height = 140;
            detect::UpdateCorners(f);
        }
        // Names follow reading order from the page name /scans/album.jpg, album_1 being the
        // leftmost.
        output::OrderAndNameSplits(ws);
        output::DrawSplits(ws, host, false, -1);
    }

    // Only regular files, sorted by name, so comparisons with literal lists are stable.
    QStringList writtenFiles() const { return QDir(out.path()).entryList(QDir::Files, QDir::Name); }

    tilvane::testing::TempHome home;
    QTemporaryDir out;
    core::Workspace ws;
    ScriptedHost host;
};

// A missing or unreadable file gives an empty array rather than an error.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(PageWithStamps, SaveAllWritesEveryStampAtFullSizeAndAdvancesTheCounterOnce) {
    // Changing the format changes the extension of every split's name, here to png.
    output::SetFileFormat(ws, 2, 80); // PNG
    EXPECT_EQ(ws.doc.Splits[0].filename, QStringLiteral("album_1.png"));
    EXPECT_EQ(output::SaveAll(ws, host), output::SaveAllResult::Saved);

    EXPECT_EQ(writtenFiles(), QStringList({"album_1.png", "album_2.png", "album_3.png",
                                           "album_4.png", "album_5.png"}));
    for (const core::StampFrame& f : ws.doc.Splits) {
        EXPECT_EQ(f.nameinfo, FileNameResult::fnSaved);
        EXPECT_FALSE(f.changed);
    }
    const core::DecodedPage stamp = core::DecodePageFile(
        out.filePath(QStringLiteral("album_2.png")), core::PageLoader::LoadPNG);
    ASSERT_EQ(stamp.status, core::DecodeStatus::Ok);
    // Written at the split's full 100 by 140, not at preview size.
    EXPECT_EQ(stamp.bitmap.width(), 100);
    EXPECT_EQ(stamp.bitmap.height(), 140);
    // The counter moved once, from 1, and the settings were written to the data folder.
    EXPECT_EQ(ws.baseNames.NextValue, 2);
    EXPECT_TRUE(QFile::exists(ws.dataFolder + QStringLiteral("Tilvane.ini")));
    EXPECT_TRUE(host.questions.isEmpty());

    // Saving the same page again as JPEG: new names, free, and the split's DPI as density.
    output::SetFileFormat(ws, 0, 80);
    EXPECT_EQ(ws.doc.Splits[4].filename, QStringLiteral("album_5.jpg"));
    EXPECT_EQ(ws.doc.Splits[4].nameinfo, FileNameResult::fnAvailable);
    // 70000 exceeds the 16-bit density field of a JPEG's JFIF header.
    ws.doc.Splits[4].ScanDPI = 70000;
    EXPECT_EQ(output::SaveAll(ws, host), output::SaveAllResult::Saved);
    EXPECT_EQ(core::ReadImageDPI(out.filePath(QStringLiteral("album_1.jpg"))), 300);
    const QByteArray wide = readAll(out.filePath(QStringLiteral("album_5.jpg")));
    // Counted from the JFIF marker, byte j + 7 is the units byte (1 meaning dots per inch) and j +
    // 8, j + 9 the big-endian horizontal density. The expected 4464 is the low 16 bits of 70000,
    // that is 70000 − 65536.
    const qsizetype j = wide.indexOf(QByteArray("JFIF\0", 5));
    ASSERT_GE(j, 0);
    EXPECT_EQ(static_cast<unsigned char>(wide[j + 7]), 1);
    EXPECT_EQ((static_cast<unsigned char>(wide[j + 8]) << 8) |
                  static_cast<unsigned char>(wide[j + 9]),
              4464);
    EXPECT_EQ(ws.baseNames.NextValue, 2) << "the counter advances once per page";
}

TEST_F(PageWithStamps, DuplicateNamesAskOnceAndNoWritesNothing) {
    // The two names differ only in case. The test expects them to count as one duplicate, named
    // once in a single question.
    ws.doc.Splits[1].filename = QStringLiteral("A.jpg");
    ws.doc.Splits[3].filename = QStringLiteral("a.jpg");
    // The scripted host answers no to that one question, so nothing is written and SaveAll reports
    // Declined.
    host.answers = {false};
    EXPECT_EQ(output::SaveAll(ws, host), output::SaveAllResult::Declined);
    ASSERT_EQ(host.questions.size(), 1);
    EXPECT_TRUE(host.questions[0].contains(QStringLiteral("\"A.jpg\"")));
    EXPECT_TRUE(writtenFiles().isEmpty());

    host.answers = {true};
    // Answering yes writes both same-named stamps, and both splits are marked saved.
    EXPECT_EQ(output::SaveAll(ws, host), output::SaveAllResult::Saved);
    EXPECT_EQ(ws.doc.Splits[1].nameinfo, FileNameResult::fnSaved);
    EXPECT_EQ(ws.doc.Splits[3].nameinfo, FileNameResult::fnSaved);
}

/// Puts a file of someone else's under `name` in `folder` just before the stamp of that name
/// is written, after the run's name check.
class IntrudingHost : public ScriptedHost {
  public:
    // An empty name turns the intrusion off.
    QString folder, name;
    // The file is created when the progress text naming that stamp arrives, after SaveAll's
    // up-front name check has already found the name free.
    void progressSet(int percent, const QString& text) override {
        ScriptedHost::progressSet(percent, text);
        if (!name.isEmpty() && text.endsWith(name)) {
            QFile f(folder + name);
            if (f.open(QIODevice::WriteOnly))
                f.write("someone else's");
        }
    }
};

TEST_F(PageWithStamps, SameNamesAfterYesReplaceEachOtherButNeverAFileFromElsewhere) {
    IntrudingHost intruder;
    intruder.folder = ws.settings.OutputFolder;
    // Stamps 2 and 4 share a name; stamp 4 is narrower, so the file tells which one it holds.
    ws.doc.Splits[3].width = 70;
    detect::UpdateCorners(ws.doc.Splits[3]);
    // Splits 1 and 3, stamps 2 and 4, take the same name.
    for (int i : {1, 3})
        output::CommitSplitName(ws, i, QStringLiteral("dup.jpg"));
    const struct {
        const char* intrudesOn; // empty: nobody else writes into the folder
        output::SaveAllResult result;
    } cases[] = {{"", output::SaveAllResult::Saved},
                 {"album_5.jpg", output::SaveAllResult::SomeFailed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.intrudesOn);
        // Each case starts from an empty folder and checks the names there again, so split 3's
        // name reads as available.
        for (const QString& f : writtenFiles())
            QFile::remove(out.filePath(f));
        output::SetOutputFolder(ws, intruder, out.path());
        ASSERT_EQ(ws.doc.Splits[3].nameinfo, FileNameResult::fnAvailable);
        intruder.name = QString::fromLatin1(c.intrudesOn);
        // One yes answers the duplicate-name question.
        intruder.answers = {true};
        intruder.questions.clear();
        intruder.messages.clear();
        intruder.logLines.clear();

        EXPECT_EQ(output::SaveAll(ws, intruder), c.result);
        ASSERT_EQ(intruder.questions.size(), 1);
        EXPECT_TRUE(intruder.questions[0].contains(QStringLiteral("\"dup.jpg\"")));
        const core::DecodedPage dup = core::DecodePageFile(out.filePath(QStringLiteral("dup.jpg")),
                                                           core::PageLoader::LoadJPG);
        ASSERT_EQ(dup.status, core::DecodeStatus::Ok);
        // Width 70 shows the later of the two same-named stamps replaced the earlier.
        EXPECT_EQ(dup.bitmap.width(), 70) << "the second stamp of the name";
        EXPECT_EQ(ws.doc.Splits[1].nameinfo, FileNameResult::fnSaved);
        EXPECT_EQ(ws.doc.Splits[3].nameinfo, FileNameResult::fnSaved);
        const bool intruded = !intruder.name.isEmpty();
        // The intruder's file survives: a file that appeared after the check is not written over.
        EXPECT_EQ(readAll(out.filePath(QStringLiteral("album_5.jpg"))).startsWith("someone"),
                  intruded);
        EXPECT_EQ(ws.doc.Splits[4].nameinfo,
                  intruded ? FileNameResult::fnInvalid : FileNameResult::fnSaved);
        QStringList errors = intruder.messages.filter(QStringLiteral("error: "));
        // Exactly one error, carrying the system's reason "File exists".
        EXPECT_EQ(errors.size(), intruded ? 1 : 0) << errors.join(QLatin1Char('|')).toStdString();
        if (intruded) {
            EXPECT_TRUE(errors[0].contains(QStringLiteral("album_5.jpg (File exists)!")));
        }
        // The completion log line appears only when every stamp was written.
        EXPECT_EQ(intruder.logLines.filter(QStringLiteral("All stamps saved to ")).size(),
                  intruded ? 0 : 1);
    }
}

TEST_F(PageWithStamps, AnInvalidNameStopsTheRunAndSelectsIt) {
    // A name with a colon is judged invalid here, as the next assertion requires.
    output::CommitSplitName(ws, 2, QStringLiteral("bad:name"));
    ASSERT_EQ(ws.doc.Splits[2].nameinfo, FileNameResult::fnInvalid);
    QList<int> walked;
    // The callback receives the index of each invalid split, here only 2.
    EXPECT_EQ(output::SaveAll(ws, host, [&](int i) { walked << i; }),
              output::SaveAllResult::InvalidNames);
    EXPECT_TRUE(writtenFiles().isEmpty());
    ASSERT_EQ(host.messages.size(), 1);
    // The warning starts with the count of invalid names, 1.
    EXPECT_TRUE(host.messages[0].startsWith(QStringLiteral("warn: 1 ")));
    EXPECT_EQ(walked, QList<int>({2}));
    // The invalid split becomes the selection.
    EXPECT_EQ(ws.doc.selected, 2);
}

TEST_F(PageWithStamps, TakenNamesAskOneQuestionWithTheirCount) {
    struct Case {
        int existing;
        QString questionStart;
    };
    // One taken file gives the singular wording, three the plural.
    const Case cases[] = {{1, QStringLiteral("1 file")}, {3, QStringLiteral("3 files")}};
    for (const Case& c : cases) {
        for (const QString& f : writtenFiles())
            QFile::remove(out.filePath(f));
        // Files are created under the first existing split names, outside the workspace.
        for (int i = 0; i < c.existing; ++i) {
            QFile f(out.filePath(ws.doc.Splits[i].filename));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        // Checking the names against the folder again marks those splits as taken.
        output::SetOutputFolder(ws, host, out.path());
        host.questions.clear();
        host.answers = {false};
        EXPECT_EQ(output::SaveAll(ws, host), output::SaveAllResult::Declined);
        ASSERT_EQ(host.questions.size(), 1);
        EXPECT_TRUE(host.questions[0].startsWith(c.questionStart))
            << host.questions[0].toStdString();
        // The question has exactly two lines.
        EXPECT_EQ(host.questions[0].count(QLatin1Char('\n')), 1) << "two lines";
        // Declining leaves the existing file's content untouched.
        EXPECT_EQ(readAll(out.filePath(ws.doc.Splits[0].filename)), QByteArray("keep me"));
    }
}

TEST_F(PageWithStamps, AFolderThatCannotTakeTheStampsFailsEachWithItsReason) {
    // Permissions do not bind root.
    const bool root = ::geteuid() == 0;
    QTemporaryDir parent;
    const QString locked = parent.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    // Mode 0555 allows listing the folder but not writing into it.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
    const struct {
        QString folder;
        const char* reason;
    } cases[] = {{out.path() + QStringLiteral("/not/there/"), "No such file or directory"},
                 {locked + QLatin1Char('/'), "Permission denied"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // Root could write into the locked folder, so that case is skipped.
        if (root && QByteArray(c.reason) == "Permission denied")
            continue;
        host.messages.clear();
        output::SetOutputFolder(ws, host, c.folder);
        // A split marked saved separately is skipped by SaveAll, leaving four stamps to fail.
        ws.doc.Splits[0].nameinfo = FileNameResult::fnSavedSeparately;
        EXPECT_EQ(output::SaveAll(ws, host), output::SaveAllResult::SomeFailed);
        EXPECT_EQ(ws.doc.Splits[0].nameinfo, FileNameResult::fnSavedSeparately) << "skipped";
        QStringList errors;
        for (const QString& m : host.messages)
            if (m.startsWith(QStringLiteral("error: ")))
                errors << m;
        // One error per remaining split, stamps 2 to 5.
        ASSERT_EQ(errors.size(), 4);
        // The message is the prefix, the full path built from the folder as given, and the reason
        // in parentheses.
        EXPECT_EQ(errors[0], QStringLiteral("error: Could not save the stamp ") + c.folder +
                                 QStringLiteral("album_2.jpg (") + QLatin1String(c.reason) +
                                 QStringLiteral(")!"));
        // mid(7) drops the seven-character "error: " prefix; the log holds the bare text.
        EXPECT_TRUE(host.logLines.contains(errors[3].mid(7))) << "the same text in the log";
        for (int i = 1; i < 5; ++i) {
            EXPECT_EQ(ws.doc.Splits[i].nameinfo, FileNameResult::fnInvalid);
            EXPECT_TRUE(ws.doc.Splits[i].changed);
        }
        // A failed run advances no counter and writes no settings file.
        EXPECT_EQ(ws.baseNames.NextValue, 1);
        EXPECT_FALSE(QFile::exists(ws.dataFolder + QStringLiteral("Tilvane.ini")));
    }
    EXPECT_FALSE(QFileInfo::exists(out.path() + QStringLiteral("/not")))
        << "a folder the user chose is never created";
    EXPECT_TRUE(QDir(locked).isEmpty());
    ::chmod(QFile::encodeName(locked).constData(), 0755);
}

TEST_F(PageWithStamps, AMissingPicturesFolderIsCreatedWhenItIsTheOutputFolder) {
    // The pictures folder resolves inside the temporary home and does not exist yet.
    const QString pictures = core::MyPicturesFolder();
    ASSERT_TRUE(pictures.startsWith(home.path())) << pictures.toStdString();
    ASSERT_FALSE(QFileInfo::exists(pictures));
    output::SetOutputFolder(ws, host, pictures);
    // Unlike a missing folder chosen by the user, this one is created, and all five stamps land in
    // it.
    EXPECT_EQ(output::SaveAll(ws, host), output::SaveAllResult::Saved);
    EXPECT_EQ(QDir(pictures).entryList(QDir::Files).size(), 5);
}

TEST_F(PageWithStamps, AStampThatCannotBeCutOutIsAFailedSaveNeverASkippedOrStaleOne) {
    // Split 1 of a page of two is the one at fault.
    struct Case {
        const char* fault;
        long double width;   // of split 1
        bool dropStampImage; // the stamp list ends before split 1
        const char* reason;  // empty: split 1 is written
    };
    // A width of 0.4 rounds to 0 pixels, and 70000 exceeds the largest image allowed. Dropping the
    // stamp lists checks that a missing stamp image neither skips the split nor reuses an old
    // image, whether the split is faulty or sound.
    const Case cases[] = {
        {"shrunk to nothing", 0.4L, false, "its size rounds to 0 pixels"},
        {"wider than any image", 70000, false, "larger than the largest image allowed"},
        {"shrunk, no stamp image", 0.4L, true, "its size rounds to 0 pixels"},
        {"sound, no stamp image", 100, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Each case starts with no files, no settings file and the counter at 1.
        for (const QString& f : writtenFiles())
            QFile::remove(out.filePath(f));
        QFile::remove(ws.dataFolder + QStringLiteral("Tilvane.ini"));
        ws.baseNames.NextValue = 1;
        host.messages.clear();
        host.logLines.clear();
        // A page of two, so split 1 is the second stamp, album_2.jpg.
        makePage(2);
        core::StampFrame& f = ws.doc.Splits[1];
        f.width = c.width;
        detect::UpdateCorners(f);
        if (c.dropStampImage) {
            // The stamp and preview lists end after split 0, as if split 1 had never been cropped.
            ws.doc.StampBitmaps.resize(1);
            ws.doc.PreviewImages.resize(1);
        }
        // An empty reason marks the case where split 1 is written.
        const bool fails = *c.reason != 0;
        if (fails) {
            // On its own: nothing written, not saved, neither counter moves.
            int remaining = 1;
            // SaveStamp alone returns false and leaves remaining at 1.
            EXPECT_FALSE(output::SaveStamp(ws, host, 1, remaining));
            EXPECT_EQ(remaining, 1);
            EXPECT_EQ(ws.baseNames.NextValue, 1);
            EXPECT_TRUE(writtenFiles().isEmpty());
            EXPECT_EQ(f.nameinfo, FileNameResult::fnInvalid);
            ASSERT_FALSE(host.messages.isEmpty());
            EXPECT_TRUE(host.messages.last().contains(out.filePath(QStringLiteral("album_2.jpg"))));
            EXPECT_TRUE(host.messages.last().contains(QLatin1String(c.reason)))
                << host.messages.last().toStdString();
            output::SetOutputFolder(ws, host, out.path()); // names checked again
        }
        // In the failing cases album_1.jpg is still written; only the faulty split fails.
        EXPECT_EQ(output::SaveAll(ws, host),
                  fails ? output::SaveAllResult::SomeFailed : output::SaveAllResult::Saved);
        EXPECT_EQ(writtenFiles(), fails ? QStringList({"album_1.jpg"})
                                        : QStringList({"album_1.jpg", "album_2.jpg"}));
        EXPECT_EQ(ws.doc.Splits[1].nameinfo,
                  fails ? FileNameResult::fnInvalid : FileNameResult::fnSaved);
        // changed stays true for a failed split and becomes false for a saved one.
        EXPECT_EQ(ws.doc.Splits[1].changed, fails);
        bool completed = false;
        for (const QString& line : host.logLines)
            completed = completed || line.startsWith(QStringLiteral("All stamps saved"));
        EXPECT_EQ(completed, !fails);
        // The settings file is written only after a fully successful run.
        EXPECT_EQ(QFile::exists(ws.dataFolder + QStringLiteral("Tilvane.ini")), !fails);
    }
}

TEST_F(PageWithStamps, SavedStampsKeepOnlyPreviewSizedImages) {
    // Stamps larger than their previews (white where they reach over the page).
    makePage(2);
    // 500 by 600 stamps reach past their 120 by 160 cells and past the page's 160-pixel height.
    for (core::StampFrame& f : ws.doc.Splits) {
        f.width = 500;
        f.height = 600;
        detect::UpdateCorners(f);
    }
    // Turned right, the saved file swaps width and height to 600 by 500.
    ws.doc.Splits[1].rotate = core::Rotations::rotRight;
    EXPECT_EQ(output::SaveAll(ws, host), output::SaveAllResult::Saved);
    for (int i = 0; i < 2; ++i) {
        const core::StampBitmap& stamp = *ws.doc.StampBitmaps[i];
        // After saving, each stamp image equals its preview, while OutWidth and OutHeight keep the
        // full size.
        EXPECT_TRUE(stamp == *ws.doc.PreviewImages[i]) << i;
        EXPECT_LE(stamp.height(), 250);
        EXPECT_EQ(stamp.OutWidth, 500);
        EXPECT_EQ(stamp.OutHeight, 600);
    }
    const core::DecodedPage turned = core::DecodePageFile(
        out.filePath(QStringLiteral("album_2.jpg")), core::PageLoader::LoadJPG);
    EXPECT_EQ(turned.bitmap.width(), 600);
    EXPECT_EQ(turned.bitmap.height(), 500);
}

TEST_F(PageWithStamps, SavedSeparatelyIsSkippedByTheNextSaveAll) {
    ws.doc.selected = 1;
    ws.settings.FileFormat = 1; // TIFF: the extension is added to the chosen path
    const QString chosen = out.filePath(QStringLiteral("single"));
    // Saving split 1 alone marks it saved separately under the chosen file's name, and no longer
    // changed.
    EXPECT_TRUE(output::SaveSinglePhotoAs(ws, host, chosen));
    EXPECT_TRUE(QFile::exists(chosen + QStringLiteral(".tif")));
    EXPECT_EQ(ws.doc.Splits[1].nameinfo, FileNameResult::fnSavedSeparately);
    EXPECT_EQ(ws.doc.Splits[1].filename, QStringLiteral("single.tif"));
    EXPECT_FALSE(ws.doc.Splits[1].changed);

    // After ChangeOutputFormat the separate mark is set again, so the next SaveAll meets split 1
    // as saved separately.
    output::ChangeOutputFormat(ws, 1);
    ws.doc.Splits[1].nameinfo = FileNameResult::fnSavedSeparately;
    EXPECT_EQ(output::SaveAll(ws, host), output::SaveAllResult::Saved);
    // No album_2.tif: the separately saved split is skipped.
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("album_2.tif"))));
    EXPECT_EQ(writtenFiles().size(), 5); // single.tif and four stamps
}

TEST(SinglePhotoPath, TheFormatsExtensionIsAddedAndAnEmptyNameIsRefused) {
    struct Case {
        const char* chosen;
        int format;
        const char* path; // empty: refused
    };
    // Formats 0 to 3 take jpg, tif, png and gif. An extension of the chosen format is kept in any
    // case, including JPEG and tiff, and any other extension gets the format's own appended. A
    // name that is empty, blank or only an extension is refused with an empty path.
    const Case cases[] = {
        {"/d/front", 0, "/d/front.jpg"},
        {"/d/front.JPEG", 0, "/d/front.JPEG"},
        {"/d/front.png", 0, "/d/front.png.jpg"},
        {"/d/front", 1, "/d/front.tif"},
        {"/d/front.tiff", 1, "/d/front.tiff"},
        {"/d/front", 2, "/d/front.png"},
        {"/d/front.PNG", 2, "/d/front.PNG"},
        {"/d/front", 3, "/d/front.gif"},
        {"/d/front.gif", 3, "/d/front.gif"},
        {"/d/.hidden", 2, "/d/.hidden.png"},
        {"/d/a.b", 3, "/d/a.b.gif"},
        {"", 0, ""},
        {"/d/", 2, ""},
        {"/d/  ", 3, ""},
        {"/d/.jpg", 0, ""},
        {"/d/ .gif", 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(output::SinglePhotoPath(QString::fromUtf8(c.chosen), c.format),
                  QString::fromUtf8(c.path))
            << c.chosen << " format " << c.format;
}

TEST_F(PageWithStamps, SaveSinglePhotoRefusesAnEmptyNameAndWritesNothing) {
    ws.doc.selected = 0;
    for (int format = 0; format < 4; ++format) {
        ws.settings.FileFormat = format;
        host.messages.clear();
        // A path ending in a slash has an empty file name in every format, and each refusal gives
        // one warning.
        EXPECT_FALSE(output::SaveSinglePhotoAs(ws, host, out.path() + QLatin1Char('/')));
        ASSERT_EQ(host.messages.size(), 1);
        EXPECT_TRUE(host.messages[0].startsWith(QStringLiteral("warn: The file name is empty")));
    }
    // Hidden files are listed too, so no dot-file was written either.
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // A refused save does not mark split 0 saved separately.
    EXPECT_NE(ws.doc.Splits[0].nameinfo, FileNameResult::fnSavedSeparately);

    ws.settings.FileFormat = 2;
    EXPECT_TRUE(output::SaveSinglePhotoAs(ws, host, out.filePath(QStringLiteral("front"))));
    EXPECT_EQ(writtenFiles(), QStringList({"front.png"}));
}

TEST_F(PageWithStamps, SaveScannedImageWritesThePageWithItsDpiAndAsksBeforeReplacing) {
    ws.doc.PageDPI = 600;
    // The proposed path trims the spaces and adds .jpg inside the output folder.
    const QString path = output::ProposedScanPath(ws, QStringLiteral("  album "));
    EXPECT_EQ(path, out.path() + QStringLiteral("/album.jpg"));
    EXPECT_TRUE(output::SaveScannedImage(ws, host, path));
    // The page's 600 DPI is written into the file.
    EXPECT_EQ(core::ReadImageDPI(path), 600);
    EXPECT_TRUE(host.logLines.contains(QStringLiteral("Scanned image saved")));

    // Saving to the same path a second time asks once; answering no keeps the first file's bytes.
    host.answers = {false};
    const QByteArray before = readAll(path);
    EXPECT_FALSE(output::SaveScannedImage(ws, host, path));
    EXPECT_EQ(host.questions,
              QStringList({QStringLiteral("Target filename already exists. Overwrite?")}));
    EXPECT_EQ(readAll(path), before);
}

TEST_F(PageWithStamps, LinksInTheOutputFolderAreTakenAndSaveAllReplacesTheLinksNotTheirTargets) {
    // The link targets live in a second temporary folder, outside the output folder.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString victim = elsewhere.filePath(QStringLiteral("victim.jpg"));
    const QString escaped = elsewhere.filePath(QStringLiteral("escaped.jpg"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // A dangling link once counted as a free name and the stamp went through it.
    ASSERT_TRUE(QFile::link(escaped, out.filePath(ws.doc.Splits[0].filename)));
    ASSERT_TRUE(QFile::link(victim, out.filePath(ws.doc.Splits[1].filename)));
    // Both links count as taken names, dangling or not.
    output::SetOutputFolder(ws, host, out.path());
    EXPECT_EQ(ws.doc.Splits[0].nameinfo, FileNameResult::fnTaken);
    EXPECT_EQ(ws.doc.Splits[1].nameinfo, FileNameResult::fnTaken);

    host.answers = {false};
    EXPECT_EQ(output::SaveAll(ws, host), output::SaveAllResult::Declined);
    ASSERT_EQ(host.questions.size(), 1);
    EXPECT_TRUE(host.questions[0].startsWith(QStringLiteral("2 files")));

    host.answers = {true};
    // After yes, each link is replaced by a regular file holding the stamp. The dangling target is
    // not created and the linked file keeps its bytes.
    EXPECT_EQ(output::SaveAll(ws, host), output::SaveAllResult::Saved);
    for (int i = 0; i < 2; ++i) {
        const QFileInfo written(out.filePath(ws.doc.Splits[i].filename));
        EXPECT_FALSE(written.isSymLink()) << i;
        EXPECT_EQ(core::DecodePageFile(written.filePath(), core::PageLoader::LoadJPG).status,
                  core::DecodeStatus::Ok)
            << i;
    }
    EXPECT_FALSE(QFileInfo::exists(escaped));
    EXPECT_EQ(readAll(victim), QByteArray("keep me"));
    // Only victim.jpg remains in the other folder.
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files).size(), 1);
}
