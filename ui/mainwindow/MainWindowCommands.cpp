// The main window's menus, toolbar commands and hotkeys.
#include "MainWindow.h"

#include "core/SettingsStore.h"
#include "output/Naming.h"
#include "output/SaveStamps.h"
#include "output/Splitter.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/commands/ControlState.h"
#include "ui/commands/MainMenus.h"
#include "ui/commands/ScanRouting.h"
#include "ui/commands/ScanService.h"
#include "ui/pageview/PageView.h"
#include "ui/preview/PreviewPanel.h"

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

void MainWindow::buildMenus() {
    menus_ = std::make_unique<MainMenus>(this);
    MainMenus& m = *menus_;
    for (QMenu* menu : {m.pmScan, m.pmOptions, m.pmSave})
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::pmScanPopup);
    connect(m.pmFrame, &QMenu::aboutToShow, this, &MainWindow::pmFramePopup);

    connect(btnScan_, &QToolButton::clicked, this, &MainWindow::btnScanClick);
    connect(btnScannerSetup_, &QToolButton::clicked, this,
            [this] { popupAtCursor(menus_->pmScan); });
    connect(btnSetup_, &QToolButton::clicked, this, [this] { popupAtCursor(menus_->pmOptions); });
    connect(btnSaveOptions_, &QToolButton::clicked, this,
            [this] { popupAtCursor(menus_->pmSave); });
    connect(btnTutorials_, &QToolButton::clicked, this, [this] { popupAtCursor(pmTutorials_); });
    connect(btnOpen_, &QToolButton::clicked, this, &MainWindow::btnOpenClick);
    connect(btnAddFrame_, &QToolButton::clicked, imUser_, &PageView::btnAddFrameClick);
    connect(btnAddFrameActve_, &QToolButton::clicked, imUser_, &PageView::btnAddFrameActveClick);
    connect(btnDelFrame_, &QToolButton::clicked, this, &MainWindow::DeleteSelectedSplit);
    connect(btnSave_, &QToolButton::clicked, this, &MainWindow::btnSaveClick);

    connect(m.mnuChooseScanner, &QAction::triggered, this, &MainWindow::mnuChooseScannerClick);
    connect(m.mnuChooseScanner2, &QAction::triggered, this, &MainWindow::mnuChooseScannerClick);
    connect(m.mnuDefaultScan, &QAction::triggered, this, &MainWindow::mnuDefaultScanClick);
    connect(m.mnuOutput, &QAction::triggered, this, &MainWindow::btnBrowseClick);
    connect(m.mnuShowSplitEnabled, &QAction::triggered, this, [this] { setShowNumber(true); });
    connect(m.mnuShowSplitDisabled, &QAction::triggered, this, [this] { setShowNumber(false); });
    connect(m.mnuIPEnabled, &QAction::triggered, this, [this] { setInfoPopup(true); });
    connect(m.mnuIPDisabled, &QAction::triggered, this, [this] { setInfoPopup(false); });
    connect(m.mnuEnhanced, &QAction::triggered, this, &MainWindow::mnuEnhancedClick);
    connect(m.mnuDebug3, &QAction::triggered, this, &MainWindow::mnuDebug3Click);
    connect(m.mnuSaveAll, &QAction::triggered, this, &MainWindow::btnSaveClick);
    connect(m.mnuSaveAll2Target, &QAction::triggered, this, &MainWindow::btnSaveClick);
    connect(m.mnuSaveScan, &QAction::triggered, this, &MainWindow::btnSaveScanClick);
    connect(m.mnuSaveFormat1, &QAction::triggered, this, &MainWindow::mnuSaveFormatClick);
    connect(m.mnuSaveFormat2, &QAction::triggered, this, &MainWindow::mnuSaveFormatClick);
    connect(m.mnuBasefilename, &QAction::triggered, this, &MainWindow::mnuBasefilenameClick);
    connect(btnBaseName_, &QPushButton::clicked, this, &MainWindow::mnuBasefilenameClick);
    connect(m.mnuSaveSeparately, &QAction::triggered, this, &MainWindow::mnuSaveSeparatelyClick);
    connect(m.mnuExpert, &QAction::triggered, this, &MainWindow::mnuExpertClick);

    connect(m.mnuNorotation, &QAction::triggered, this,
            [this] { setQuarterTurn(core::Rotations::rotNone, false); });
    connect(m.mnuRotRight, &QAction::triggered, this,
            [this] { setQuarterTurn(core::Rotations::rotRight, false); });
    connect(m.mnuRotLeft, &QAction::triggered, this,
            [this] { setQuarterTurn(core::Rotations::rotLeft, true); });
    connect(m.mnuRot180, &QAction::triggered, this,
            [this] { setQuarterTurn(core::Rotations::rot180, false); });
    connect(m.mnuFlipVert, &QAction::triggered, this, [this] { toggleFlip(false); });
    connect(m.mnuFlipHorz, &QAction::triggered, this, [this] { toggleFlip(true); });
    connect(m.ser2, &QAction::triggered, this, [this] { setShrinkExpandRatio(2); });
    connect(m.ser5, &QAction::triggered, this, [this] { setShrinkExpandRatio(5); });
    connect(m.ser10, &QAction::triggered, this, [this] { setShrinkExpandRatio(10); });
    connect(m.ser15, &QAction::triggered, this, [this] { setShrinkExpandRatio(15); });
    connect(m.mnuShrink, &QAction::triggered, this, [this] { shrinkOrExpand(false); });
    connect(m.mnuExpand, &QAction::triggered, this, [this] { shrinkOrExpand(true); });
    connect(m.mnuDelete, &QAction::triggered, this, &MainWindow::DeleteSelectedSplit);
    connect(m.mnuDuplicate, &QAction::triggered, this, &MainWindow::mnuDuplicateClick);
    connect(m.mnuUndo, &QAction::triggered, undoStack_, &QUndoStack::undo);
    connect(m.mnuRedo, &QAction::triggered, undoStack_, &QUndoStack::redo);
    connect(undoStack_, &QUndoStack::canUndoChanged, m.mnuUndo, &QAction::setEnabled);
    connect(undoStack_, &QUndoStack::canRedoChanged, m.mnuRedo, &QAction::setEnabled);
}

