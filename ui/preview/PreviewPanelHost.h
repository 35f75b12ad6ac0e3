#pragma once

#include "core/StampFrame.h"

#include <QPoint>
#include <QString>

namespace tilvane::ui {

/// What the stamps panel asks of the window around it: changes to the document (selection,
/// names, quarter turns), the menus and windows that belong to the window, and whether the
/// information popup may show. The panel itself only reads the document.
///
/// Every call may change the document; the panel re-reads it afterwards and never keeps an
/// index across a call without checking it against the split list.
class PreviewPanelHost {
  public:
    virtual ~PreviewPanelHost() = default;

    /// A mouse button was released over stamp `i`: select it, redraw the page view and update
    /// the controls. The panel then focuses the stamp's name field, recolours the fields and
    /// repaints itself.
    virtual void previewStampReleased(int i) = 0;
    /// The name field of stamp `i` was left or Enter was released in it, holding `typed`:
    /// commit it into the split (CommitSplitName) and refresh what shows names. The panel then
    /// puts the stored name back into the field and updates the stamp's status line, the popup
    /// and the field colours. Must not extract or reset the panel's controls.
    virtual void previewNameCommitted(int i, const QString& typed) = 0;
    /// A hover button turns stamp `i` to `newTurn` (flips unchanged): apply it, extract the
    /// preview and redraw both panels (drawPreview).
    virtual void previewTurnStamp(int i, core::Rotations newTurn) = 0;
    /// A double click on stamp `i` (already selected by the release before it): the zoom.
    virtual void previewDoubleClicked(int i) = 0;
    /// The split menu at `globalPos`. `i` is the stamp under the pointer, -1 for none: select
    /// it first (when it is a stamp), so that the menu acts on the stamp it was opened over.
    virtual void previewMenuRequested(int i, const QPoint& globalPos) = 0;
    /// True when the information popup may show: the InfoPopup option is on and the progress
    /// window is not visible.
    virtual bool previewInfoAllowed() const = 0;
    /// The popup's description field of stamp `i` was left or Enter was pressed in it,
    /// holding `typed`: store it as the stamp's description (an undoable edit). The panel then
    /// fills the popup again from the split.
    virtual void previewDescriptionCommitted(int i, const QString& typed) {
        (void)i;
        (void)typed;
    }
};

} // namespace tilvane::ui
