#pragma once

#include "detect/SplitGeometry.h"

#include <QPoint>

namespace tilvane::ui {

/// What the page view asks of the window around it when the mouse has done something that
/// reaches beyond the view: extracting a stamp, the stamps panel, the controls, the menus.
class PageViewHost {
  public:
    virtual ~PageViewHost() = default;

    /// The control state may have changed (add mode, selection).
    virtual void validateControls() = 0;
    /// A press started moving, resizing or rotating a split (the state before it is the one an
    /// undo goes back to).
    virtual void splitEditStarted() = 0;
    /// A move, resize or rotation of split `frame` ended; `changed` is false for a move
    /// released where it was pressed (nothing to extract).
    virtual void splitEditFinished(int frame, bool changed) = 0;
    /// A new split was drawn with this geometry (page pixels).
    virtual void splitDrawn(const detect::SplitShape& shape) = 0;
    /// A click without a drag in add mode at page point `at`: frame the stamp there. True
    /// when a split was added; false leaves add mode on.
    virtual bool frameAtRequested(const detect::PointF& at) = 0;
    /// A click selected split `frame` (possibly the one selected already).
    virtual void splitClicked(int frame) = 0;
    /// A right press on the selected split.
    virtual void splitRightPressed(int frame) = 0;
    /// A double click on the page: the fine-tune dialog for the selected split.
    virtual void fineTuneRequested() = 0;
    /// The split menu, at a global position.
    virtual void splitMenuRequested(const QPoint& globalPos) = 0;
    /// A drag moved, resized or turned split `frame`; its record holds the new shape.
    virtual void splitDragged(int frame) { (void)frame; }
};

} // namespace tilvane::ui
