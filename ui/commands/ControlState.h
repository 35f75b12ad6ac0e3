#pragma once

#include <QString>

namespace tilvane::core {
struct PageDocument;
struct Settings;
} // namespace tilvane::core

namespace tilvane::ui {

/// Everything the main window's controls show, derived from the document, the settings and
/// the mouse mode alone. The window computes it after every change and applies it to its
/// widgets; keeping the rules here lets tables test them without widgets.
struct ControlState {
    bool placeholders = false; ///< pageAreaInfo, stampsAreaInfo
    bool expertItems = false;  ///< every menu item tagged as expert
    QString expertCaption;     ///< expertAction
    bool addStampButton = false;
    bool addStampActiveButton = false;
    bool deleteStampButton = false;
    bool saveAllButton = false;     ///< also saveOptionsButton and saveAllToFolderAction
    bool pageCommands = false;      ///< saveScanAction, saveAllAction enabled
    bool selectionCommands = false; ///< the split commands that need a selection, enabled
    bool showNumber = false;        ///< showNumbersAction checked (Disabled: the opposite)
    bool infoPopup = false;         ///< infoPopupOnAction checked (Disabled: the opposite)
    bool saveSeparatelyVisible = false;
    bool saveSeparatelyEnabled = false;
    bool bevel = false;
    bool baseNameReadOnly = true;  ///< baseNameEdit
    bool baseNameControls = false; ///< baseNameEdit, baseNameLabel, renameButton, baseNameButton
    QString baseName;              ///< baseNameEdit's text
    bool detectionOffBar = false;
    bool noStampsPanel = false;
    QString dims;     ///< pageSizeLabel
    QString scanHint; ///< scanButton's hint
};

/// The control rules of the main window. `addMode` is true while a new split is being drawn.
ControlState ComputeControlState(const core::PageDocument& doc, const core::Settings& settings,
                                 bool addMode);

/// "Scan with <scanner> @ <dpi>DPI" for a chosen scanner, else "Scan with default device";
/// the caption of defaultScanAction.
QString DefaultScanCaption(const core::Settings& settings);

} // namespace tilvane::ui
