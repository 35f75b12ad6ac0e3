/*
 * Tests the recovery record that lets a page in progress be restored. SerializeRecoveryRecord
 * writes a RecoveryRecord as JSON, and ParseRecoveryRecord reads it back or refuses it with a
 * reason. StateFolder picks the folder the record lives in, and RecoveryWriter writes records and
 * kept page copies there off the calling thread, with waitUntilIdle to wait for them. A round trip
 * must keep every split exactly, including long double geometry and names whose bytes are not
 * UTF-8, and a damaged record must be refused as a whole. The writer tests check that a copy lands
 * before its record, that the newest of a burst wins, and what each removal deletes.
 */
#include "core/FileName.h"
#include "core/RecoveryRecord.h"
#include "core/RecoveryStore.h"
#include "core/RecoveryWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>

using namespace tilvane::core;

namespace {

// Builds a frame from centre, size and angle, then lets UpdateCorners fill in its rotated corners
// so the geometry fits together.
StampFrame Split(long double cx, long double cy, long double w, long double h, long double angle) {
    StampFrame f;
    f.centerpt = {cx, cy};
    f.width = w;
    f.height = h;
    f.rotangle = angle;
    tilvane::detect::UpdateCorners(f);
    return f;
}

// True only when every compared field matches exactly; == on long double needs the very same
// value, so a name or number that lost precision in the text would fail here.
bool SameBytes(const StampFrame& a, const StampFrame& b) {
    // Every field, long doubles by value (their padding bytes are undefined).
    for (int i = 0; i < 4; ++i)
        if (a.rotpts[i].X != b.rotpts[i].X || a.rotpts[i].Y != b.rotpts[i].Y)
            return false;
    return a.centerpt.X == b.centerpt.X && a.centerpt.Y == b.centerpt.Y && a.width == b.width &&
           a.height == b.height && a.rotangle == b.rotangle && a.area.Left == b.area.Left &&
           a.area.Top == b.area.Top && a.area.Right == b.area.Right &&
           a.area.Bottom == b.area.Bottom && a.order == b.order && a.rotate == b.rotate &&
           a.fliphorz == b.fliphorz && a.flipvert == b.flipvert && a.filename == b.filename &&
           a.directory == b.directory && a.changed == b.changed && a.nameinfo == b.nameinfo &&
           a.ScanDPI == b.ScanDPI && a.method == b.method && a.description == b.description;
}

QByteArray Record(const QByteArray& page) {
    // Wraps a page object in the version 1 envelope, so each damaged case below changes only the
    // page it is given.
    return "{\"format\":\"tilvane-recovery\",\"version\":1,\"page\":" + page + "}";
}

} // namespace

