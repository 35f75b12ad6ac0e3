/*
 * Compares split records and snapshots field by field, and implements one undoable split edit.
 * SplitEditCommand keeps the snapshots from before and after an edit and hands one of them to a
 * SplitHistoryTarget on undo or redo. It ignores the redo that pushing it onto a QUndoStack
 * triggers, because the edit has already been applied then.
 */
#include "SplitHistory.h"

#include <utility>

namespace tilvane::ui {

namespace {

bool SamePoint(const detect::PointF& a, const detect::PointF& b) {
    return a.X == b.X && a.Y == b.Y;
}

// Every point and size is compared with plain ==, so no tolerance is allowed and a shape moved by
// the smallest step counts as different.
bool SameShape(const detect::SplitShape& a, const detect::SplitShape& b) {
    for (int i = 0; i < 4; ++i)
        if (!SamePoint(a.rotpts[i], b.rotpts[i]))
            return false;
    return SamePoint(a.centerpt, b.centerpt) && a.width == b.width && a.height == b.height &&
           a.rotangle == b.rotangle;
}

} // namespace

bool SameImage(const core::StampFrame& a, const core::StampFrame& b) {
    return SameShape(a, b) && a.rotate == b.rotate && a.fliphorz == b.fliphorz &&
           a.flipvert == b.flipvert;
}

bool SameRecord(const core::StampFrame& a, const core::StampFrame& b) {
    return SameImage(a, b) && a.area.Left == b.area.Left && a.area.Top == b.area.Top &&
           a.area.Right == b.area.Right && a.area.Bottom == b.area.Bottom && a.order == b.order &&
           a.filename == b.filename && a.directory == b.directory && a.changed == b.changed &&
           a.nameinfo == b.nameinfo && a.ScanDPI == b.ScanDPI && a.method == b.method &&
           a.check == b.check && a.description == b.description;
}

// The selection, the flag and the count are checked first, so the records are only walked when
// they could match. saveGeneration is not compared, so snapshots taken before and after a save can
// still be equal.
bool SameSnapshot(const SplitSnapshot& a, const SplitSnapshot& b) {
    if (a.selected != b.selected || a.layoutChanged != b.layoutChanged ||
        a.splits.size() != b.splits.size())
        return false;
    for (std::size_t i = 0; i < a.splits.size(); ++i)
        if (!SameRecord(a.splits[i], b.splits[i]))
            return false;
    return true;
}

SplitEditCommand::SplitEditCommand(SplitHistoryTarget& target, SplitSnapshot before,
                                   SplitSnapshot after, const QString& text)
    : target_(target), before_(std::move(before)), after_(std::move(after)) {
    setText(text);
}

void SplitEditCommand::undo() {
    target_.restoreSnapshot(before_);
    // Clearing the flag lets a later redo put the after state back instead of returning early.
    done_ = false;
}

void SplitEditCommand::redo() {
    // Pushing a command runs redo once; the edit itself has already happened then.
    if (done_)
        return;
    target_.restoreSnapshot(after_);
    done_ = true;
}

} // namespace tilvane::ui
