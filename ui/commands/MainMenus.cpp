/*
 * Builds the main window's scan, options, save and split menus, plus their submenus, as
 * flat-styled QMenus parented to the owner widget, and keeps raw pointers to them. Actions the
 * window acts on are stored in members; the Cancel entries have no member and are reachable only
 * through their menu. Expert actions, including the separators and the submenu entry among them,
 * are tagged and collected in expertItems so they can be shown or hidden as one group.
 * selectionItems gathers the split actions that work on a selected split. No action is connected
 * to a slot here.
 */
#include "MainMenus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

namespace tilvane::ui {

namespace {

// Stored as the data of each expert action, so an action can be recognised as expert from itself
// as well as from its membership in expertItems.
constexpr int kExpertTag = 99;

QMenu* NewMenu(const QString& name, QWidget* owner) {
    auto* menu = new QMenu(owner);
    menu->setObjectName(name);
    // Submenus are parented to the owner, not to their parent menu, so they would not inherit its
    // style sheet. Each menu therefore gets the sheet set explicitly.
    menu->setStyleSheet(FlatMenuStyle());
    return menu;
}

QAction* Item(QMenu* menu, const QString& name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

// Works on any QAction, including those that addSeparator and addMenu return. It returns the
// action so tagging and assignment fit into one expression.
QAction* Expert(QAction* action, QList<QAction*>& expert) {
    action->setData(kExpertTag);
    expert << action;
    return action;
}

} // namespace

QString FlatMenuStyle() {
    return QStringLiteral(
        "QMenu { font-family: Verdana; font-size: 12px; background: #F0E7E0;"
        " border: 1px solid #CCCCCC; }"
        "QMenu::item { padding: 4px 24px 4px 30px; background: transparent; color: black; }"
        "QMenu::item:selected { background: #2B579A; color: #F0E7E0; }"
        "QMenu::item:disabled { color: #999999; }"
        "QMenu::separator { height: 1px; background: #CCCCCC; margin: 3px 0 3px 24px; }"
        "QMenu::icon { padding-left: 4px; }"
        "QMenu::indicator { width: 13px; height: 13px; left: 6px; }");
}

// The owner becomes parent of every menu and is responsible for deleting them. This object only
// holds pointers.
MainMenus::MainMenus(QWidget* owner) {
    scanMenu = NewMenu(QStringLiteral("scanMenu"), owner);
    chooseScannerAction =
        Item(scanMenu, QStringLiteral("chooseScannerAction"), QStringLiteral("Choose scanner/DPI"));
    defaultScanAction = Item(scanMenu, QStringLiteral("defaultScanAction"),
                             QStringLiteral("Scan with default scanner"));
    scanMenu->addSeparator();
    Item(scanMenu, QStringLiteral("scanCancelAction"), QStringLiteral("Cancel"));

    optionsMenu = NewMenu(QStringLiteral("optionsMenu"), owner);
    optionsChooseScannerAction = Item(optionsMenu, QStringLiteral("optionsChooseScannerAction"),
                                      QStringLiteral("Choose scanner/DPI"));
    outputFolderAction = Item(optionsMenu, QStringLiteral("outputFolderAction"),
                              QStringLiteral("Choose output folder"));
    optionsMenu->addSeparator();
    optionsSaveFormatAction = Item(optionsMenu, QStringLiteral("optionsSaveFormatAction"),
                                   QStringLiteral("Set file format and quality"));
    baseNameAction = Item(optionsMenu, QStringLiteral("baseNameAction"),
                          QStringLiteral("Base filename settings"));
    enhancedDetectionAction = Item(optionsMenu, QStringLiteral("enhancedDetectionAction"),
                                   QStringLiteral("Enhanced detection"));
    enhancedDetectionAction->setCheckable(true);
    // The Enabled and Disabled items are two separate checkable actions in no action group.
    // Nothing here keeps exactly one of them checked; that is left to whoever sets their checked
    // states.
    QMenu* numbers = NewMenu(QStringLiteral("numbersMenu"), owner);
    numbers->setTitle(QStringLiteral("Show stamp numbers"));
    optionsMenu->addMenu(numbers);
    showNumbersAction =
        Item(numbers, QStringLiteral("showNumbersAction"), QStringLiteral("Enabled"));
    hideNumbersAction =
        Item(numbers, QStringLiteral("hideNumbersAction"), QStringLiteral("Disabled"));
    QMenu* popup = NewMenu(QStringLiteral("infoPopupMenu"), owner);
    popup->setTitle(QStringLiteral("Info popup window"));
    optionsMenu->addMenu(popup);
    infoPopupOnAction = Item(popup, QStringLiteral("infoPopupOnAction"), QStringLiteral("Enabled"));
    infoPopupOffAction =
        Item(popup, QStringLiteral("infoPopupOffAction"), QStringLiteral("Disabled"));
    for (QAction* a : {showNumbersAction, hideNumbersAction, infoPopupOnAction, infoPopupOffAction})
        a->setCheckable(true);
    // The debug separator and the three debug items start hidden. Hiding the separator together
    // with them avoids an empty divider in the options menu.
    debugSeparator = optionsMenu->addSeparator();
    debugCornersAction =
        Item(optionsMenu, QStringLiteral("debugCornersAction"), QStringLiteral("Corners"));
    debugBackgroundAction =
        Item(optionsMenu, QStringLiteral("debugBackgroundAction"), QStringLiteral("BG4"));
    debugSquareMapAction = Item(optionsMenu, QStringLiteral("debugSquareMapAction"),
                                QStringLiteral("Square level map"));
    for (QAction* a :
         {debugSeparator, debugCornersAction, debugBackgroundAction, debugSquareMapAction})
        a->setVisible(false);
    optionsMenu->addSeparator();
    Item(optionsMenu, QStringLiteral("optionsCancelAction"), QStringLiteral("Cancel"));

    saveMenu = NewMenu(QStringLiteral("saveMenu"), owner);
    saveAllAction =
        Item(saveMenu, QStringLiteral("saveAllAction"), QStringLiteral("Save all splits"));
    saveNextAction = Item(saveMenu, QStringLiteral("saveNextAction"),
                          QStringLiteral("Save all and next page"));
    saveNextAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Return")));
    skipPageAction = Item(saveMenu, QStringLiteral("skipPageAction"), QStringLiteral("Skip page"));
    skipPageAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Return")));
    // The keys are handled on release by the window; the menu only shows them.
    for (QAction* a : {saveNextAction, skipPageAction})
        a->setShortcutContext(Qt::WidgetShortcut);
    saveScanAction = Item(saveMenu, QStringLiteral("saveScanAction"),
                          QStringLiteral("Save scanned image in JPG"));
    printAction = Item(saveMenu, QStringLiteral("printAction"),
                       QStringLiteral("Print stamps at true size..."));
    saveMenu->addSeparator();
    saveFormatAction = Item(saveMenu, QStringLiteral("saveFormatAction"),
                            QStringLiteral("Set file format and quality"));
    saveMenu->addSeparator();
    Item(saveMenu, QStringLiteral("saveCancelAction"), QStringLiteral("Cancel"));

    splitMenu = NewMenu(QStringLiteral("splitMenu"), owner);
    noRotationAction =
        Item(splitMenu, QStringLiteral("noRotationAction"), QStringLiteral("No rotation"));
    turnRightAction =
        Item(splitMenu, QStringLiteral("turnRightAction"), QStringLiteral("Rotate right by 90°"));
    turnLeftAction =
        Item(splitMenu, QStringLiteral("turnLeftAction"), QStringLiteral("Rotate left by 90°"));
    turn180Action =
        Item(splitMenu, QStringLiteral("turn180Action"), QStringLiteral("Rotate by 180%"));
    splitMenu->addSeparator();
    flipVerticalAction =
        Item(splitMenu, QStringLiteral("flipVerticalAction"), QStringLiteral("Flip vertically"));
    flipHorizontalAction = Item(splitMenu, QStringLiteral("flipHorizontalAction"),
                                QStringLiteral("Flip horizontally"));
    saveAllToFolderAction = Item(splitMenu, QStringLiteral("saveAllToFolderAction"),
                                 QStringLiteral("Save ALL to target folder"));
    // The separator before the ratio submenu is tagged as expert, so hiding the expert items does
    // not leave it dangling.
    Expert(splitMenu->addSeparator(), expertItems);
    shrinkExpandRatioMenu = NewMenu(QStringLiteral("shrinkExpandRatioMenu"), owner);
    shrinkExpandRatioMenu->setTitle(QStringLiteral("Shrink/Expand ratio"));
    // addMenu returns the submenu's entry action; tagging that entry hides or shows the whole
    // submenu as one item.
    Expert(splitMenu->addMenu(shrinkExpandRatioMenu), expertItems);
    ratio2Action =
        Item(shrinkExpandRatioMenu, QStringLiteral("ratio2Action"), QStringLiteral("2%"));
    ratio5Action =
        Item(shrinkExpandRatioMenu, QStringLiteral("ratio5Action"), QStringLiteral("5%"));
    ratio10Action =
        Item(shrinkExpandRatioMenu, QStringLiteral("ratio10Action"), QStringLiteral("10%"));
    ratio15Action =
        Item(shrinkExpandRatioMenu, QStringLiteral("ratio15Action"), QStringLiteral("15%"));
    shrinkAction =
        Expert(Item(splitMenu, QStringLiteral("shrinkAction"), QStringLiteral("Shrink selection")),
               expertItems);
    expandAction =
        Expert(Item(splitMenu, QStringLiteral("expandAction"), QStringLiteral("Expand selection")),
               expertItems);
    Expert(splitMenu->addSeparator(), expertItems);
    fineTuneAction =
        Expert(Item(splitMenu, QStringLiteral("fineTuneAction"), QStringLiteral("Finetune ...")),
               expertItems);
    zoomAction = Expert(
        Item(splitMenu, QStringLiteral("zoomAction"), QStringLiteral("Zoom in ...")), expertItems);
    splitMenu->addSeparator();
    describeAction =
        Item(splitMenu, QStringLiteral("describeAction"), QStringLiteral("Description..."));
    describeAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    deleteAction = Item(splitMenu, QStringLiteral("deleteAction"), QStringLiteral("Delete split"));
    markCheckedAction =
        Item(splitMenu, QStringLiteral("markCheckedAction"), QStringLiteral("Mark as checked"));
    undoAction = Item(splitMenu, QStringLiteral("undoAction"), QStringLiteral("Undo"));
    undoAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    redoAction = Item(splitMenu, QStringLiteral("redoAction"), QStringLiteral("Redo"));
    redoAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    // The keys are handled on release by the window; the menu only shows them.
    for (QAction* a : {undoAction, redoAction}) {
        a->setShortcutContext(Qt::WidgetShortcut);
        // Undo and redo start disabled; nothing in this file enables them.
        a->setEnabled(false);
    }
    duplicateAction = Expert(
        Item(splitMenu, QStringLiteral("duplicateAction"), QStringLiteral("Duplicate split")),
        expertItems);
    saveSeparatelyAction = Expert(Item(splitMenu, QStringLiteral("saveSeparatelyAction"),
                                       QStringLiteral("Save single photo as...")),
                                  expertItems);
    splitMenu->addSeparator();
    calibrationAction =
        Expert(Item(splitMenu, QStringLiteral("calibrationAction"), QStringLiteral("Calibration")),
               expertItems);
    splitMenu->addSeparator();
    expertAction =
        Item(splitMenu, QStringLiteral("expertAction"), QStringLiteral("<Show expert menu>"));
    splitMenu->addSeparator();

    // The rotation, flip and ratio items are checkable but in no action group, so more than one
    // can show a check unless the caller clears the others.
    for (QAction* a :
         {noRotationAction, turnRightAction, turnLeftAction, turn180Action, flipVerticalAction,
          flipHorizontalAction, ratio2Action, ratio5Action, ratio10Action, ratio15Action})
        a->setCheckable(true);
    // These are the split actions that need a selected split. markCheckedAction,
    // saveSeparatelyAction and calibrationAction are not among them.
    selectionItems = {duplicateAction, noRotationAction,   turnRightAction,      turnLeftAction,
                      turn180Action,   flipVerticalAction, flipHorizontalAction, fineTuneAction,
                      shrinkAction,    expandAction,       deleteAction,         zoomAction,
                      describeAction};
}

} // namespace tilvane::ui