// Every field of every split comes back exactly, the geometry to the last bit of its long
// doubles, names that are not UTF-8 with their bytes.
TEST(RecoveryRecord, SplitsComeBackExactly) {
    std::vector<StampFrame> splits;
    {
        StampFrame f = Split(1240.5L, 1754.25L, 600, 400, 0);
        f.filename = QStringLiteral("page_001.jpg");
        f.directory = QStringLiteral("/home/u/Pictures/");
        f.method = kMethodDetected;
        f.ScanDPI = 300;
        f.changed = true;
        f.nameinfo = FileNameResult::fnAvailable;
        splits.push_back(f);
    }
    {
        // An angle and a centre that a drag leaves: no short decimal is exactly them.
        StampFrame f = Split(1000.0L / 3, std::nextafter(200.0L, 300.0L), 123.456789012345678L,
                             0.1L, -7.123456789012345678L);
        f.rotate = Rotations::rotRight;
        f.fliphorz = true;
        f.nameinfo = FileNameResult::fnSaved;
        // The extreme int values show the area is stored without narrowing or clamping.
        f.area = {-5, 2147483647, -2147483647 - 1, 0};
        f.order = 3;
        f.check = CheckReason::PageEdge | CheckReason::LargeArea; // a frame that needs a look
        splits.push_back(f);
    }
    {
        // Tiny and huge sizes and an angle just under 360 test the exponent range and precision at
        // both ends.
        StampFrame f = Split(5, 5, 1e-30L, 1e30L, 359.999999999999999L);
        f.rotate = Rotations::rotLeft;
        f.flipvert = true;
        // Quotes, a backslash, a tab and a character beyond the basic plane all need JSON escaping
        // to come back intact.
        f.filename = QStringLiteral("Ü \"quoted\" \\ / tab\t€ 𝄞.png");
        f.nameinfo = FileNameResult::fnSavedSeparately;
        f.method = -1;
        f.description = QStringLiteral("Mi 12, \"inverted\"\nsecond line – Øland");
        splits.push_back(f);
    }
    {
        StampFrame f = Split(0, 0, 0, 0, 0);
        f.rotate = Rotations::rot180;
        f.fliphorz = f.flipvert = true;
        // DecodeFileName keeps bytes that are not UTF-8 in a form EncodeFileName can turn back
        // into them, and the record has to carry that form through.
        f.filename = DecodeFileName(QByteArray("stamp-\xDC\xFF.jpg"));
        f.directory = DecodeFileName(QByteArray("/media/old\xE9/"));
        f.nameinfo = FileNameResult::fnInvalid;
        splits.push_back(f);
    }
    struct Case {
        const char* what;
        QString source;
        QString copy;
        int selected;
    };
    const Case cases[] = {
        {"file page", DecodeFileName(QByteArray("/home/u/Alben/Seite \xFC 1.jpg")), {}, 1},
        {"scanned page", {}, KeptCopyName(1700000000123), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecoveryRecord record;
        record.page.sourcePath = c.source;
        record.page.keptCopy = c.copy;
        record.page.pageName = QStringLiteral("Album page");
        record.page.pageDPI = 600;
        record.page.pageWidth = 4960;
        record.page.pageHeight = 7016;
        record.page.selected = c.selected;
        record.page.layoutChanged = true;
        record.page.counterAdvanced = true;
        record.page.splits = splits;
        QString why;
        const std::optional<RecoveryRecord> back =
            ParseRecoveryRecord(SerializeRecoveryRecord(record), &why);
        ASSERT_TRUE(back.has_value()) << why.toStdString();
        EXPECT_EQ(back->page.sourcePath, c.source);
        // Equal QStrings do not prove that names decoded from raw bytes survived, so the encoded
        // bytes are compared as well.
        EXPECT_EQ(EncodeFileName(back->page.sourcePath), EncodeFileName(c.source));
        EXPECT_EQ(back->page.keptCopy, c.copy);
        EXPECT_EQ(back->page.pageName, record.page.pageName);
        EXPECT_EQ(back->page.pageDPI, 600);
        EXPECT_EQ(back->page.pageWidth, 4960);
        EXPECT_EQ(back->page.pageHeight, 7016);
        EXPECT_EQ(back->page.selected, c.selected);
        EXPECT_TRUE(back->page.layoutChanged);
        EXPECT_TRUE(back->page.counterAdvanced);
        // The sizes must match before the loop indexes both vectors.
        ASSERT_EQ(back->page.splits.size(), splits.size());
        for (std::size_t i = 0; i < splits.size(); ++i)
            EXPECT_TRUE(SameBytes(back->page.splits[i], splits[i])) << "split " << i;
    }
}

// Anything that is not a whole record of this version is refused with a reason, never
// half read; members a later version adds beside "page" are left alone.
TEST(RecoveryRecord, DamagedOrUnknownRecordsAreRefused) {
    RecoveryRecord good;
    good.page.sourcePath = QStringLiteral("/p.jpg");
    good.page.pageName = QStringLiteral("/p.jpg");
    good.page.pageWidth = 10;
    good.page.pageHeight = 10;
    good.page.selected = 0;
    good.page.splits = {Split(5, 5, 4, 4, 0)};
    const QByteArray bytes = SerializeRecoveryRecord(good);
    const QJsonObject pageObject = QJsonDocument::fromJson(bytes).object().value("page").toObject();
    const QByteArray page = QJsonDocument(pageObject).toJson(QJsonDocument::Compact);
    const QByteArray split = QJsonDocument(pageObject.value("splits").toArray().at(0).toObject())
                                 .toJson(QJsonDocument::Compact);
    // The compact page and split text must appear verbatim in the serialized record; otherwise the
    // replacements below would change nothing and the cases would test a good record.
    ASSERT_TRUE(bytes.contains(page) && page.contains(split)) << bytes.toStdString();
    // Swaps a changed split in for the good one inside the page and wraps the result in the
    // envelope.
    auto withSplit = [&](QByteArray changed) {
        QByteArray p = page;
        return Record(p.replace(split, changed));
    };
    auto splitWith = [&](const QByteArray& from, const QByteArray& to) {
        QByteArray s = split;
        // Guards against a replacement that matches nothing and so leaves the record valid.
        EXPECT_TRUE(s.contains(from)) << from.toStdString();
        return withSplit(s.replace(from, to));
    };

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Each case differs from the good record in one spot, ranging from broken JSON through a
    // missing envelope member down to one field of the split with the wrong type or range.
    const Case cases[] = {
        {"empty file", ""},
        {"cut short", bytes.left(bytes.size() / 2)},
        {"not an object", "[1,2,3]"},
        {"another format", "{\"format\":\"x\",\"version\":1,\"page\":" + page + "}"},
        {"no version", "{\"format\":\"tilvane-recovery\",\"page\":" + page + "}"},
        {"a later version",
         "{\"format\":\"tilvane-recovery\",\"version\":2,\"page\":" + page + "}"},
        {"no page", "{\"format\":\"tilvane-recovery\",\"version\":1}"},
        {"page not an object", Record("\"page\"")},
        {"no origin", Record(QByteArray(page).replace("\"source\"", "\"src\""))},
        {"copy outside the folder",
         Record(QByteArray(page).replace("\"source\":\"/p.jpg\"", "\"copy\":\"../x.png\""))},
        {"width zero", Record(QByteArray(page).replace("\"width\":10", "\"width\":0"))},
        {"selection past the end",
         Record(QByteArray(page).replace("\"selected\":0", "\"selected\":1"))},
        {"splits not a list", Record(QByteArray(page).replace(split, "").replace("[]", "{}"))},
        {"split not an object", withSplit("7")},
        {"turn out of range", splitWith("\"turn\":0", "\"turn\":4")},
        {"name state out of range", splitWith("\"nameState\":0", "\"nameState\":6")},
        {"angle not a number", splitWith("\"angle\":\"0\"", "\"angle\":\"zero\"")},
        {"angle a plain JSON number", splitWith("\"angle\":\"0\"", "\"angle\":0")},
        {"angle infinite", splitWith("\"angle\":\"0\"", "\"angle\":\"inf\"")},
        {"three corners", splitWith("\"corners\":[", "\"corners\":[[\"1\",\"1\"],")},
        {"flip not a flag", splitWith("\"flipVertical\":false", "\"flipVertical\":0")},
        {"name not a text", splitWith("\"name\":\"\"", "\"name\":{\"bytes\":\"@@\"}")},
        {"fractional order", splitWith("\"order\":0", "\"order\":0.5")},
        {"description not a text",
         splitWith("\"description\":\"\"", "\"description\":7")},
    };
    for (const Case& c : cases) {
        QString why;
        EXPECT_FALSE(ParseRecoveryRecord(c.bytes, &why).has_value()) << c.what;
        EXPECT_FALSE(why.isEmpty()) << c.what;
    }

    // Members beside "page" and inside it that this version does not know are ignored.
    QByteArray later = bytes;
    // Inserted before the closing brace, so it becomes a top-level member beside page.
    later.insert(later.size() - 1, ",\"albums\":[{\"source\":\"/q.jpg\",\"done\":true}]");
    later.replace("\"dpi\":96", "\"dpi\":96,\"colour\":\"sepia\"");
    const auto read = ParseRecoveryRecord(later);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->page.splits.size(), 1u);

    // A record written before stamps had descriptions reads with none.
    const auto older = ParseRecoveryRecord(splitWith(",\"description\":\"\"", ""));
    ASSERT_TRUE(older.has_value());
    EXPECT_EQ(older->page.splits.at(0).description, QString());
}

