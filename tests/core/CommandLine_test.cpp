#include "core/CommandLine.h"
#include "core/FileName.h"
#include "core/FileSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace tilvane::core;

namespace {

CommandLine Parse(const QStringList& args) {
    return ParseCommandLine(QStringList{QStringLiteral("/usr/bin/tilvane")} + args);
}

TEST(CommandLine, FirstArgumentWordsAreExactAndCaseSensitive) {
    struct Case {
        QStringList args;
        StartWord word;
        QString path;
        bool forwards;
    };
    const Case cases[] = {
        {{}, StartWord::swNone, {}, false},
        {{QString()}, StartWord::swNone, {}, false},
        {{QStringLiteral("uninstall")}, StartWord::swUninstall, {}, false},
        {{QStringLiteral("debug")}, StartWord::swDebug, {}, false},
        {{QStringLiteral("saveas")}, StartWord::swSaveAs, {}, false},
        {{QStringLiteral("Debug")}, StartWord::swPath, QStringLiteral("Debug"), true},
        {{QStringLiteral("DEBUG")}, StartWord::swPath, QStringLiteral("DEBUG"), true},
        {{QStringLiteral("SaveAs")}, StartWord::swPath, QStringLiteral("SaveAs"), true},
        {{QStringLiteral(" debug")}, StartWord::swPath, QStringLiteral(" debug"), true},
        {{QStringLiteral("/scans/page 1.jpg")},
         StartWord::swPath,
         QStringLiteral("/scans/page 1.jpg"),
         true},
        // Only the first argument counts.
        {{QStringLiteral("a.jpg"), QStringLiteral("debug")},
         StartWord::swPath,
         QStringLiteral("a.jpg"),
         true},
        {{QStringLiteral("saveas"), QStringLiteral("b.jpg")}, StartWord::swSaveAs, {}, false},
    };
    for (const Case& c : cases) {
        const CommandLine cl = Parse(c.args);
        const std::string label = c.args.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(cl.word, c.word) << label;
        EXPECT_EQ(cl.path, c.path) << label;
        EXPECT_EQ(ForwardsToRunningInstance(cl), c.forwards) << label;
    }
}

TEST(CommandLine, WordsSetTheRunFlags) {
    EXPECT_TRUE(Parse({QStringLiteral("debug")}).debugMode());
    EXPECT_FALSE(Parse({QStringLiteral("debug")}).saveIndividually());
    EXPECT_TRUE(Parse({QStringLiteral("saveas")}).saveIndividually());
    EXPECT_TRUE(Parse({QStringLiteral("uninstall")}).uninstall());
    EXPECT_FALSE(Parse({QStringLiteral("Debug")}).debugMode());
    EXPECT_EQ(ParseCommandLine({}).word, StartWord::swNone);
}

} // namespace

TEST(CommandLine, AForwardedPathIsMadeAbsoluteHere) {
    const QString here = QDir::currentPath();
    EXPECT_EQ(ForwardedPath(
                  ParseCommandLine({QStringLiteral("tilvane"), QStringLiteral("album/p1.jpg")})),
              here + QStringLiteral("/album/p1.jpg"));
    EXPECT_EQ(
        ForwardedPath(ParseCommandLine({QStringLiteral("tilvane"), QStringLiteral("/srv/p1.jpg")})),
        QStringLiteral("/srv/p1.jpg"));
    EXPECT_TRUE(
        ForwardedPath(ParseCommandLine({QStringLiteral("tilvane"), QStringLiteral("debug")}))
            .isEmpty());
    EXPECT_TRUE(ForwardedPath(ParseCommandLine({QStringLiteral("tilvane")})).isEmpty());
}

TEST(CommandLine, AForwardedPathKeepsTheBytesOfTheWorkingFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = EncodeFileName(dir.path()) + "/alb\xFC";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QString before = CurrentFolder();
    ASSERT_EQ(::chdir(folder.constData()), 0);
    const QString forwarded =
        ForwardedPath(ParseCommandLine({QStringLiteral("tilvane"), QStringLiteral("p1.jpg")}));
    ASSERT_EQ(::chdir(EncodeFileName(before).constData()), 0);
    EXPECT_EQ(EncodeFileName(forwarded), folder + "/p1.jpg");
}
