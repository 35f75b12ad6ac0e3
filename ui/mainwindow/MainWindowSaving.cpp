// Saving from the window: every stamp, one stamp under a chosen name, the page as JPEG, and
// the output folder.
#include "MainWindow.h"

#include "core/FileSystem.h"
#include "core/SettingsStore.h"
#include "output/SaveStamps.h"
#include "ui/BusyCursor.h"
#include "ui/dialogs/BaseNameDialog.h"
#include "ui/dialogs/FileFormatDialog.h"
#include "ui/mainwindow/CrashRecovery.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/SavedNotice.h"
#include "ui/pageview/PageView.h"
#include "ui/preview/PreviewPanel.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QUndoStack>

namespace tilvane::ui {

namespace {

// The JPEG filter is also the fixed filter for page saves, and it is the default single-stamp
// filter whenever the stamp format is JPEG or no filter has been chosen yet.
const QString kJpegFilter = QStringLiteral("JPEG Image File (*.jpg)");
const QString kTiffFilter = QStringLiteral("TIF Image File (*.tif)");

/// A save dialog of the platform's kind whose overwrite question is left to the caller,
/// which asks its own.
QString AskSavePath(QWidget* parent, const QString& proposed, QString* filter) {
    // The dialog offers only the one filter passed in through `filter`. On acceptance `filter` is
    // overwritten with the selected filter, so a caller that keeps the string keeps the user's
    // last choice.
    QFileDialog dialog(parent, QStringLiteral("Save as"), proposed, *filter);
    dialog.setObjectName(QStringLiteral("saveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(proposed);
    // A cancel, or an accept with nothing selected, returns an empty string, and every caller here
    // treats that as "do nothing".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    *filter = dialog.selectedNameFilter();
    return core::RecoverFileName(dialog.selectedFiles().front());
}

} // namespace

// The save paths and the folder change all redraw through here: preview, then page view, then
// control states.
void MainWindow::refreshAfterSave() {
    drawPreview();
    drawGui();
    validateControls();
}

// The queue page is marked only when the save succeeds and some page is current, since current()
// below zero skips it. The stored count is every split, including those saved separately earlier.
void MainWindow::onSaveAllClicked() {
    if (saveAllStamps() && queue_.current() >= 0) {
        // The page of the stack has its stamps saved.
        queue_.setState(queue_.current(), QueuedPageState::Saved);
        queue_.setStampsSaved(queue_.current(), static_cast<int>(ws_.doc.Splits.size()));
        queueChanged(queue_.current());
    }
}

// Committing the name edit first means a name still being typed is saved too. With no splits this
// returns false before anything else happens, so nothing is saved and nothing is redrawn.
bool MainWindow::saveAllStamps() {
    commitFileNameEdit();
    if (ws_.doc.Splits.empty())
        return false;
    // Counted before SaveAll runs. The notice then reports the split count minus this number: for
    // 5 splits of which 2 were saved separately, it says "3 stamps saved".
    int alreadySaved = 0;
    for (const core::StampFrame& f : ws_.doc.Splits)
        alreadySaved += f.nameinfo == core::FileNameResult::fnSavedSeparately;
    const output::SaveAllResult result = output::SaveAll(ws_, *host_, [this](int index) {
        // Invalid names: each becomes the selected stamp in turn, its name ready for typing.
        ws_.doc.selected = index;
        drawGui();
        drawPreview();
    });
    // Bumped after every SaveAll attempt, whatever its result, just as after a single-stamp save.
    ++saveGeneration_;
    refreshAfterSave();
    if (result == output::SaveAllResult::Saved) {
        savedNotice_->showSaved(static_cast<int>(ws_.doc.Splits.size()) - alreadySaved,
                                ws_.settings.OutputFolder);
        crashRecovery_->allSaved();
        return true;
    }
    // Any result other than Saved hides an earlier notice, so the notice never claims a save from
    // a previous run. Crash recovery is told only on full success.
    savedNotice_->hide();
    return false;
}

void MainWindow::onSaveSeparatelyTriggered() {
    core::PageDocument& doc = ws_.doc;
    commitFileNameEdit();
    // This needs a selected stamp and the individual-save setting, and otherwise returns silently.
    if (!doc.SelectionValid() || !ws_.settings.SaveIndividually)
        return;
    // The filter follows the format for JPEG and TIFF. For any other format the filter picked last
    // time in the dialog is kept, or JPEG if none was picked yet.
    const auto format = static_cast<core::StampFileFormat>(ws_.settings.FileFormat);
    if (singlePhotoFilter_.isEmpty() || format == core::StampFileFormat::sffJPEG)
        singlePhotoFilter_ = kJpegFilter;
    if (format == core::StampFileFormat::sffTIFF)
        singlePhotoFilter_ = kTiffFilter;
    // The folder and the file name are joined with no separator added, so the folder string must
    // end with one.
    const QString proposed = ws_.settings.OutputFolder + doc.Splits[doc.selected].filename;
    const QString path = AskSavePath(this, proposed, &singlePhotoFilter_);
    if (path.isEmpty())
        return;
    output::SaveSinglePhotoAs(ws_, *host_, path);
    ++saveGeneration_;
    refreshAfterSave();
}

// With no page width there is no page to save.
void MainWindow::onSaveScanTriggered() {
    if (ws_.doc.PageWidth <= 0)
        return;
    // This is a local copy, reset to JPEG on every call, so the filter chosen for a page save is
    // not remembered.
    QString filter = kJpegFilter;
    const QString path =
        AskSavePath(this, output::ProposedScanPath(ws_, baseNameEdit_->text()), &filter);
    if (path.isEmpty())
        return;
    // The busy cursor lasts until the function returns, which covers the whole write. No redraw
    // follows a page save.
    BusyCursor busy;
    output::SaveScannedImage(ws_, *host_, path);
}

void MainWindow::onSaveFormatTriggered() {
    commitFileNameEdit();
    // Called before each use of a settings dialog, here and in onBaseNameTriggered.
    createSettingsDialogs();
    const std::optional<FileFormatChoice> choice = fileFormatDialog_->execute(ws_.settings);
    if (!choice)
        return;
    commitFileNameEdit();
    // The format and quality are applied to the workspace before the manifest flag, the redraws
    // and the settings write.
    output::SetFileFormat(ws_, choice->FileFormat, choice->JPGQuality);
    ws_.settings.WriteManifest = choice->WriteManifest;
    // Every name took the new extension outside the edit history; an undo would bring the
    // old extensions back under the new format.
    undoStack_->clear();
    validateControls();
    drawPreview();
    drawGui();
    // A failed settings write is only logged. The new format still applies for this session.
    if (!core::SaveSettings(ws_.settings, ws_.dataFolder))
        log(QStringLiteral("Settings could not be written to ") + ws_.dataFolder);
}

void MainWindow::onBaseNameTriggered() {
    createSettingsDialogs();
    baseNameDialog_->execute(ws_.baseNames, ws_.dataFolder);
}

// The picker opens at the current output folder, and a cancel leaves that folder unchanged.
void MainWindow::onBrowseClicked() {
    QFileDialog dialog(this, QStringLiteral("Select a folder to place images"),
                       ws_.settings.OutputFolder);
    dialog.setObjectName(QStringLiteral("folderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Select folder"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Select folder"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Only the first selected path is used, and the stamps and page are redrawn afterwards.
    output::SetOutputFolder(ws_, *host_, core::RecoverFileName(dialog.selectedFiles().front()));
    refreshAfterSave();
}

} // namespace tilvane::ui
