#include "MainMenus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

namespace tilvane::ui {

namespace {

constexpr int kExpertTag = 99;

QMenu* NewMenu(const QString& name, QWidget* owner) {
    auto* menu = new QMenu(owner);
    menu->setObjectName(name);
    menu->setStyleSheet(FlatMenuStyle());
    return menu;
}

QAction* Item(QMenu* menu, const QString& name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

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

MainMenus::MainMenus(QWidget* owner) {
    pmScan = NewMenu(QStringLiteral("pmScan"), owner);
    mnuChooseScanner =
        Item(pmScan, QStringLiteral("mnuChooseScanner"), QStringLiteral("Choose scanner/DPI"));
    mnuDefaultScan =
        Item(pmScan, QStringLiteral("mnuDefaultScan"), QStringLiteral("Scan with default scanner"));
    pmScan->addSeparator();
    Item(pmScan, QStringLiteral("mnuScanCancel"), QStringLiteral("Cancel"));

    pmOptions = NewMenu(QStringLiteral("pmOptions"), owner);
    mnuChooseScanner2 =
        Item(pmOptions, QStringLiteral("mnuChooseScanner2"), QStringLiteral("Choose scanner/DPI"));
    mnuOutput =
        Item(pmOptions, QStringLiteral("mnuOutput"), QStringLiteral("Choose output folder"));
    pmOptions->addSeparator();
    mnuSaveFormat2 = Item(pmOptions, QStringLiteral("mnuSaveFormat2"),
                          QStringLiteral("Set file format and quality"));
    mnuBasefilename = Item(pmOptions, QStringLiteral("mnuBasefilename"),
                           QStringLiteral("Base filename settings"));
    mnuEnhanced =
        Item(pmOptions, QStringLiteral("mnuEnhanced"), QStringLiteral("Enhanced detection"));
    mnuEnhanced->setCheckable(true);
    QMenu* numbers = NewMenu(QStringLiteral("mnuShowSplit"), owner);
    numbers->setTitle(QStringLiteral("Show stamp numbers"));
    pmOptions->addMenu(numbers);
    mnuShowSplitEnabled =
        Item(numbers, QStringLiteral("mnuShowSplitEnabled"), QStringLiteral("Enabled"));
    mnuShowSplitDisabled =
        Item(numbers, QStringLiteral("mnuShowSplitDisabled"), QStringLiteral("Disabled"));
    QMenu* popup = NewMenu(QStringLiteral("mnuInfoPopup"), owner);
    popup->setTitle(QStringLiteral("Info popup window"));
    pmOptions->addMenu(popup);
    mnuIPEnabled = Item(popup, QStringLiteral("mnuIPEnabled"), QStringLiteral("Enabled"));
    mnuIPDisabled = Item(popup, QStringLiteral("mnuIPDisabled"), QStringLiteral("Disabled"));
    for (QAction* a : {mnuShowSplitEnabled, mnuShowSplitDisabled, mnuIPEnabled, mnuIPDisabled})
        a->setCheckable(true);
    mnuDebugSeparator = pmOptions->addSeparator();
    mnuDebugCorners = Item(pmOptions, QStringLiteral("mnuDebugCorners"), QStringLiteral("Corners"));
    mnuDebug3 = Item(pmOptions, QStringLiteral("mnuDebug3"), QStringLiteral("BG4"));
    mnuDebugSquare =
        Item(pmOptions, QStringLiteral("mnuDebugSquare"), QStringLiteral("Square level map"));
    for (QAction* a : {mnuDebugSeparator, mnuDebugCorners, mnuDebug3, mnuDebugSquare})
        a->setVisible(false);
    pmOptions->addSeparator();
    Item(pmOptions, QStringLiteral("mnuOptionsCancel"), QStringLiteral("Cancel"));

    pmSave = NewMenu(QStringLiteral("pmSave"), owner);
    mnuSaveAll = Item(pmSave, QStringLiteral("mnuSaveAll"), QStringLiteral("Save all splits"));
    mnuSaveScan =
        Item(pmSave, QStringLiteral("mnuSaveScan"), QStringLiteral("Save scanned image in JPG"));
    pmSave->addSeparator();
    mnuSaveFormat1 = Item(pmSave, QStringLiteral("mnuSaveFormat1"),
                          QStringLiteral("Set file format and quality"));
    pmSave->addSeparator();
    Item(pmSave, QStringLiteral("mnuSaveCancel"), QStringLiteral("Cancel"));

    pmFrame = NewMenu(QStringLiteral("pmFrame"), owner);
    mnuNorotation = Item(pmFrame, QStringLiteral("mnuNorotation"), QStringLiteral("No rotation"));
    mnuRotRight =
        Item(pmFrame, QStringLiteral("mnuRotRight"), QStringLiteral("Rotate right by 90°"));
    mnuRotLeft = Item(pmFrame, QStringLiteral("mnuRotLeft"), QStringLiteral("Rotate left by 90°"));
    mnuRot180 = Item(pmFrame, QStringLiteral("mnuRot180"), QStringLiteral("Rotate by 180%"));
    pmFrame->addSeparator();
    mnuFlipVert = Item(pmFrame, QStringLiteral("mnuFlipVert"), QStringLiteral("Flip vertically"));
    mnuFlipHorz = Item(pmFrame, QStringLiteral("mnuFlipHorz"), QStringLiteral("Flip horizontally"));
    mnuSaveAll2Target = Item(pmFrame, QStringLiteral("mnuSaveAll2Target"),
                             QStringLiteral("Save ALL to target folder"));
    Expert(pmFrame->addSeparator(), expertItems);
    ShrinkExpandratio1 = NewMenu(QStringLiteral("ShrinkExpandratio1"), owner);
    ShrinkExpandratio1->setTitle(QStringLiteral("Shrink/Expand ratio"));
    Expert(pmFrame->addMenu(ShrinkExpandratio1), expertItems);
    ser2 = Item(ShrinkExpandratio1, QStringLiteral("ser2"), QStringLiteral("2%"));
    ser5 = Item(ShrinkExpandratio1, QStringLiteral("ser5"), QStringLiteral("5%"));
    ser10 = Item(ShrinkExpandratio1, QStringLiteral("ser10"), QStringLiteral("10%"));
    ser15 = Item(ShrinkExpandratio1, QStringLiteral("ser15"), QStringLiteral("15%"));
    mnuShrink =
        Expert(Item(pmFrame, QStringLiteral("mnuShrink"), QStringLiteral("Shrink selection")),
               expertItems);
    mnuExpand =
        Expert(Item(pmFrame, QStringLiteral("mnuExpand"), QStringLiteral("Expand selection")),
               expertItems);
    Expert(pmFrame->addSeparator(), expertItems);
    mnuFinetune = Expert(
        Item(pmFrame, QStringLiteral("mnuFinetune"), QStringLiteral("Finetune ...")), expertItems);
    mnuZoom = Expert(Item(pmFrame, QStringLiteral("mnuZoom"), QStringLiteral("Zoom in ...")),
                     expertItems);
    pmFrame->addSeparator();
    mnuDelete = Item(pmFrame, QStringLiteral("mnuDelete"), QStringLiteral("Delete split"));
    mnuUndo = Item(pmFrame, QStringLiteral("mnuUndo"), QStringLiteral("Undo"));
    mnuUndo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    mnuRedo = Item(pmFrame, QStringLiteral("mnuRedo"), QStringLiteral("Redo"));
    mnuRedo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    // The keys are handled on release by the window; the menu only shows them.
    for (QAction* a : {mnuUndo, mnuRedo}) {
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setEnabled(false);
    }
    mnuDuplicate =
        Expert(Item(pmFrame, QStringLiteral("mnuDuplicate"), QStringLiteral("Duplicate split")),
               expertItems);
    mnuSaveSeparately = Expert(Item(pmFrame, QStringLiteral("mnuSaveSeparately"),
                                    QStringLiteral("Save single photo as...")),
                               expertItems);
    pmFrame->addSeparator();
    Calibrateanddetect1 =
        Expert(Item(pmFrame, QStringLiteral("Calibrateanddetect1"), QStringLiteral("Calibration")),
               expertItems);
    pmFrame->addSeparator();
    mnuExpert = Item(pmFrame, QStringLiteral("mnuExpert"), QStringLiteral("<Show expert menu>"));
    pmFrame->addSeparator();

    for (QAction* a : {mnuNorotation, mnuRotRight, mnuRotLeft, mnuRot180, mnuFlipVert, mnuFlipHorz,
                       ser2, ser5, ser10, ser15})
        a->setCheckable(true);
    selectionItems = {mnuDuplicate, mnuNorotation, mnuRotRight, mnuRotLeft, mnuRot180, mnuFlipVert,
                      mnuFlipHorz,  mnuFinetune,   mnuShrink,   mnuExpand,  mnuDelete, mnuZoom};
}

} // namespace tilvane::ui
