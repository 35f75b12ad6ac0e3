#pragma once

#include <QString>

namespace tilvane::ui {

/// What the fine-tune dialog asks of the main window around its changes of a split.
class FineTuneHost {
  public:
    virtual ~FineTuneHost() = default;
    /// A change of the split is about to be made (the state an undo goes back to).
    virtual void fineTuneEditStarted() = 0;
    /// Split `frame` was changed: extract it again at preview size, redraw the page view and
    /// the stamps panel, and record the change for undo under `undoText`.
    virtual void applyFineTune(int frame, const QString& undoText) = 0;
};

} // namespace tilvane::ui
