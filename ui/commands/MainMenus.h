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

    // pmScan, under the Scan button.
    QMenu* pmScan;
    QAction* mnuChooseScanner;
    QAction* mnuDefaultScan;

    // pmOptions, under Options.
    QMenu* pmOptions;
    QAction* mnuChooseScanner2;
    QAction* mnuOutput;
    QAction* mnuEnhanced; ///< checked: the enhanced detector finds the stamps
    QAction* mnuSaveFormat2;
    QAction* mnuBasefilename;
    QAction* mnuShowSplitEnabled;
    QAction* mnuShowSplitDisabled;
    QAction* mnuIPEnabled;
    QAction* mnuIPDisabled;
    QAction* mnuDebugSeparator;
    QAction* mnuDebugCorners;
    QAction* mnuDebug3; ///< "BG4"
    QAction* mnuDebugSquare;

    // pmSave, under Save all.
    QMenu* pmSave;
    QAction* mnuSaveAll;
    QAction* mnuSaveScan;
    QAction* mnuSaveFormat1;

    // pmFrame, the split menu of both panels.
    QMenu* pmFrame;
    QAction* mnuNorotation;
    QAction* mnuRotRight;
    QAction* mnuRotLeft;
    QAction* mnuRot180;
    QAction* mnuFlipVert;
    QAction* mnuFlipHorz;
    QAction* mnuSaveAll2Target;
    QMenu* ShrinkExpandratio1;
    QAction* ser2;
    QAction* ser5;
    QAction* ser10;
    QAction* ser15;
    QAction* mnuShrink;
    QAction* mnuExpand;
    QAction* mnuFinetune;
    QAction* mnuZoom;
    QAction* mnuDelete;
    QAction* mnuUndo;
    QAction* mnuRedo;
    QAction* mnuDuplicate;
    QAction* mnuSaveSeparately;
    QAction* Calibrateanddetect1;
    QAction* mnuExpert;

    /// Items tagged as expert entries (separators included), shown only in expert mode.
    QList<QAction*> expertItems;
    /// The items of pmFrame that act on the selected split.
    QList<QAction*> selectionItems;
};

/// The flat look of every popup menu of the window.
QString FlatMenuStyle();

} // namespace tilvane::ui
