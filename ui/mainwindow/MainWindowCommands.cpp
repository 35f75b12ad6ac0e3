// The main window's menus, toolbar commands and hotkeys.
#include "MainWindow.h"

#include "core/SettingsStore.h"
#include "output/Naming.h"
#include "output/SaveStamps.h"
#include "output/Splitter.h"
#include "ui/commands/ControlState.h"
#include "ui/commands/MainMenus.h"
#include "ui/commands/ScanRouting.h"
#include "ui/commands/ScanService.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/pageview/PageView.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/queue/PagePrefetcher.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

namespace tilvane::ui {

// Creates the menus and connects every toolbar button, menu entry and the undo stack to the
// window. Several entries share one handler: the scanner choice sits in two menus, and the save
// format in two. The Save all button and both save-all entries also share one.
void MainWindow::buildMenus() {
    menus_ = std::make_unique<MainMenus>(this);
    MainMenus& m = *menus_;
    // All three menus refresh the default-scan entry just before they open, so it always matches
    // the current settings.
    for (QMenu* menu : {m.scanMenu, m.optionsMenu, m.saveMenu})
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::onScanMenuAboutToShow);
    connect(m.splitMenu, &QMenu::aboutToShow, this, &MainWindow::onSplitMenuAboutToShow);

    connect(scanButton_, &QToolButton::clicked, this, &MainWindow::onScanClicked);
    // These buttons open their menu at the mouse pointer, not anchored under the button.
    connect(scanOptionsButton_, &QToolButton::clicked, this,
            [this] { popupAtCursor(menus_->scanMenu); });
    connect(optionsButton_, &QToolButton::clicked, this,
            [this] { popupAtCursor(menus_->optionsMenu); });
    connect(saveOptionsButton_, &QToolButton::clicked, this,
            [this] { popupAtCursor(menus_->saveMenu); });
    connect(tutorialsButton_, &QToolButton::clicked, this,
            [this] { popupAtCursor(tutorialsMenu_); });
    connect(openButton_, &QToolButton::clicked, this, &MainWindow::onOpenClicked);
    connect(addStampButton_, &QToolButton::clicked, pageView_, &PageView::onAddStampClicked);
    connect(addStampActiveButton_, &QToolButton::clicked, pageView_,
            &PageView::onAddStampActiveClicked);
    connect(deleteStampButton_, &QToolButton::clicked, this, &MainWindow::deleteSelectedSplit);
    connect(saveAllButton_, &QToolButton::clicked, this, &MainWindow::onSaveAllClicked);

    connect(m.chooseScannerAction, &QAction::triggered, this,
            &MainWindow::onChooseScannerTriggered);
    connect(m.optionsChooseScannerAction, &QAction::triggered, this,
            &MainWindow::onChooseScannerTriggered);
    connect(m.defaultScanAction, &QAction::triggered, this, &MainWindow::onDefaultScanTriggered);
    connect(m.outputFolderAction, &QAction::triggered, this, &MainWindow::onBrowseClicked);
    connect(m.showNumbersAction, &QAction::triggered, this, [this] { setShowNumber(true); });
    connect(m.hideNumbersAction, &QAction::triggered, this, [this] { setShowNumber(false); });
    connect(m.infoPopupOnAction, &QAction::triggered, this, [this] { setInfoPopup(true); });
    connect(m.infoPopupOffAction, &QAction::triggered, this, [this] { setInfoPopup(false); });
    connect(m.enhancedDetectionAction, &QAction::triggered, this,
            &MainWindow::onEnhancedDetectionTriggered);
    connect(m.debugBackgroundAction, &QAction::triggered, this,
            &MainWindow::onDebugBackgroundTriggered);
    connect(m.saveAllAction, &QAction::triggered, this, &MainWindow::onSaveAllClicked);
    connect(m.saveAllToFolderAction, &QAction::triggered, this, &MainWindow::onSaveAllClicked);
    connect(m.saveScanAction, &QAction::triggered, this, &MainWindow::onSaveScanTriggered);
    connect(m.saveFormatAction, &QAction::triggered, this, &MainWindow::onSaveFormatTriggered);
    connect(m.optionsSaveFormatAction, &QAction::triggered, this,
            &MainWindow::onSaveFormatTriggered);
    connect(m.baseNameAction, &QAction::triggered, this, &MainWindow::onBaseNameTriggered);
    connect(baseNameButton_, &QPushButton::clicked, this, &MainWindow::onBaseNameTriggered);
    connect(m.saveSeparatelyAction, &QAction::triggered, this,
            &MainWindow::onSaveSeparatelyTriggered);
    connect(m.expertAction, &QAction::triggered, this, &MainWindow::onExpertTriggered);

