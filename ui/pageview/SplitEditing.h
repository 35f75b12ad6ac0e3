#pragma once

// The arithmetic of editing splits with the mouse on the page view: view scale, hit test,
// the drags and the drawing of a new split. Plain functions without widgets, so that tables
// of cases test them; the page view widget calls them and paints.
//
// Coordinates: view points are whole pixels of the page view (origin at the page's top-left
// corner, which is the view's top-left corner); page points are page pixels. `rx` is view
// pixels per page pixel, `rrx` its inverse. Angles are degrees, positive clockwise on screen.

#include "core/StampFrame.h"

#include <vector>

namespace tilvane::ui {

/// Kind of mouse action (ordinal values fixed).
enum class MouseActionKind : int {
    asfNone = 0,
    asfPicture = 1,   ///< move the whole split
    asfCorner = 2,    ///< resize by a corner
    asfEdge = 3,      ///< resize by an edge
    asfAddFrame = 4,  ///< draw a new split by its diagonal
    asfPickColor = 5, ///< reserved; nothing enters it
    asfRotCorner = 6, ///< rotate and scale by the ring around a corner
};

/// A whole-pixel point (view pixels, or page pixels where noted).
struct IntPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(IntPoint, IntPoint) = default;
};

/// The mouse action under way (or the result of a hit test).
struct MouseAction {
    MouseActionKind funct = MouseActionKind::asfNone;
    int frame = -1;           ///< split acted on, -1 for none
    int corner = 0;           ///< 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right; 0 none
    int edge = 0;             ///< 1 left, 2 top, 3 right, 4 bottom; 0 none
    IntPoint start{-1, 0};    ///< view: last processed point of a move; press point of a new split
    long double startang = 0; ///< pointer angle about the centre (view) at the last accepted step
    long double startedg = 0; ///< opposite edge position at the press (recorded only)
    long double startdst = 0; ///< centre to pointer at the press, page pixels
    long double startw = 0;
    long double starth = 0;
    int startx = 0; ///< press X: view for a move, page for corner, edge and rotation drags
    int starty = 0;
};

/// View scale: `rx` view pixels per page pixel and its inverse. Both 1 without a page.
struct ViewScale {
    long double rx = 1;
    long double rrx = 1;
};

/// rx = min(panelHeight / pageHeight, panelWidth / pageWidth) in extended precision, rrx = 1 / rx;
/// both 1 unless pageWidth and pageHeight are both > 0.
ViewScale UpdateViewScale(int panelWidth, int panelHeight, int pageWidth, int pageHeight);

/// The size of the page view's image control: when panelHeight / pageHeight >
/// panelWidth / pageWidth, (panelWidth, Round(pageHeight * rx)); otherwise
/// (Round(pageWidth * rx), panelHeight).
IntPoint ImageControlSize(int panelWidth, int panelHeight, int pageWidth, int pageHeight,
                          long double rx);

/// Page to view: Round(v * rx).
int PageToView(long double v, long double rx);
/// The three view-to-page conversions: the press uses Round(v / rx), a drag Round(v * rrx),
/// the hit test Round((1 / rx) * v).
int PressToPage(int v, long double rx);
int MoveToPage(int v, long double rrx);
int HitToPage(int v, long double rx);

/// The test of one split at page point `p`; may overwrite `out` (see HitTest). Nothing for an
/// index outside `splits` or rx == 0.
void HitTestSplit(const std::vector<core::StampFrame>& splits, int index, IntPoint p,
                  long double rx, MouseAction& out);

/// What a press at view point `view` would grab. With `all`, every split other than
/// `selected` is tested in list order, then `selected` (when it is a valid index); without,
/// only `selected`. Later hits overwrite earlier ones.
MouseAction HitTest(const std::vector<core::StampFrame>& splits, int selected, IntPoint view,
                    long double rx, bool all);

/// Cursor shape chosen for a hit or an action.
enum class EditCursor { Arrow, Drag, DiagTLBR, DiagTRBL, Horizontal, Vertical, Rotate, Cross };

/// The cursor of a hit test result (asfNone arrow, asfPicture drag, corners 1/4 and 2/3 the two
/// diagonals, edges 1/3 horizontal and 2/4 vertical, asfRotCorner the rotation cursor).
EditCursor CursorForHit(const MouseAction& hit);

/// The press: fills `action` from `hit` for a press at view point `view` (page point `q` =
/// PressToPage of it) on `frame`; `origframe` receives a copy for move, corner, edge and
/// rotation presses. A corner or ring press on a split whose width or height is not positive starts
/// nothing (action stays asfNone). Returns true when a drag starts.
bool BeginDrag(const MouseAction& hit, const core::StampFrame& frame, IntPoint view, IntPoint q,
               long double rx, MouseAction& action, core::StampFrame& origframe);

/// Moves the split by the pointer's step from action.start (view) to `view`; start = view.
/// The centre is kept on the page (0..pageWidth, 0..pageHeight page pixels), so at least a
/// quarter of the frame's bounding box stays on the page, where it can be seen and grabbed.
/// No clamp while a page side is not positive.
void DragMove(core::StampFrame& frame, MouseAction& action, IntPoint view, long double rx,
              int pageWidth, int pageHeight);

/// Resize by corner `action.corner` from `origframe` with the pointer at page point `q`;
/// clamped so that the mean extents stay at least 200 page pixels.
void DragCorner(core::StampFrame& frame, const core::StampFrame& origframe,
                const MouseAction& action, IntPoint q);

/// Resize by edge `action.edge`; a step that would make the mean extent below 200 is ignored
/// (the frame keeps the last accepted shape).
void DragEdge(core::StampFrame& frame, const core::StampFrame& origframe, const MouseAction& action,
              IntPoint q);

/// Rotate and scale by the ring: size from the distance ratio, angle by the pointer's turn
/// about the centre (view), kept within -30..30 degrees. The turn is taken into (-180, 180].
/// The scale keeps the shorter side at least 200 page pixels; a split whose shorter side was
/// below that at the press is not made smaller than it was.
void DragRotate(core::StampFrame& frame, MouseAction& action, IntPoint view, IntPoint q,
                long double rx);

/// Whether a press at view point `press` released at `release` is a click rather than a
/// drag: neither coordinate moved by more than 4 view pixels.
bool IsClickNotDrag(IntPoint press, IntPoint release);

/// Geometry of a split drawn from view point `start` to `end`: centre, width and height in
/// page pixels (at least 50 view pixels a side), angle 0. Only the geometry fields are set.
detect::SplitShape NewSplitShape(IntPoint start, IntPoint end, long double rrx);

/// The marker of a turned or flipped split (view rectangle left, top, right, bottom), from its
/// unturned bottom-left corner, clamped at the left (0) and at the bottom (imageHeight - 12).
struct MarkerRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
MarkerRect markerRectOf(const core::StampFrame& frame, long double rx, int imageHeight);

/// The width of the page panel that fits the page's shape: Round(panelHeight * pageWidth /
/// pageHeight) (integer product, extended division), at least 400, at most
/// Round(clientWidth * 0.45), and 400 again when that cap is below it. Nothing to do (returns
/// -1) unless both page sides are > 0.
int AutoSplitterWidth(int panelHeight, int pageWidth, int pageHeight, int clientWidth);

} // namespace tilvane::ui
