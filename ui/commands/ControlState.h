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
    bool placeholders = false; ///< lbInfo1, lbInfo2
    bool expertItems = false;  ///< every menu item tagged as expert
    QString expertCaption;     ///< mnuExpert
    bool btnAddFrame = false;
    bool btnAddFrameActve = false;
    bool btnDelFrame = false;
    bool btnSave = false;           ///< also btnSaveOptions and mnuSaveAll2Target
    bool pageCommands = false;      ///< mnuSaveScan, mnuSaveAll enabled
    bool selectionCommands = false; ///< the split commands that need a selection, enabled
    bool showNumber = false;        ///< mnuShowSplitEnabled checked (Disabled: the opposite)
    bool infoPopup = false;         ///< mnuIPEnabled checked (Disabled: the opposite)
    bool saveSeparatelyVisible = false;
    bool saveSeparatelyEnabled = false;
    bool bevel = false;
    bool baseNameReadOnly = true;  ///< edFileName
    bool baseNameControls = false; ///< edFileName, lbBaseName, btnRename, btnBaseName
    QString baseName;              ///< edFileName's text
    bool pnWarning = false;
    bool pnZero = false;
    QString dims;     ///< lbDims
    QString scanHint; ///< btnScan's hint
};

/// The control rules of the main window. `addMode` is true while a new split is being drawn.
ControlState ComputeControlState(const core::PageDocument& doc, const core::Settings& settings,
                                 bool addMode);

/// "Scan with <scanner> @ <dpi>DPI" for a chosen scanner, else "Scan with default device";
/// the caption of mnuDefaultScan.
QString DefaultScanCaption(const core::Settings& settings);

} // namespace tilvane::ui
