// The "uninstall" start word with the real program: only the survey, never the main window.
#include "ui/SingleInstance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kWaitMs = 30000; // only ends a test that would otherwise hang

struct Home {
    QTemporaryDir dir;
    QString config() const { return dir.path() + QStringLiteral("/config"); }
    bool hasSettingsFolder() const {
        return QDir(config() + QStringLiteral("/Vantrel/Tilvane")).exists();
    }
};

std::unique_ptr<QProcess> Start(const Home& home, const QString& runtime,
                                const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.config());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(env);
    process->start(QStringLiteral(TILVANE_PROGRAM), arguments);
    return process;
}

bool Listening(const QString& serverName) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    const bool connected = socket.waitForConnected(200);
    socket.abort();
    return connected;
}

void Stop(QProcess& p) {
    p.kill();
    p.waitForFinished(kWaitMs);
}

} // namespace

TEST(UninstallStart, ShowsTheSurveyAloneAndEndsAtOnceBesideARunningInstance) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString serverName = tilvane::ui::SingleInstance::defaultServerName();
    Home surveyHome, windowHome;

    auto survey = Start(surveyHome, runtime.path(), {QStringLiteral("uninstall")});
    ASSERT_TRUE(survey->waitForStarted(kWaitMs));
    // A normal start beside it becomes the running instance: the survey did not take the
    // hand-over channel, and it reads no settings (its own home stays without them).
    auto window = Start(windowHome, runtime.path(), {});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Listening(serverName) || window->state() == QProcess::NotRunning; }, kWaitMs));
    ASSERT_EQ(window->state(), QProcess::Running);
    EXPECT_TRUE(windowHome.hasSettingsFolder());
    EXPECT_FALSE(QTest::qWaitFor(
        [&] { return survey->state() != QProcess::Running || surveyHome.hasSettingsFolder(); },
        1000));

    // With an instance running, "uninstall" ends without a window of its own.
    Home thirdHome;
    auto second = Start(thirdHome, runtime.path(), {QStringLiteral("uninstall")});
    ASSERT_TRUE(second->waitForFinished(kWaitMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_FALSE(thirdHome.hasSettingsFolder());

    Stop(*survey);
    Stop(*window);
}