void MainWindow::popupAtCursor(QMenu* menu) {
    menu->popup(QCursor::pos());
}

void MainWindow::pmScanPopup() {
    const core::Settings& s = ws_.settings;
    menus_->mnuDefaultScan->setEnabled(!s.DefaultScanner.isEmpty());
    menus_->mnuDefaultScan->setText(DefaultScanCaption(s));
}

void MainWindow::startScan(int trigger) {
    CommitFileNameEdit();
    if (!scanner_) {
        if (core::ConfirmUnsaved(ws_.doc, *host_))
            host_->inform(QStringLiteral("No devices on system!"));
        ValidateControls();
        return;
    }
    StartScan(static_cast<ScanTrigger>(trigger), ws_.doc, ws_.settings, *host_, *scanner_);
    ValidateControls();
}

void MainWindow::btnScanClick() {
    startScan(static_cast<int>(ScanTrigger::ScanButton));
}

void MainWindow::mnuChooseScannerClick() {
    startScan(static_cast<int>(ScanTrigger::ChooseScanner));
}

void MainWindow::mnuDefaultScanClick() {
    startScan(static_cast<int>(ScanTrigger::DefaultScan));
}

void MainWindow::mnuExpertClick() {
    ws_.settings.ExpertMode = !ws_.settings.ExpertMode;
    ValidateControls();
}

void MainWindow::setInfoPopup(bool on) {
    ws_.settings.InfoPopup = on;
    ValidateControls();
}

void MainWindow::setShowNumber(bool on) {
    ws_.settings.ShowNumber = on;
    DrawGUI();
    ValidateControls();
}

