/*
 * Tests the output naming rules: padded base names, page base name and folder parsing, file name
 * checks, extension changes, reading-order numbering of splits, free-number choice for new splits,
 * committing typed names, case-blind duplicate search, renaming with a question, and the per-page
 * counter. The fixture gives each test a workspace whose output folder is a fresh temporary
 * directory, so CheckFileName and the functions that call it see real files created with touch.
 * Split names are read back through names() in list order, so after OrderAndNameSplits they show
 * the reading order.
 */
#include "core/SettingsStore.h"
#include "output/Naming.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tilvane::output {
namespace {

using core::FileNameResult;
using core::StampFrame;
using core::Workspace;

// UpdateCorners runs after the centre and size are set, so each frame is complete before the
// naming code reads its position or area.
StampFrame MakeFrame(long double cx, long double cy, long double w, long double h) {
    StampFrame f;
    f.centerpt = {cx, cy};
    f.width = w;
    f.height = h;
    detect::UpdateCorners(f);
    return f;
}

/// A workspace whose output folder is a fresh temporary folder.
struct NamingFixture : ::testing::Test {
    // Each fixture instance owns its own temporary directory, which is removed with it, so files
    // made by touch never leak between tests.
    QTemporaryDir out;
    Workspace ws;
    // The folder is stored with a trailing separator, the same form SaveAll tests use for
    // OutputFolder.
    NamingFixture() { ws.settings.OutputFolder = out.path() + QLatin1Char('/'); }
    // Creates an empty file under the output folder; a failed ASSERT here returns only from touch,
    // not from the test.
    void touch(const QString& name) {
        QFile f(out.path() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Collects split file names in current list order, so sorting is visible in the result.
    QStringList names() const {
        QStringList list;
        for (const auto& s : ws.doc.Splits)
            list << s.filename;
        return list;
    }
};

TEST(BaseFileName, PadLeftAndBaseNames) {
    EXPECT_EQ(PadLeft(QStringLiteral("7"), 3, u'0'), QStringLiteral("007"));
    // A value longer than the width is cut to its leftmost characters, not widened.
    EXPECT_EQ(PadLeft(QStringLiteral("12345678"), 5, u'0'), QStringLiteral("12345"));
    EXPECT_EQ(PadLeft(QStringLiteral("abc"), 3, u'0'), QStringLiteral("abc"));
    // A negative width yields an empty string rather than the unpadded text.
    EXPECT_EQ(PadLeft(QStringLiteral("abc"), -1, u'0'), QString());

    struct Case {
        const char* base;
        int next;
        int size;
        const char* expected;
    };
    // The base is trimmed (" Album " becomes "Album"), the counter is padded or cut to ValueSize
    // digits (12345678 at size 5 gives "12345"), an empty base leaves only the number, and the
    // default format adds ".jpg".
    const Case cases[] = {
        {"ST", 1, 5, "ST00001.jpg"},
        {" Album ", 12, 3, "Album012.jpg"},
        {"ST", 12345678, 5, "ST12345.jpg"},
        {"", 999999999, 9, "999999999.jpg"},
    };
    for (const Case& c : cases) {
        core::BaseNameSettings names;
        names.NameBase = QString::fromUtf8(c.base);
        names.NextValue = c.next;
        names.ValueSize = c.size;
        EXPECT_EQ(GetBaseFileName(names), QString::fromUtf8(c.expected)) << c.base << c.next;
    }
    // A huge ValueSize must not produce a huge name; the result is only checked to stay within 300
    // characters.
    core::BaseNameSettings hostile;
    hostile.ValueSize = 1'000'000'000;
    EXPECT_LE(GetBaseFileName(hostile).size(), 300);
}

TEST(BaseFileName, PageBaseNameAndFolder) {
    struct Case {
        const char* page;
        const char* base;
        const char* folder;
    };
    // The base name ends at the first dot ("album.2.jpg" gives "album"), either slash counts as a
    // separator with the last one winning, and the folder keeps its trailing separator.
    const Case cases[] = {
        {"C:\\Scans\\album.2.jpg", "album", "C:\\Scans\\"},
        {"C:\\Album\\page7.jpg", "page7", "C:\\Album\\"},
        {"/home/u/pics/page.v2.jpg", "page", "/home/u/pics/"},
        {"ST00001.jpg", "ST00001", ""},
        {"mixed/dir\\name", "name", "mixed/dir\\"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PageBaseName(QString::fromUtf8(c.page)), QString::fromUtf8(c.base)) << c.page;
        EXPECT_EQ(PageFolder(QString::fromUtf8(c.page)), QString::fromUtf8(c.folder)) << c.page;
    }
}

TEST(BaseFileName, ValidityAndExtensionChange) {
    // Only the empty name and the listed reserved characters are rejected; device names like "CON"
    // and ".." pass, so the check is on characters alone.
    for (const char* bad : {"", "a\"b", "a*b", "a/b", "a:b", "a<b", "a>b", "a?b", "a\\b", "a|b"})
        EXPECT_FALSE(IsValidFileName(QString::fromUtf8(bad))) << bad;
    for (const char* good : {"a", "stamp 1.jpg", "CON", "..", "é_1.png"})
        EXPECT_TRUE(IsValidFileName(QString::fromUtf8(good))) << good;

    // Only the text after the last dot is replaced, whatever its case; a name without a dot is
    // returned unchanged.
    EXPECT_EQ(ChangeExtension(QStringLiteral("Page_1.JPG"), QStringLiteral("png")),
              QStringLiteral("Page_1.png"));
    EXPECT_EQ(ChangeExtension(QStringLiteral("a.b.jpg"), QStringLiteral("tif")),
              QStringLiteral("a.b.tif"));
    EXPECT_EQ(ChangeExtension(QStringLiteral("noext"), QStringLiteral("gif")),
              QStringLiteral("noext"));
}

TEST_F(NamingFixture, OrderAndNameSplitsNamesInReadingOrderFromBackslashPath) {
    ws.doc.PageName = QStringLiteral("C:\\Scans\\album.2.jpg");
    // Second row first in the list, then the right and the left stamp of the first row.
    ws.doc.Splits = {MakeFrame(150, 500, 200, 200), MakeFrame(500, 150, 200, 200),
                     MakeFrame(150, 160, 200, 200)};
    // Set beforehand to show that ordering and naming leave the changed mark alone.
    for (auto& s : ws.doc.Splits)
        s.changed = true;
    OrderAndNameSplits(ws);
    EXPECT_EQ(names(), (QStringList{"album_1.jpg", "album_2.jpg", "album_3.jpg"}));
    EXPECT_EQ(ws.doc.Splits[0].centerpt.X, 150);
    EXPECT_EQ(ws.doc.Splits[0].centerpt.Y, 160);
    EXPECT_EQ(ws.doc.Splits[1].centerpt.X, 500);
    EXPECT_EQ(ws.doc.Splits[2].centerpt.Y, 500);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ws.doc.Splits[i].order, i + 1);
        // Every name is available because the fresh output folder holds no files.
        EXPECT_EQ(ws.doc.Splits[i].nameinfo, FileNameResult::fnAvailable);
        EXPECT_TRUE(ws.doc.Splits[i].changed);
    }
    // The area follows from centre 150,160 and size 200: 150 - 100 = 50 and 160 - 100 = 60 for the
    // top-left corner, 250 and 260 for the bottom-right.
    EXPECT_EQ(ws.doc.Splits[0].area.Left, 50);
    EXPECT_EQ(ws.doc.Splits[0].area.Top, 60);
    EXPECT_EQ(ws.doc.Splits[0].area.Right, 250);
    EXPECT_EQ(ws.doc.Splits[0].area.Bottom, 260);
}

TEST_F(NamingFixture, ReadingOrderOfTwoStampsSideBySide) {
    // The left stamp comes first while its top edge is at most half a stamp height below the
    // right one's; lower than that the right stamp is read first.
    struct Case {
        int drop;
        bool leftFirst;
    };
    // With 100-high stamps the right one's top is 50, and the left one's top is 50 plus drop. A
    // drop of 50 lands exactly on half a height and keeps the left first, 51 puts the right first,
    // and -80 has the left higher anyway.
    for (const Case c : {Case{0, true}, Case{50, true}, Case{51, false}, Case{-80, true}}) {
        ws.doc.PageName = QStringLiteral("p.jpg");
        ws.doc.Splits = {MakeFrame(400, 100, 100, 100), MakeFrame(100, 100 + c.drop, 100, 100)};
        OrderAndNameSplits(ws);
        EXPECT_EQ(ws.doc.Splits[0].centerpt.X == 100, c.leftFirst) << "drop " << c.drop;
    }
}

TEST_F(NamingFixture, StampsTravelWithTheirSplitsWhenSorted) {
    ws.doc.PageName = QStringLiteral("p.jpg");
    // Each split carries its x in ScanDPI, in its stamp's OutWidth and in its preview's width (x /
    // 100). After sorting by position, all three lists must still agree index by index, proving
    // stamps and previews are permuted with their splits.
    const int xs[] = {900, 100, 700, 300, 500};
    for (int i = 0; i < 5; ++i) {
        ws.doc.Splits.push_back(MakeFrame(xs[i], 200, 100, 100));
        ws.doc.Splits.back().ScanDPI = xs[i];
        auto stamp = std::make_unique<core::StampBitmap>(1, 1);
        stamp->OutWidth = xs[i];
        ws.doc.StampBitmaps.push_back(std::move(stamp));
        ws.doc.PreviewImages.push_back(std::make_unique<detect::Bitmap24>(xs[i] / 100, 1));
    }
    OrderAndNameSplits(ws);
    ASSERT_EQ(ws.doc.StampBitmaps.size(), 5u);
    ASSERT_EQ(ws.doc.PreviewImages.size(), 5u);
    int previous = 0;
    for (int i = 0; i < 5; ++i) {
        const int x = ws.doc.Splits[i].ScanDPI;
        EXPECT_GT(x, previous);
        previous = x;
        EXPECT_EQ(ws.doc.Splits[i].centerpt.X, x);
        EXPECT_EQ(ws.doc.StampBitmaps[i]->OutWidth, x);
        EXPECT_EQ(ws.doc.PreviewImages[i]->width(), x / 100);
    }
}

TEST_F(NamingFixture, InitSplitTakesTheNextFreeNumber) {
    ws.doc.PageName = QStringLiteral("C:\\Scans\\album.2.jpg");
    ws.doc.PageDPI = 600;
    ws.doc.Splits = {MakeFrame(100, 100, 50, 50), MakeFrame(200, 100, 50, 50),
                     MakeFrame(300, 100, 50, 50)};
    // Names the three splits album_1 to album_3, so the added split must find the next free
    // number.
    OrderAndNameSplits(ws);

    // Every field set here is stale and must be reset by InitSplit, with ScanDPI taken from
    // PageDPI and the directory from the page's folder.
    StampFrame added;
    added.rotate = core::Rotations::rotLeft;
    added.fliphorz = added.flipvert = added.changed = true;
    added.method = 99;
    added.order = 7;
    ws.doc.Splits.push_back(added);
    InitSplit(ws, 3);
    const StampFrame& f = ws.doc.Splits[3];
    EXPECT_EQ(f.filename, QStringLiteral("album_4.jpg"));
    EXPECT_EQ(f.directory, QStringLiteral("C:\\Scans\\"));
    EXPECT_EQ(f.nameinfo, FileNameResult::fnAvailable);
    EXPECT_EQ(f.order, 0);
    EXPECT_EQ(f.rotate, core::Rotations::rotNone);
    EXPECT_FALSE(f.fliphorz || f.flipvert || f.changed);
    EXPECT_EQ(f.ScanDPI, 600);
    EXPECT_EQ(f.method, 0);

    // The fifth split tries number 5 first; another split holds it in other case.
    ws.doc.Splits[1].filename = QStringLiteral("ALBUM_5.JPG");
    ws.doc.Splits.push_back(StampFrame{});
    InitSplit(ws, 4);
    EXPECT_EQ(ws.doc.Splits[4].filename, QStringLiteral("album_6.jpg"));

    // Indexes outside the list are ignored and the list keeps its size.
    InitSplit(ws, 5);   // outside the list: nothing happens
    InitSplit(ws, -1);
    EXPECT_EQ(ws.doc.Splits.size(), 5u);
}

TEST_F(NamingFixture, NewSplitSkipsAnExistingFour) {
    ws.doc.PageName = QStringLiteral("page.jpg");
    ws.doc.Splits.resize(4);
    ws.doc.Splits[0].filename = QStringLiteral("page_1.jpg");
    ws.doc.Splits[1].filename = QStringLiteral("page_2.jpg");
    ws.doc.Splits[2].filename = QStringLiteral("page_4.jpg");
    // Index 3 tries 4; "page_4.jpg" is held by split 2, so it gets 5.
    InitSplit(ws, 3);
    EXPECT_EQ(ws.doc.Splits[3].filename, QStringLiteral("page_5.jpg"));

    // Two others sharing the tried name make the number jump by two.
    ws.doc.Splits[0].filename = QStringLiteral("page_4.jpg");
    // Index 3 tries 4, and splits 0 and 2 both hold "page_4.jpg", so 4 + 2 gives 6.
    RenameSplitUnique(ws, 3);
    EXPECT_EQ(ws.doc.Splits[3].filename, QStringLiteral("page_6.jpg"));
}

// Each call stores its verdict in the split's nameinfo; an index past the list's end reports
// fnInvalid.
TEST_F(NamingFixture, CheckFileNameAgainstARealFolder) {
    ws.doc.Splits.resize(3);
    ws.doc.Splits[0].filename = QStringLiteral("free.jpg");
    ws.doc.Splits[1].filename = QStringLiteral("taken.jpg");
    ws.doc.Splits[2].filename = QStringLiteral("bad:name.jpg");
    touch(QStringLiteral("taken.jpg"));
    EXPECT_EQ(CheckFileName(ws, 0), FileNameResult::fnAvailable);
    EXPECT_EQ(CheckFileName(ws, 1), FileNameResult::fnTaken);
    EXPECT_EQ(CheckFileName(ws, 2), FileNameResult::fnInvalid);
    EXPECT_EQ(CheckFileName(ws, 3), FileNameResult::fnInvalid);
    EXPECT_EQ(ws.doc.Splits[1].nameinfo, FileNameResult::fnTaken);
    EXPECT_EQ(ws.doc.Splits[2].nameinfo, FileNameResult::fnInvalid);
}

TEST_F(NamingFixture, FormatChangeRenamesAndRechecks) {
    ws.doc.Splits.resize(4);
    ws.doc.Splits[0].filename = QStringLiteral("a_1.jpg");
    ws.doc.Splits[1].filename = QStringLiteral("B_2.JPG");
    ws.doc.Splits[2].filename = QStringLiteral("c:3.jpg");
    ws.doc.Splits[3].filename = QStringLiteral("noext");
    touch(QStringLiteral("B_2.png"));
    // The new format's extension replaces the old one while the base keeps its case ("B_2.JPG"
    // becomes "B_2.png"). A name without a dot stays as it is, and each name is re-checked, so the
    // existing B_2.png makes split 1 taken.
    ChangeOutputFormat(ws, 2);
    EXPECT_EQ(ws.settings.FileFormat, 2);
    EXPECT_EQ(names(), (QStringList{"a_1.png", "B_2.png", "c:3.png", "noext"}));
    EXPECT_EQ(ws.doc.Splits[0].nameinfo, FileNameResult::fnAvailable);
    EXPECT_EQ(ws.doc.Splits[1].nameinfo, FileNameResult::fnTaken);
    EXPECT_EQ(ws.doc.Splits[2].nameinfo, FileNameResult::fnInvalid);
}

TEST_F(NamingFixture, CommitSplitNameAppendsTheFormatExtension) {
    struct Case {
        int format;
        const char* before;
        const char* typed;
        const char* stored;
        bool differs;
    };
    // Typed text is trimmed, and the format's extension is appended unless the text already ends
    // in one the format accepts in any case (".tiff" for TIFF, ".jpeg" for JPEG). So "x.jpg" under
    // PNG becomes "x.jpg.png", empty text becomes ".jpg", and a trailing dot doubles the dot.
    // differs compares the stored name with the one before, and an unchanged name leaves changed
    // false and nameinfo fnUnknown.
    const Case cases[] = {
        {1, "x.tif", "front", "front.tif", true},
        {1, "x.tif", "front.tiff", "front.tiff", true},
        {1, "front.TIF", " front.TIF ", "front.TIF", false},
        {2, "x.png", "x.jpg", "x.jpg.png", true},
        {0, "a.jpg", "a.jpeg", "a.jpeg", true},
        {0, "a.jpg", "a.jpg", "a.jpg", false},
        {0, "a.jpg", "", ".jpg", true},
        {3, "a.gif", "a.gif.", "a.gif..gif", true},
    };
    for (const Case& c : cases) {
        ws.settings.FileFormat = c.format;
        ws.doc.Splits.assign(1, StampFrame{});
        ws.doc.Splits[0].filename = QString::fromUtf8(c.before);
        const CommittedName r = CommitSplitName(ws, 0, QString::fromUtf8(c.typed));
        EXPECT_EQ(r.text, QString::fromUtf8(c.stored)) << c.typed;
        EXPECT_EQ(ws.doc.Splits[0].filename, QString::fromUtf8(c.stored)) << c.typed;
        EXPECT_EQ(r.differs, c.differs) << c.typed;
        EXPECT_EQ(ws.doc.Splits[0].changed, c.differs) << c.typed;
        EXPECT_EQ(ws.doc.Splits[0].nameinfo,
                  c.differs ? FileNameResult::fnAvailable : FileNameResult::fnUnknown)
            << c.typed;
    }
    // A split changed before is re-checked even when the name stays.
    ws.settings.FileFormat = 0;
    // The name is unchanged, but a split already marked changed is checked again, and the existing
    // file turns fnSaved into fnTaken.
    touch(QStringLiteral("kept.jpg"));
    ws.doc.Splits[0].filename = QStringLiteral("kept.jpg");
    ws.doc.Splits[0].changed = true;
    ws.doc.Splits[0].nameinfo = FileNameResult::fnSaved;
    EXPECT_FALSE(CommitSplitName(ws, 0, QStringLiteral("kept.jpg")).differs);
    EXPECT_EQ(ws.doc.Splits[0].nameinfo, FileNameResult::fnTaken);
}

TEST_F(NamingFixture, FindDuplicateNameIgnoresCase) {
    // Rebuilds the split list from the given names and returns the first duplicate pair found.
    auto withNames = [this](QStringList list) {
        ws.doc.Splits.assign(static_cast<std::size_t>(list.size()), StampFrame{});
        for (int i = 0; i < list.size(); ++i)
            ws.doc.Splits[i].filename = list[i];
        return FindDuplicateName(ws.doc);
    };
    EXPECT_EQ(withNames({"a.jpg", "b.jpg", "A.JPG"}), std::make_pair(0, 2));
    // The pair is chosen by the earliest first index, so (0,3) wins over (1,2).
    EXPECT_EQ(withNames({"x", "y", "Y", "X"}), std::make_pair(0, 3));
    // Comparing full upper-case forms lets "ß" match "SS".
    EXPECT_EQ(withNames({"straße", "STRASSE"}), std::make_pair(0, 1));  // full upper-case mapping
    EXPECT_EQ(withNames({"é.png", "É.PNG"}), std::make_pair(0, 1));
    EXPECT_EQ(withNames({"a", "b"}), std::nullopt);
    EXPECT_EQ(withNames({}), std::nullopt);
}

TEST_F(NamingFixture, RenameAndReorderAsksAndRenames) {
    testing::ScriptedHost host;
    ws.doc.PageName = QStringLiteral("old.jpg");
    ws.doc.Splits = {MakeFrame(300, 100, 100, 100), MakeFrame(100, 100, 100, 100)};
    OrderAndNameSplits(ws);

    // From the box without typing, or with an empty text: nothing, no question.
    EXPECT_FALSE(RenameAndReorder(ws, host, QStringLiteral("new"), true));
    EXPECT_FALSE(RenameAndReorder(ws, host, QStringLiteral("   "), false));
    EXPECT_TRUE(host.questions.isEmpty());

    // Declining the question still sets the page name, trimmed and keeping ".jpg", but the splits
    // keep their old names.
    host.answers = {false};
    EXPECT_FALSE(RenameAndReorder(ws, host, QStringLiteral(" my.album "), false));
    EXPECT_EQ(host.questions.last(),
              QStringLiteral("Do you want to rename all stamps to \"my.album_X\"?"));
    EXPECT_EQ(ws.doc.PageName, QStringLiteral("my.album.jpg"));
    EXPECT_EQ(names(), (QStringList{"old_1.jpg", "old_2.jpg"}));

    // With fnamechanged set, a call with the last argument true is asked again. Moving split 0 to
    // x 900 lets the split at x 300 read first, and the splits are renamed in TIFF, format 1. The
    // flag is cleared afterwards.
    ws.doc.fnamechanged = true;
    ws.settings.FileFormat = 1;
    ws.doc.Splits[0].centerpt.X = 900;   // now the other split reads first
    host.answers = {true};
    EXPECT_TRUE(RenameAndReorder(ws, host, QStringLiteral("my.album"), true));
    EXPECT_EQ(names(), (QStringList{"my.album_1.tif", "my.album_2.tif"}));
    EXPECT_EQ(ws.doc.Splits[0].centerpt.X, 300);
    EXPECT_FALSE(ws.doc.fnamechanged);
}

TEST(AdvanceCounter, OncePerPageAndWritesTheFile) {
    testing::TempHome home;
    Workspace ws;
    // The data folder sits under the temporary home's config path, so the stored counter is
    // written to a throwaway location.
    ws.dataFolder = home.configPath() + QStringLiteral("/Vantrel/Tilvane/");
    ASSERT_TRUE(QDir().mkpath(ws.dataFolder));
    ws.baseNames.NextValue = 41;

    EXPECT_TRUE(AdvanceCounter(ws));
    // The second call on the same page returns true but does not count again: 41 becomes 42 only
    // once.
    EXPECT_TRUE(AdvanceCounter(ws));
    EXPECT_EQ(ws.baseNames.NextValue, 42);
    EXPECT_TRUE(ws.doc.CounterAdvanced);
    core::BaseNameSettings stored;
    // Reading the settings back from the data folder shows the advanced value was written to disk.
    core::LoadBaseNameSettings(stored, ws.dataFolder);
    EXPECT_EQ(stored.NextValue, 42);

    // Clearing the flag stands for loading the next page, which lets the counter advance to 43.
    ws.doc.CounterAdvanced = false;   // the next page
    EXPECT_TRUE(AdvanceCounter(ws));
    core::LoadBaseNameSettings(stored, ws.dataFolder);
    EXPECT_EQ(stored.NextValue, 43);
}

} // namespace
} // namespace tilvane::output
