/*
 * Implements the scripted host's recording calls: each call appends a line that a test can later
 * compare.
 */
#include "ScriptedHost.h"

namespace tilvane::testing {

bool ScriptedHost::confirm(const QString& text) {
    questions << text;
    // The question is logged first, so a question with no scripted answer still shows up and is
    // answered No.
    if (answers.empty())
        return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

void ScriptedHost::progressInit() {
    visible = true;
    progress << QStringLiteral("init");
}

void ScriptedHost::progressSet(int percent, const QString& text) {
    progress << QString::number(percent) + QLatin1Char(' ') + text;
}

void ScriptedHost::progressDone() {
    visible = false;
    progress << QStringLiteral("done");
}

} // namespace tilvane::testing
