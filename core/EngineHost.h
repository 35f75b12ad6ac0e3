#pragma once

#include <QString>

namespace tilvane::core {

/// What the engine needs from whoever runs it: answers to questions, a place for messages,
/// a progress display and the activity log. The main window implements it with message boxes
/// and the progress window; the command line and the tests with scripted answers.
class EngineHost {
public:
    virtual ~EngineHost() = default;

    /// A question with the buttons Yes and No; true for Yes.
    virtual bool confirm(const QString& text) = 0;
    /// Message boxes with a single OK button.
    virtual void inform(const QString& text) = 0;
    virtual void warn(const QString& text) = 0;
    virtual void error(const QString& text) = 0;
    /// A plain message box without an icon (diagnostic messages of the engine).
    virtual void message(const QString& text) { inform(text); }

    /// The progress display: show at 0 with no text, move (a negative percent keeps the bar,
    /// an empty text keeps the label), close.
    virtual void progressInit() = 0;
    virtual void progressSet(int percent, const QString& text) = 0;
    virtual void progressDone() = 0;
    virtual bool progressVisible() const = 0;

    /// One line of the activity log; the host adds the time stamp.
    virtual void log(const QString& text) = 0;
    /// A diagnostic line that no user sees (timings and the like).
    virtual void debugLog(const QString& text) { (void)text; }

    /// The page bitmap is about to be replaced or freed: whatever still reads it on another
    /// thread (the view's scaling) must be done first.
    virtual void pageReplacing() {}
};

} // namespace tilvane::core