    // Only the left turn passes true and so also clears both flips; the other turns keep them.
    connect(m.noRotationAction, &QAction::triggered, this,
            [this] { setQuarterTurn(core::Rotations::rotNone, false); });
    connect(m.turnRightAction, &QAction::triggered, this,
            [this] { setQuarterTurn(core::Rotations::rotRight, false); });
    connect(m.turnLeftAction, &QAction::triggered, this,
            [this] { setQuarterTurn(core::Rotations::rotLeft, true); });
    connect(m.turn180Action, &QAction::triggered, this,
            [this] { setQuarterTurn(core::Rotations::rot180, false); });
    // false flips vertically and true flips horizontally, matching toggleFlip's parameter.
    connect(m.flipVerticalAction, &QAction::triggered, this, [this] { toggleFlip(false); });
    connect(m.flipHorizontalAction, &QAction::triggered, this, [this] { toggleFlip(true); });
    connect(m.ratio2Action, &QAction::triggered, this, [this] { setShrinkExpandRatio(2); });
    connect(m.ratio5Action, &QAction::triggered, this, [this] { setShrinkExpandRatio(5); });
    connect(m.ratio10Action, &QAction::triggered, this, [this] { setShrinkExpandRatio(10); });
    connect(m.ratio15Action, &QAction::triggered, this, [this] { setShrinkExpandRatio(15); });
    connect(m.shrinkAction, &QAction::triggered, this, [this] { shrinkOrExpand(false); });
    connect(m.expandAction, &QAction::triggered, this, [this] { shrinkOrExpand(true); });
    connect(m.deleteAction, &QAction::triggered, this, &MainWindow::deleteSelectedSplit);
    connect(m.markCheckedAction, &QAction::triggered, this, &MainWindow::markSelectedChecked);
    connect(m.duplicateAction, &QAction::triggered, this, &MainWindow::onDuplicateTriggered);
    // Undo and redo go straight to the undo stack, and its canUndo/canRedo signals keep the two
    // entries enabled only while there is something to undo or redo.
    connect(m.undoAction, &QAction::triggered, undoStack_, &QUndoStack::undo);
    connect(m.redoAction, &QAction::triggered, undoStack_, &QUndoStack::redo);
    connect(undoStack_, &QUndoStack::canUndoChanged, m.undoAction, &QAction::setEnabled);
    connect(undoStack_, &QUndoStack::canRedoChanged, m.redoAction, &QAction::setEnabled);
}

// QMenu::popup does not block, so the caller continues while the menu is open.
void MainWindow::popupAtCursor(QMenu* menu) {
    menu->popup(QCursor::pos());
}

// The default-scan entry is enabled only when a default scanner name is stored; its caption comes
// from DefaultScanCaption.
void MainWindow::onScanMenuAboutToShow() {
    const core::Settings& s = ws_.settings;
    menus_->defaultScanAction->setEnabled(!s.DefaultScanner.isEmpty());
    menus_->defaultScanAction->setText(DefaultScanCaption(s));
}

// The trigger arrives as an int and is cast back to ScanTrigger. The name edit is committed first
// so a pending rename is not lost. Without a scanner, the user is first asked about unsaved work
// and told that there are no devices only if they agree. The controls are refreshed on both paths.
void MainWindow::startScan(int trigger) {
    commitFileNameEdit();
    feederSheetsKept_ = 0; // the first sheet of a feeder starts a new stack
    if (!scanner_) {
        if (core::ConfirmUnsaved(ws_.doc, *host_))
            host_->inform(QStringLiteral("No devices on system!"));
        validateControls();
        return;
    }
    // StartScan does the scan itself with the document, the settings, the host for dialogs and
    // progress, and the scanner.
    StartScan(static_cast<ScanTrigger>(trigger), ws_.doc, ws_.settings, *host_, *scanner_);
    validateControls();
}

