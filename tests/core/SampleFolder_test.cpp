/*
 * Checks where SampleFolder looks for samples given the program's folder. A samples folder beside
 * the program wins; otherwise share/tilvane/samples under the program folder's parent is used;
 * with neither, it still answers the path beside the program. Each case compares full paths with a
 * trailing separator.
 */
#include "core/SampleFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using tilvane::core::SampleFolder;

TEST(SampleFolder, BesideTheProgramOrInTheInstallationsShareFolder) {
    struct Case {
        QStringList folders; ///< made under a fresh root
        QString expected;    ///< relative to the root
    };
    const Case cases[] = {
        {{"build/app/samples"}, "build/app/samples/"},
        {{"usr/bin", "usr/share/tilvane/samples"}, "usr/share/tilvane/samples/"},
        {{"usr/bin/samples", "usr/share/tilvane/samples"}, "usr/bin/samples/"},
        {{"usr/bin"}, "usr/bin/samples/"}, // none: the place the load error will name
    };
    for (const Case& c : cases) {
        QTemporaryDir root;
        for (const QString& f : c.folders)
            ASSERT_TRUE(QDir(root.path()).mkpath(f));
        // The first listed folder decides the program's place: build/app when it starts with
        // build, usr/bin otherwise.
        const QString program =
            root.filePath(c.folders.front().startsWith("build") ? QStringLiteral("build/app")
                                                                : QStringLiteral("usr/bin"));
        EXPECT_EQ(SampleFolder(program), root.filePath(c.expected)) << c.expected.toStdString();
    }
}
