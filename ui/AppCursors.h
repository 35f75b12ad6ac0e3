#pragma once

#include <QCursor>

namespace tilvane::ui {

/// The application's own cursors, made once at start-up.
class AppCursors {
  public:
    /// Creates the cursors; call once after the application object exists.
    static void load();
    /// The "ROTATE" cursor of the rotation ring (a circular arrow).
    static const QCursor& rotate();
};

} // namespace tilvane::ui
