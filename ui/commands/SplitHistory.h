#pragma once

#include "core/StampFrame.h"

#include <QString>
#include <QUndoCommand>

#include <vector>

namespace tilvane::ui {

/// The splits of the page as an edit leaves them: the records (names included), the
/// selection and whether the layout was changed by hand.
struct SplitSnapshot {
    std::vector<core::StampFrame> splits;
    int selected = -1;
    bool layoutChanged = false;
    /// How many saves the window had made when the snapshot was taken; a snapshot from
    /// before a save cannot tell whether a stamp's file still holds its image.
    int saveGeneration = 0;
};

/// Equality of two split records (every field, names and the check mark included).
bool SameRecord(const core::StampFrame& a, const core::StampFrame& b);
/// Equality of what a stamp's image depends on: geometry, quarter turn and flips.
bool SameImage(const core::StampFrame& a, const core::StampFrame& b);
bool SameSnapshot(const SplitSnapshot& a, const SplitSnapshot& b);

/// Where an undo or redo puts a snapshot back (the main window).
class SplitHistoryTarget {
  public:
    virtual ~SplitHistoryTarget() = default;
    virtual void restoreSnapshot(const SplitSnapshot& snapshot) = 0;
};

/// One edit of the splits: the state before and after it. The first redo is the edit
/// itself, already done when the command is pushed.
class SplitEditCommand : public QUndoCommand {
  public:
    SplitEditCommand(SplitHistoryTarget& target, SplitSnapshot before, SplitSnapshot after,
                     const QString& text);
    void undo() override;
    void redo() override;

  private:
    SplitHistoryTarget& target_;
    SplitSnapshot before_;
    SplitSnapshot after_;
    bool done_ = true;
};

} // namespace tilvane::ui