// The folder follows XDG_STATE_HOME when it is an absolute path, else ~/.local/state.
// The stack of pages comes back page by page; a damaged one refuses the whole record.
TEST(RecoveryRecord, TheQueueOfPagesComesBackAndADamagedOneIsRefused) {
    RecoveryRecord record;
    record.page.sourcePath = QStringLiteral("/album/b.pdf");
    record.page.pageName = QStringLiteral("/album/b_p2");
    record.page.pageWidth = 100;
    record.page.pageHeight = 100;
    RecordedQueue queue;
    queue.pages = {
        {QStringLiteral("/album/a.jpg"), 0, 1, 2, QString(), 12},
        {QStringLiteral("/state/sheet-1700000000001.png"), 0, 1, 1, QString(), 0, 300},
        {QStringLiteral("/album/b.pdf"), 1, 3, 0, QString(), 0},
        {DecodeFileName(QByteArray("/album/c \xFC.tif")), 0, 1, 4,
         QStringLiteral("The file is damaged."), 0},
    };
    queue.current = 1;
    queue.keptAtClose = true;
    record.queue = queue;
    const QByteArray bytes = SerializeRecoveryRecord(record);
    const std::optional<RecoveryRecord> back = ParseRecoveryRecord(bytes);
    ASSERT_TRUE(back.has_value() && back->queue.has_value());
    ASSERT_EQ(back->queue->pages.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const RecordedQueuePage& a = back->queue->pages[i];
        const RecordedQueuePage& b = queue.pages[i];
        EXPECT_EQ(EncodeFileName(a.path), EncodeFileName(b.path));
        EXPECT_EQ(a.index, b.index);
        EXPECT_EQ(a.count, b.count);
        EXPECT_EQ(a.state, b.state);
        EXPECT_EQ(a.reason, b.reason);
        EXPECT_EQ(a.stamps, b.stamps);
        EXPECT_EQ(a.sheetDpi, b.sheetDpi);
    }
    EXPECT_EQ(back->queue->current, 1);
    EXPECT_TRUE(back->queue->keptAtClose);
    // A record serialized without a queue parses back without one.
    EXPECT_FALSE(ParseRecoveryRecord(SerializeRecoveryRecord({record.page, std::nullopt}))
                     ->queue.has_value());

    const auto damaged = [&](const char* from, const char* to) {
        // Each damaged copy starts from the valid bytes and checks that its target text is
        // present, so no case can pass by matching nothing.
        QByteArray b = bytes;
        EXPECT_TRUE(b.contains(from)) << from;
        return b.replace(from, to);
    };
    // The third page is index 1 of a 3-page file, so index 3 would be its fourth page; current 4
    // is one past the four entries.
    const QByteArray cases[] = {
        damaged("\"index\":1", "\"index\":3"),     // page 4 of 3
        damaged("\"state\":4", "\"state\":9"),     // no such state
        damaged("\"current\":1", "\"current\":4"), // past the end
        damaged("\"sheetDpi\":300", "\"sheetDpi\":-300"),
        damaged("\"stamps\":12", "\"stamps\":-1"),
        damaged("\"path\":\"/album/a.jpg\"", "\"path\":\"\""),
        damaged("\"keptAtClose\":true", "\"keptAtClose\":1"),
    };
    for (const QByteArray& c : cases) {
        QString why;
        EXPECT_FALSE(ParseRecoveryRecord(c, &why).has_value()) << c.toStdString();
        EXPECT_FALSE(why.isEmpty());
    }
}

