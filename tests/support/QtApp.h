#pragma once

#include <QApplication>

namespace tilvane::testing {

/// Creates the process's QApplication on first use (widget tests run on the offscreen
/// platform, set by the test registration). Safe to call from every test.
inline void EnsureQtApp() {
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "tilvane-tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives until the process ends
}

} // namespace tilvane::testing
