#pragma once

#include <QApplication>

namespace tilvane::ui {

/// Shows the busy cursor for the length of a scope, and the normal one again however the
/// scope ends.
class BusyCursor {
  public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace tilvane::ui