// The three scan entry points differ only in the trigger they pass.
void MainWindow::onScanClicked() {
    startScan(static_cast<int>(ScanTrigger::ScanButton));
}

void MainWindow::onChooseScannerTriggered() {
    startScan(static_cast<int>(ScanTrigger::ChooseScanner));
}

void MainWindow::onDefaultScanTriggered() {
    startScan(static_cast<int>(ScanTrigger::DefaultScan));
}

void MainWindow::onExpertTriggered() {
    // Toggles expert mode; validateControls then brings the controls in line with the new mode.
    ws_.settings.ExpertMode = !ws_.settings.ExpertMode;
    validateControls();
}

void MainWindow::setInfoPopup(bool on) {
    ws_.settings.InfoPopup = on;
    validateControls();
}

// Unlike InfoPopup, ShowNumber changes what is drawn, so the page view is redrawn as well.
void MainWindow::setShowNumber(bool on) {
    ws_.settings.ShowNumber = on;
    drawGui();
    validateControls();
}

// The steps run in this order: commit the name edit, ask about unsaved work, flip the setting,
// drop the prefetched page, and store the settings. Redetection runs only when a page is open.
void MainWindow::onEnhancedDetectionTriggered() {
    commitFileNameEdit();
    // Switching finds the stamps of the open page again: their edits and names would go.
    if (!core::ConfirmUnsaved(ws_.doc, *host_)) {
        validateControls(); // the check mark goes back
        return;
    }
    // The setting flips only after the user has agreed.
    ws_.settings.EnhancedDetection = !ws_.settings.EnhancedDetection;
    // The next page was prepared with the other detector.
    prefetcher_->discard();
    // A failed save is only logged; the new setting still holds for this session.
    if (!core::SaveSettings(ws_.settings, ws_.dataFolder))
        log(QStringLiteral("Settings could not be written to ") + ws_.dataFolder);
    // An empty page bitmap means no page is loaded, so there is nothing to detect again.
    if (!ws_.doc.PageBitmap.isEmpty())
        redetect();
    validateControls();
}

void MainWindow::tryEnhancedDetection() {
    // Through the Options entry, so the question, the new detection and the check mark are
    // the entry's own; when it is on already there is nothing to try.
    if (!menus_->enhancedDetectionAction->isChecked())
        menus_->enhancedDetectionAction->trigger();
}

// Renames and reorders the stamps from the base-name text. The undo step is recorded, and the
// panels redrawn, only when RenameAndReorder reports a change.
void MainWindow::renameAndReorder(bool fromBox) {
    // The question takes the focus from the box, which would ask again.
    if (renaming_)
        return;
    renaming_ = true;
    commitFileNameEdit();
    beginEdit();
    const bool renamed = output::RenameAndReorder(ws_, *host_, baseNameEdit_->text(), fromBox);
    // The guard is dropped before the early return, so the next focus-out or Enter can rename
    // again.
    renaming_ = false;
    if (!renamed)
        return;
    recordEdit(QStringLiteral("Rename stamps"));
    drawPreview();
    drawGui();
}

// While the base-name box has focus, Delete and Ctrl+Enter are held back from the stamps.
bool MainWindow::inEditor() const {
    return baseNameEdit_->hasFocus();
}

