#pragma once

#include <QList>

class QAction;
class QMenu;
class QWidget;

namespace tilvane::ui {

/// The popup menus of the main window with their items, in the order they appear. Items
/// that only expert mode shows are listed in `expertItems`; the debug entries only appear
/// when the program was started with "debug".
struct MainMenus {
    explicit MainMenus(QWidget* owner);

    // scanMenu, under the Scan button.
    QMenu* scanMenu;
    QAction* chooseScannerAction;
    QAction* defaultScanAction;

    // optionsMenu, under Options.
    QMenu* optionsMenu;
    QAction* optionsChooseScannerAction;
    QAction* outputFolderAction;
    QAction* enhancedDetectionAction; ///< checked: the enhanced detector finds the stamps
    QAction* optionsSaveFormatAction;
    QAction* baseNameAction;
    QAction* showNumbersAction;
    QAction* hideNumbersAction;
    QAction* infoPopupOnAction;
    QAction* infoPopupOffAction;
    QAction* debugSeparator;
    QAction* debugCornersAction;
    QAction* debugBackgroundAction; ///< "BG4"
    QAction* debugSquareMapAction;

    // saveMenu, under Save all.
    QMenu* saveMenu;
    QAction* saveAllAction;
    QAction* saveNextAction; ///< "Save all and next page" (Ctrl+Enter), while pages wait
    QAction* skipPageAction; ///< "Skip page" (Ctrl+Shift+Enter)
    QAction* saveScanAction;
    QAction* saveFormatAction;
    QAction* printAction; ///< "Print stamps at true size..."

    // splitMenu, the split menu of both panels.
    QMenu* splitMenu;
    QAction* noRotationAction;
    QAction* turnRightAction;
    QAction* turnLeftAction;
    QAction* turn180Action;
    QAction* flipVerticalAction;
    QAction* flipHorizontalAction;
    QAction* saveAllToFolderAction;
    QMenu* shrinkExpandRatioMenu;
    QAction* ratio2Action;
    QAction* ratio5Action;
    QAction* ratio10Action;
    QAction* ratio15Action;
    QAction* shrinkAction;
    QAction* expandAction;
    QAction* fineTuneAction;
    QAction* describeAction; ///< the selected stamp's description, Ctrl+D
    QAction* zoomAction;
    QAction* deleteAction;
    QAction* markCheckedAction; ///< enabled while the selected split needs a look
    QAction* undoAction;
    QAction* redoAction;
    QAction* duplicateAction;
    QAction* saveSeparatelyAction;
    QAction* calibrationAction;
    QAction* expertAction;

    /// Items tagged as expert entries (separators included), shown only in expert mode.
    QList<QAction*> expertItems;
    /// The items of splitMenu that act on the selected split.
    QList<QAction*> selectionItems;
};

/// The flat look of every popup menu of the window.
QString FlatMenuStyle();

} // namespace tilvane::ui
