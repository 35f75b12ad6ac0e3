#include "output/WriteFileAtomically.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using tilvane::output::WriteFileAtomically;

namespace {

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
    ASSERT_TRUE(WriteFileAtomically(path, "first version", &reason)) << reason.toStdString();
    ASSERT_TRUE(WriteFileAtomically(path, "second", &reason)) << reason.toStdString();
    EXPECT_EQ(contents(path), QByteArray("second"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("stamp.png")});
}

TEST(WriteFileAtomically, MissingFolderFailsWithAReason) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no/such/folder/stamp.jpg"));
    QString reason;
    EXPECT_FALSE(WriteFileAtomically(path, "data", &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(WriteFileAtomically(path, "data", nullptr));
}

TEST(WriteFileAtomically, ReadOnlyFolderKeepsTheOldFile) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/stamp.jpg");
    ASSERT_TRUE(WriteFileAtomically(path, "old stamp", nullptr));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QString reason;
    EXPECT_FALSE(WriteFileAtomically(path, "new stamp", &reason));
    EXPECT_FALSE(reason.isEmpty());
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(contents(path), QByteArray("old stamp"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("stamp.jpg")});
}

TEST(WriteFileAtomically, AFolderInTheWayIsNotReplaced) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stamp.jpg"));
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    QString reason;
    EXPECT_FALSE(WriteFileAtomically(path, "data", &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_TRUE(QFileInfo(path + QStringLiteral("/inside")).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}
