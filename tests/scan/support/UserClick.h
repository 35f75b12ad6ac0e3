#pragma once

#include <QTest>
#include <QWidget>
#include <QWindow>

namespace tilvane::testing {

/// A click as the window system delivers it: to the window at the widget's place, where
/// modality and whatever lies over the widget decide who gets it (a click sent to the widget
/// itself skips both).
inline void UserClick(QWidget* w) {
    QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, {},
                      w->mapTo(w->window(), w->rect().center()));
}

} // namespace tilvane::testing
