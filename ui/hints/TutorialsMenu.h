#pragma once

#include <QList>

class QAction;
class QMenu;
class QWidget;

namespace tilvane::ui {

/// The tutorials menu (tutorialsMenu) under the toolbar button "Tutorials" and F1.
struct TutorialsMenu {
    explicit TutorialsMenu(QWidget* owner);

    QMenu* tutorialsMenu;
    QAction* onlineTutorialAction;
    QAction* sample1Action;
    QAction* sample2Action;
    QAction* troubleshooterAction; ///< check item: the troubleshooter bar is open
    QAction* showHintsAction;      ///< check item: "Show hints on startup"
    /// "How to improve accuracy" ... "List of hotkeys": the hints pages 0 to 5, in order.
    QList<QAction*> hintPages;
};

} // namespace tilvane::ui
