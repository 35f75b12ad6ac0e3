/*
 * Tests for WriteFileAtomically, which writes bytes to a path and reports success, with an
 * optional reason string that may be null. The tests check that nothing else is left in the folder
 * after a write. On failure the old contents or the directory at the path must stay as they were.
 * Long names must work. Under the Replace policy a symbolic link counts as a taken name and is
 * never written through. An optional WrittenFiles record lets one run replace, under
 * Replace::Never, only the files it wrote itself.
 */
#include "output/WriteFileAtomically.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

using tilvane::output::Replace;
using tilvane::output::WriteFileAtomically;

namespace {

// Reads the whole file. A missing or unreadable file reads as an empty array, so checks compare
// contents only.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNothingElse) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("stamp.png"));
    QString reason;
    // The first call creates the file and the second must replace it. The reason is printed only
    // when an assertion fails.
    ASSERT_TRUE(WriteFileAtomically(path, "first version", &reason)) << reason.toStdString();
    ASSERT_TRUE(WriteFileAtomically(path, "second", &reason)) << reason.toStdString();
    EXPECT_EQ(contents(path), QByteArray("second"));
    // Hidden is in the filter so that a leftover temporary with a leading dot would be listed.
    // Only the target may remain.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("stamp.png")});
}

TEST(WriteFileAtomically, MissingFolderFailsWithAReason) {
    QTemporaryDir dir;
    // The nested folders are never created, so the write must fail before any file appears.
    const QString path = dir.filePath(QStringLiteral("no/such/folder/stamp.jpg"));
    QString reason;
    EXPECT_FALSE(WriteFileAtomically(path, "data", &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    // A null reason pointer is accepted, and failure is still reported through the return value.
    EXPECT_FALSE(WriteFileAtomically(path, "data", nullptr));
}

TEST(WriteFileAtomically, ReadOnlyFolderKeepsTheOldFile) {
    // The super-user bypasses folder permissions, so the write would succeed and the test would
    // prove nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/stamp.jpg");
    ASSERT_TRUE(WriteFileAtomically(path, "old stamp", nullptr));
    // With owner write removed, no entry can be created or renamed in the folder. The existing
    // file's own permissions are unchanged.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QString reason;
    EXPECT_FALSE(WriteFileAtomically(path, "new stamp", &reason));
    EXPECT_FALSE(reason.isEmpty());
    // Write permission is restored so the temporary folder can be removed when the test ends.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(contents(path), QByteArray("old stamp"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("stamp.jpg")});
}

TEST(WriteFileAtomically, AFolderInTheWayIsNotReplaced) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stamp.jpg"));
    // A non-empty directory sits at the target name. The write must fail and leave the directory
    // and its child in place.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    QString reason;
    EXPECT_FALSE(WriteFileAtomically(path, "data", &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_TRUE(QFileInfo(path + QStringLiteral("/inside")).isDir());
    // The directory is not counted under QDir::Files, so an empty list also shows that no
    // temporary file was left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

TEST(WriteFileAtomically, EveryNameTheFolderAllowsIsWritten) {
    // The temporary name does not grow with the target's: 251 to 255 bytes once failed.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int length : {251, 253, 255}) {
        // The name is length minus 4 'n' characters plus ".jpg". For example, 251 gives 247 'n's
        // and 4 more, all ASCII, so characters equal bytes.
        const QString name = QString(length - 4, QLatin1Char('n')) + QStringLiteral(".jpg");
        QString reason;
        EXPECT_TRUE(WriteFileAtomically(dir.filePath(name), "stamp", &reason))
            << length << ": " << reason.toStdString();
        EXPECT_EQ(contents(dir.filePath(name)), QByteArray("stamp")) << length;
    }
    // The System filter also lists entries such as broken links. Exactly the three targets must
    // remain.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3);
}

TEST(WriteFileAtomically, LinksAreReplacedThemselvesAndNeverWrittenThrough) {
    QTemporaryDir dir, elsewhere;
    ASSERT_TRUE(dir.isValid() && elsewhere.isValid());
    // victim is a real file. nowhere is never created, so the link to it dangles.
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    const QString nowhere = elsewhere.filePath(QStringLiteral("nowhere"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    const QString live = dir.filePath(QStringLiteral("live.jpg"));
    const QString dangling = dir.filePath(QStringLiteral("dangling.jpg"));
    ASSERT_TRUE(QFile::link(victim, live));
    ASSERT_TRUE(QFile::link(nowhere, dangling));

    // Without leave to replace, a link of the name is a taken name, dangling or not.
    QString reason;
    for (const QString& link : {live, dangling}) {
        EXPECT_FALSE(WriteFileAtomically(link, "stamp", &reason, Replace::Never));
        // The reason is the system's message for a name that already exists.
        EXPECT_EQ(reason, QStringLiteral("File exists"));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
    // With it, the link itself gives way; what it pointed at is left alone.
    for (const QString& link : {live, dangling}) {
        EXPECT_TRUE(WriteFileAtomically(link, "stamp", &reason, Replace::Allowed))
            << reason.toStdString();
        EXPECT_FALSE(QFileInfo(link).isSymLink());
        EXPECT_EQ(contents(link), QByteArray("stamp"));
    }
    // The victim's unchanged contents show that nothing was written through the live link. nowhere
    // still not existing shows the same for the dangling one.
    EXPECT_EQ(contents(victim), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    // Only the two former link names remain, now as regular files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

TEST(WriteFileAtomically, ARunReplacesOnlyItsOwnFilesWhereNothingMayBeReplaced) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString own = dir.filePath(QStringLiteral("dup.jpg"));
    const QString foreign = dir.filePath(QStringLiteral("foreign.jpg"));
    const QString swapped = dir.filePath(QStringLiteral("swapped.jpg"));
    // The record collects the files written in this run, so later calls can tell them from files
    // written by others.
    tilvane::output::WrittenFiles run;
    QString reason;
    ASSERT_TRUE(WriteFileAtomically(own, "first", &reason, Replace::Never, &run));
    // The run writes swapped and records it. Below, another file is put in its place.
    ASSERT_TRUE(WriteFileAtomically(swapped, "ours", &reason, Replace::Never, &run));
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // Someone else put a file of their own under a name the run wrote, by renaming it there.
    {
        QFile f(dir.filePath(QStringLiteral("theirs.tmp")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("theirs");
    }
    // After the rename the name is one the run recorded, but the file there is no longer the one
    // the run wrote.
    ASSERT_EQ(::rename(QFile::encodeName(dir.filePath(QStringLiteral("theirs.tmp"))).constData(),
                       QFile::encodeName(swapped).constData()),
              0);
    const struct {
        const QString& path;
        bool replaced;
        const char* kept;
    } cases[] = {{own, true, ""}, {foreign, false, "keep me"}, {swapped, false, "theirs"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(WriteFileAtomically(c.path, "second", &reason, Replace::Never, &run), c.replaced);
        EXPECT_EQ(contents(c.path), c.replaced ? QByteArray("second") : QByteArray(c.kept));
        if (!c.replaced) {
            EXPECT_EQ(reason, QStringLiteral("File exists"));
        }
    }
    // theirs.tmp was renamed onto swapped, so only the three names remain.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3);
}
