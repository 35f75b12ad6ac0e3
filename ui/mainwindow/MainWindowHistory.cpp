// Undo and redo of the edits of splits: each edit is recorded as the split list before and
// after it; an undo puts the earlier list back and extracts again only the stamps whose
// image differs.
#include "MainWindow.h"

#include "output/Naming.h"
#include "output/Splitter.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/pageview/PageView.h"
#include "ui/preview/PreviewPanel.h"

#include <QUndoStack>

#include <utility>

namespace tilvane::ui {

SplitSnapshot MainWindow::takeSnapshot() const {
    return SplitSnapshot{ws_.doc.Splits, ws_.doc.selected, ws_.doc.LayoutChanged, saveGeneration_};
}

void MainWindow::beginEdit() {
    editStart_ = takeSnapshot();
}

void MainWindow::splitEditStarted() {
    beginEdit();
}

void MainWindow::recordEdit(const QString& text) {
    SplitSnapshot after = takeSnapshot();
    if (SameSnapshot(editStart_, after))
        return;
    undoStack_->push(new SplitEditCommand(*this, std::move(editStart_), std::move(after), text));
    editStart_ = SplitSnapshot{};
}

void MainWindow::restoreSnapshot(const SplitSnapshot& snapshot) {
    core::PageDocument& doc = ws_.doc;
    commitFileNameEdit();
    pageView_->cancelAction();
    std::vector<core::StampFrame> old = std::move(doc.Splits);
    auto oldStamps = std::move(doc.StampBitmaps);
    auto oldPreviews = std::move(doc.PreviewImages);
    oldStamps.resize(old.size());
    oldPreviews.resize(old.size());

    const std::size_t n = snapshot.splits.size();
    doc.Splits = snapshot.splits;
    doc.StampBitmaps.clear();
    doc.PreviewImages.clear();
    doc.StampBitmaps.resize(n);
    doc.PreviewImages.resize(n);
    // Stamps whose image is the same keep their bitmaps, wherever they moved in the list.
    std::vector<bool> used(old.size(), false);
    std::vector<int> extract;
    for (std::size_t i = 0; i < n; ++i) {
        bool found = false;
        for (std::size_t j = 0; j < old.size() && !found; ++j) {
            if (used[j] || !SameImage(old[j], snapshot.splits[i]))
                continue;
            used[j] = found = true;
            doc.StampBitmaps[i] = std::move(oldStamps[j]);
            doc.PreviewImages[i] = std::move(oldPreviews[j]);
        }
        if (!found)
            extract.push_back(static_cast<int>(i));
    }
    doc.selected = snapshot.selected;
    doc.LayoutChanged = snapshot.layoutChanged;
    if (!extract.empty()) {
        host_->progressInit();
        host_->progressSet(0, QStringLiteral("Processing..."));
        for (int i : extract)
            output::Split(ws_, *host_, i, output::AntiAlias::aaNone, true);
        host_->progressDone();
        // With no save in between, the records come back exactly as they were, the saved
        // state of each stamp included. After a save, a stamp whose image changes back is
        // unsaved, as after any extraction: its file holds the other image.
        if (snapshot.saveGeneration == saveGeneration_)
            doc.Splits = snapshot.splits;
    }
    // Names are checked against the folder as it is now; a saved state stays as recorded.
    for (int i = 0; i < static_cast<int>(doc.Splits.size()); ++i) {
        const core::FileNameResult state = doc.Splits[i].nameinfo;
        if (state != core::FileNameResult::fnSaved &&
            state != core::FileNameResult::fnSavedSeparately)
            output::CheckFileName(ws_, i);
    }
    drawPreview();
    drawGui();
    validateControls();
}

} // namespace tilvane::ui