// One filter serves several widgets. Toolbar resizes lay it out again, and clicks on the output
// folder open the folder dialog. The base-name box renames on focus-out or Enter. Key events end
// with the window's hotkeys, which act on the release, once, at the widget where the key starts.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == toolbar_ && event->type() == QEvent::Resize)
        layOutToolbar();
    // A click on the output folder or its label picks another folder.
    if ((watched == outputFolderEdit_ || watched == outputFolderLabel_) &&
        event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        QTimer::singleShot(0, this, &MainWindow::onBrowseClicked);
    if (watched == baseNameEdit_) {
        if (event->type() == QEvent::FocusOut) {
            renameAndReorder(true);
            validateControls();
        } else if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                renameAndReorder(true);
        }
    }
    const bool press = event->type() == QEvent::KeyPress;
    // Anything other than a key press or release, or any object that is not a widget, goes to the
    // base filter.
    if ((!press && event->type() != QEvent::KeyRelease) || !watched->isWidgetType())
        return QMainWindow::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    // A key event travels up from the focus widget; the window acts on it once, where it
    // starts, like a form that previews every key.
    if (widget->window() != this)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // A press is reported to keyDelivery_. A release that keyDelivery_.climbing flags is let
    // through without acting.
    if (press)
        keyDelivery_.pressed();
    else if (keyDelivery_.climbing(event, widget))
        return false;
    QWidget* focus = QApplication::focusWidget();
    // The window acts only at the focus widget, or at the window itself when nothing has focus.
    if (focus ? widget != focus : widget != this)
        return false;
    // Auto-repeated presses and releases are ignored, so holding a key fires its command once.
    if (key->isAutoRepeat())
        return false;
    if (press) {
        // The modifiers held at press time are remembered per key. For example, if Ctrl is let go
        // just before S, the release carries no Ctrl, but Ctrl+S still fires.
        pressModifiers_[key->key()] = key->modifiers();
        return false;
    }
    Qt::KeyboardModifiers modifiers = key->modifiers();
    // The stored modifiers are merged into the release and then erased, so they cannot leak into a
    // later release of the same key.
    if (const auto held = pressModifiers_.find(key->key()); held != pressModifiers_.end()) {
        modifiers |= held->second;
        pressModifiers_.erase(held);
    }
    keyDelivery_.handledAt(event, widget);
    handleKeyRelease(key->key(), modifiers);
    // Returning false leaves the key event to its widget as well.
    return false;
}

// The commands run on key release and are checked one after another, not as exclusive cases.
void MainWindow::handleKeyRelease(int key, Qt::KeyboardModifiers modifiers) {
    // Keys typed into a stamp's name field belong to the field alone.
    if (QWidget* focus = QApplication::focusWidget();
        focus && previewPanel_->isAncestorOf(focus) && qobject_cast<QLineEdit*>(focus))
        return;
    if (key == Qt::Key_Delete && !inEditor())
        deleteSelectedSplit();
    if (key == Qt::Key_Insert || key == Qt::Key_F2) {
        // When the plain add-stamp button is hidden, Insert and F2 use its active variant instead.
        if (!addStampButton_->isHidden())
            pageView_->onAddStampClicked();
        else
            pageView_->onAddStampActiveClicked();
    }
    if (key == Qt::Key_F1)
        popupAtCursor(tutorialsMenu_);
    if (key == Qt::Key_F3)
        onOpenClicked();
    if (key == Qt::Key_F4)
        onBrowseClicked();
    if (key == Qt::Key_F5)
        onScanClicked();
    // Ctrl+S saves only while the Save all button is shown, so the hotkey follows the button's
    // availability.
    if (key == Qt::Key_S && (modifiers & Qt::ControlModifier) && !saveAllButton_->isHidden())
        onSaveAllClicked();
    // One key per page of a stack: Ctrl+Enter saves and moves on, with Shift it only moves on.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (modifiers & Qt::ControlModifier) &&
        !inEditor()) {
        if (modifiers & Qt::ShiftModifier)
            skipPage();
        else
            saveAllAndNextPage();
    }
    // Undo and redo of the splits; a text box keeps these keys for its own text.
    const bool inText = qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr;
    if (!inText && (modifiers & Qt::ControlModifier)) {
        // Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo. Ctrl+Shift+Y also redoes, because Y ignores
        // Shift.
        if (key == Qt::Key_Z && !(modifiers & Qt::ShiftModifier))
            undoStack_->undo();
        else if ((key == Qt::Key_Z && (modifiers & Qt::ShiftModifier)) || key == Qt::Key_Y)
            undoStack_->redo();
    }
    // Shift is not excluded here, so Shift+N also moves to the next frame to check.
    if (!inText && key == Qt::Key_N &&
        !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        selectNextToCheck();
}

} // namespace tilvane::ui