TEST(RecoveryRecord, StateFolderFollowsTheEnvironment) {
    // The environment is saved here and restored at the end so later tests see the original
    // values.
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldState = qgetenv("XDG_STATE_HOME");
    qputenv("HOME", "/home/someone");
    struct Case {
        const char* state; ///< nullptr: unset
        const char* folder;
    };
    const Case cases[] = {
        {nullptr, "/home/someone/.local/state/Tilvane/"},
        {"", "/home/someone/.local/state/Tilvane/"},
        {"relative/state", "/home/someone/.local/state/Tilvane/"},
        {"/var/tmp/st", "/var/tmp/st/Tilvane/"},
        {"/var/tmp/st/", "/var/tmp/st/Tilvane/"},
    };
    for (const Case& c : cases) {
        if (c.state)
            qputenv("XDG_STATE_HOME", c.state);
        else
            qunsetenv("XDG_STATE_HOME");
        EXPECT_EQ(StateFolder(), QString::fromLatin1(c.folder)) << (c.state ? c.state : "unset");
    }
    qputenv("HOME", oldHome);
    if (oldState.isNull())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", oldState);
}

// The writer keeps the order asked for: a record that needs a page copy is on disk only after
// the copy; the newest of a burst of records wins; removal takes the copies with the record.
TEST(RecoveryWriter, WritesInOrderAndRemovesEverything) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/");
    QStringList failures;
    {
        RecoveryWriter writer(folder, [&](const QString& what) { failures << what; });
        // Clears any record already in the folder so the check inside the encoder sees only this
        // writer's record.
        QFile::remove(folder + kRecoveryRecordFile);
        bool recordBeforeCopy = false;
        // The encoder runs when the writer reaches the copy, and a record file present at that
        // moment would mean a record overtook its copy.
        writer.writeCopy(KeptCopyName(1), [&](QString*) {
            recordBeforeCopy = QFile::exists(folder + kRecoveryRecordFile);
            return QByteArray("pixels");
        });
        // A burst of 100 records that all name the same copy; only the last one, 99, may remain on
        // disk.
        for (int i = 0; i < 100; ++i)
            writer.writeRecord(QByteArray::number(i), KeptCopyName(1));
        writer.waitUntilIdle();
        EXPECT_FALSE(recordBeforeCopy);
        QFile record(folder + kRecoveryRecordFile);
        ASSERT_TRUE(record.open(QIODevice::ReadOnly));
        EXPECT_EQ(record.readAll(), "99");
        EXPECT_TRUE(QFile::exists(folder + KeptCopyName(1)));

        // A record of another page lets the old copy go; one of a new scan keeps its own.
        writer.writeCopy(KeptCopyName(2), [](QString*) { return QByteArray("more pixels"); });
        writer.writeRecord("new scan", KeptCopyName(2));
        writer.waitUntilIdle();
        // Copy 2 is the only page-* file left, because a record that names it no longer needs copy
        // 1.
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("page-*")}, QDir::Files),
                  QStringList{KeptCopyName(2)});

        // Removing the record after "Save all" keeps the page's copy for later records.
        writer.removeRecord();
        writer.waitUntilIdle();
        EXPECT_FALSE(QFile::exists(folder + kRecoveryRecordFile));
        EXPECT_TRUE(QFile::exists(folder + KeptCopyName(2)));

        // A failed encoding is reported, not written.
        writer.writeCopy(KeptCopyName(3), [](QString* reason) {
            *reason = QStringLiteral("no memory");
            return QByteArray();
        });
        writer.writeRecord("x", KeptCopyName(2));
        // removeAll is queued behind the failing copy and the record, and must leave the folder
        // empty, hidden files included.
        writer.removeAll();
        writer.waitUntilIdle();
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty())
            << QDir(folder)
                   .entryList(QDir::Files | QDir::Hidden)
                   .join(QLatin1Char(' '))
                   .toStdString();
    }
    // The failed copy was dropped by the removal before it ran, or reported.
    for (const QString& f : failures)
        EXPECT_TRUE(f.contains(QStringLiteral("no memory"))) << f.toStdString();

    // A folder that cannot be written to is reported.
    {
        // A folder that does not exist makes the record write fail, and the failure reaches the
        // callback.
        RecoveryWriter writer(dir.path() + QStringLiteral("/missing/"),
                              [&](const QString& what) { failures << what; });
        writer.writeRecord("x", {});
        writer.waitUntilIdle();
    }
    // Only the last failure is checked, since the first block may already have added the no memory
    // report.
    ASSERT_FALSE(failures.isEmpty());
    EXPECT_TRUE(
        failures.back().startsWith(QStringLiteral("The recovery record could not be written")));
}
