#pragma once

#include <QList>

class QAction;
class QMenu;
class QWidget;

namespace tilvane::ui {

/// The tutorials menu (pmTutorials) under the toolbar button "Tutorials" and F1.
struct TutorialsMenu {
    explicit TutorialsMenu(QWidget* owner);

    QMenu* pmTutorials;
    QAction* mnuOnlineTutorial;
    QAction* mnuSample1;
    QAction* mnuSample2;
    QAction* mnuTrouble;   ///< check item: the troubleshooter bar is open
    QAction* mnuShowHints; ///< check item: "Show hints on startup"
    /// "How to improve accuracy" ... "List of hotkeys": the hints pages 0 to 5, in order.
    QList<QAction*> hintPages;
};

} // namespace tilvane::ui
