/*
 * Tests folder helpers. ForceFolder makes every missing level of a path, with or without a
 * trailing slash, and fails on an empty path or one that runs through a file. DataFolder and
 * MyPicturesFolder are checked under the home that TempHome provides, and the pictures folder
 * follows XDG_PICTURES_DIR in user-dirs.dirs.
 */
#include "core/Folders.h"

#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tilvane::core;

namespace {

TEST(Folders, ForceFolderCreatesEveryLevel) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString deep = tmp.path() + QStringLiteral("/a/b/c/");
    EXPECT_TRUE(ForceFolder(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_TRUE(ForceFolder(deep)); // already there
    const QString noSlash = tmp.path() + QStringLiteral("/a/x/y");
    EXPECT_TRUE(ForceFolder(noSlash));
    EXPECT_TRUE(QFileInfo(noSlash).isDir());

    QFile blocker(tmp.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A regular file named "file" stands where a folder is needed, so creation must fail.
    EXPECT_FALSE(ForceFolder(tmp.path() + QStringLiteral("/file/sub/")));
    EXPECT_FALSE(ForceFolder(QString()));
}

TEST(Folders, DataFolderLivesInTheConfigFolderAndIsCreated) {
    tilvane::testing::TempHome home;
    const QString folder = DataFolder();
    EXPECT_EQ(folder, home.configPath() + QStringLiteral("/Vantrel/Tilvane/"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(Folders, PicturesFolderFollowsTheUserDirsAndEndsWithASeparator) {
    tilvane::testing::TempHome home;
    EXPECT_EQ(MyPicturesFolder(), home.path() + QStringLiteral("/Pictures/"));

    QFile dirs(home.configPath() + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // $HOME in the entry must be replaced by the home path, and the result must still end with a
    // slash.
    dirs.write("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    dirs.close();
    EXPECT_EQ(MyPicturesFolder(), home.path() + QStringLiteral("/Bilder/"));
}

} // namespace
