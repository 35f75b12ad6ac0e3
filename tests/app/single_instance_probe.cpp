// A stand-in for the application's start-up around the single-instance hand-over, used by
// the hand-over tests: a second start forwards its arguments (unless it is one of the
// start words) and ends; a first start listens and prints every path it is handed.
// Output lines: "handed over" | "not responding" (exit code 1) | "running <argument>" +
// "listening" / "not listening" | "open <path>". It ends when its standard input closes.
// With SINGLE_INSTANCE_PROBE_FROZEN=1 in its environment a first start listens but never
// runs its event loop, like an instance that hangs.

#include "core/CommandLine.h"
#include "core/FileName.h"
#include "ui/SingleInstance.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

void Print(const QString& line) {
    const QByteArray bytes = tilvane::core::EncodeFileName(line) + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    using namespace tilvane;
    const QStringList arguments = core::DecodeArguments(argc, argv);
    const core::CommandLine commandLine = core::ParseCommandLine(arguments);

    ui::SingleInstance instance;
    switch (instance.forwardToRunning(core::ForwardsToRunningInstance(commandLine)
                                          ? commandLine.paths
                                          : QStringList())) {
    case ui::SingleInstance::HandOverResult::HandedOver:
        Print(QStringLiteral("handed over"));
        return 0;
    case ui::SingleInstance::HandOverResult::NotResponding:
        Print(QStringLiteral("not responding"));
        return 1;
    case ui::SingleInstance::HandOverResult::NoInstance:
        break;
    }
    Print(QStringLiteral("running ") + arguments.value(1));
    QObject::connect(&instance, &ui::SingleInstance::openFilesRequested,
                     [](const QStringList& paths) {
                         for (const QString& path : paths)
                             Print(QStringLiteral("open ") + path);
                     });
    Print(instance.listen() ? QStringLiteral("listening") : QStringLiteral("not listening"));

    if (qEnvironmentVariableIntValue("SINGLE_INSTANCE_PROBE_FROZEN") == 1) {
        char buffer[256];
        while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
        }
        return 0;
    }

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app, &input] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            app.quit();
        }
    });
    return app.exec();
}
