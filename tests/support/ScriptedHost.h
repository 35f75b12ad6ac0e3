#pragma once

#include "core/EngineHost.h"

#include <QString>
#include <QStringList>

#include <deque>

namespace tilvane::testing {

/// An engine host for tests: answers questions from a script (No when the script is empty)
/// and records every question, message, progress step and log line it is given.
class ScriptedHost : public core::EngineHost {
public:
    std::deque<bool> answers;     ///< answers to confirm(), taken from the front
    QStringList questions;
    QStringList messages;         ///< "inform: ...", "warn: ...", "error: ...", "message: ..."
    QStringList progress;         ///< "init", "<percent> <text>", "done"
    QStringList logLines;
    bool visible = false;

    bool confirm(const QString& text) override;
    void inform(const QString& text) override { messages << QStringLiteral("inform: ") + text; }
    void warn(const QString& text) override { messages << QStringLiteral("warn: ") + text; }
    void error(const QString& text) override { messages << QStringLiteral("error: ") + text; }
    void message(const QString& text) override { messages << QStringLiteral("message: ") + text; }
    void progressInit() override;
    void progressSet(int percent, const QString& text) override;
    void progressDone() override;
    bool progressVisible() const override { return visible; }
    void log(const QString& text) override { logLines << text; }
};

} // namespace tilvane::testing