void MainWindow::mnuEnhancedClick() {
    CommitFileNameEdit();
    // Switching finds the stamps of the open page again: their edits and names would go.
    if (!core::ConfirmUnsaved(ws_.doc, *host_)) {
        ValidateControls(); // the check mark goes back
        return;
    }
    ws_.settings.EnhancedDetection = !ws_.settings.EnhancedDetection;
    if (!core::SaveSettings(ws_.settings, ws_.dataFolder))
        Log(QStringLiteral("Settings could not be written to ") + ws_.dataFolder);
    if (!ws_.doc.PageBitmap.isEmpty())
        Redetect();
    ValidateControls();
}

void MainWindow::RenameAndReorder(bool fromBox) {
    // The question takes the focus from the box, which would ask again.
    if (renaming_)
        return;
    renaming_ = true;
    CommitFileNameEdit();
    BeginEdit();
    const bool renamed = output::RenameAndReorder(ws_, *host_, edFileName_->text(), fromBox);
    renaming_ = false;
    if (!renamed)
        return;
    RecordEdit(QStringLiteral("Rename stamps"));
    DrawPreview();
    DrawGUI();
}

bool MainWindow::InEditor() const {
    return edFileName_->hasFocus();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnMenu_ && event->type() == QEvent::Resize)
        pnMenuResize();
    // A click on the output folder or its label picks another folder.
    if ((watched == edTargetFolder_ || watched == lbTargetFolder_) &&
        event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        QTimer::singleShot(0, this, &MainWindow::btnBrowseClick);
    if (watched == edFileName_) {
        if (event->type() == QEvent::FocusOut) {
            RenameAndReorder(true);
            ValidateControls();
        } else if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                RenameAndReorder(true);
        }
    }
    const bool press = event->type() == QEvent::KeyPress;
    if ((!press && event->type() != QEvent::KeyRelease) || !watched->isWidgetType())
        return QMainWindow::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    // A key event travels up from the focus widget; the window acts on it once, where it
    // starts, like a form that previews every key.
    if (widget->window() != this)
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (focus ? widget != focus : widget != this)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat())
        return false;
    if (press) {
        pressModifiers_[key->key()] = key->modifiers();
        return false;
    }
    Qt::KeyboardModifiers modifiers = key->modifiers();
    if (const auto held = pressModifiers_.find(key->key()); held != pressModifiers_.end()) {
        modifiers |= held->second;
        pressModifiers_.erase(held);
    }
    FormKeyUp(key->key(), modifiers);
    return false;
}

void MainWindow::FormKeyUp(int key, Qt::KeyboardModifiers modifiers) {
    // Keys typed into a stamp's name field belong to the field alone.
    if (QWidget* focus = QApplication::focusWidget();
        focus && sbPreview_->isAncestorOf(focus) && qobject_cast<QLineEdit*>(focus))
        return;
    if (key == Qt::Key_Delete && !InEditor())
        DeleteSelectedSplit();
    if (key == Qt::Key_Insert || key == Qt::Key_F2) {
        if (!btnAddFrame_->isHidden())
            imUser_->btnAddFrameClick();
        else
            imUser_->btnAddFrameActveClick();
    }
    if (key == Qt::Key_F1)
        popupAtCursor(pmTutorials_);
    if (key == Qt::Key_F3)
        btnOpenClick();
    if (key == Qt::Key_F4)
        btnBrowseClick();
    if (key == Qt::Key_F5)
        btnScanClick();
    if (key == Qt::Key_S && (modifiers & Qt::ControlModifier) && !btnSave_->isHidden())
        btnSaveClick();
    // Undo and redo of the splits; a text box keeps these keys for its own text.
    const bool inText = qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr;
    if (!inText && (modifiers & Qt::ControlModifier)) {
        if (key == Qt::Key_Z && !(modifiers & Qt::ShiftModifier))
            undoStack_->undo();
        else if ((key == Qt::Key_Z && (modifiers & Qt::ShiftModifier)) || key == Qt::Key_Y)
            undoStack_->redo();
    }
}

} // namespace tilvane::ui
