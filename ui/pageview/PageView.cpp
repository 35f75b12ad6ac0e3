/*
 * Shows the loaded page scaled to fit, with the split frames, a loupe and the add-frame diagonal,
 * and turns mouse input into split edits reported to the host. The scaled page is cached in
 * viewImage_ and rebuilt during painting when the pixel buffer, the page size or the target size
 * changes. It can take a result computed in the background by prepareScaledPage. Mouse events flow
 * from press to pressAt (hit test, BeginDrag), from move to moveAt (drag functions, splitDragged),
 * and from release to clickAt then releaseAt (splitEditFinished). onAddStampClicked starts
 * add-frame mode, in which a press and release either asks for a frame at a point or draws a new
 * split.
 */
#include "PageView.h"

#include "core/PageDocument.h"
#include "core/Settings.h"
#include "output/AreaAverageScale.h"
#include "ui/AppCursors.h"
#include "ui/BitmapImage.h"
#include "ui/pageview/Loupe.h"
#include "ui/pageview/PageViewHost.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tilvane::ui {

namespace {

IntPoint ToInt(QPoint p) {
    return {p.x(), p.y()};
}

// Values outside the enum fall back to the arrow. Rotate is the one case that uses the
// application's own cursor.
QCursor CursorFor(EditCursor c) {
    switch (c) {
    case EditCursor::Arrow:
        return Qt::ArrowCursor;
    case EditCursor::Drag:
        return Qt::SizeAllCursor;
    case EditCursor::DiagTLBR:
        return Qt::SizeFDiagCursor;
    case EditCursor::DiagTRBL:
        return Qt::SizeBDiagCursor;
    case EditCursor::Horizontal:
        return Qt::SplitHCursor;
    case EditCursor::Vertical:
        return Qt::SplitVCursor;
    case EditCursor::Rotate:
        return AppCursors::rotate();
    case EditCursor::Cross:
        return Qt::CrossCursor;
    }
    return Qt::ArrowCursor;
}

// Only these four kinds move a frame. asfNone and asfAddFrame are not drags.
bool IsDrag(MouseActionKind f) {
    return f == MouseActionKind::asfPicture || f == MouseActionKind::asfCorner ||
           f == MouseActionKind::asfEdge || f == MouseActionKind::asfRotCorner;
}

} // namespace

// Mouse tracking delivers moves without a button held, which the cursor updates and the
// lost-release handling in mouseMoveEvent rely on.
PageView::PageView(core::PageDocument& doc, const core::Settings& settings, QWidget* parent)
    : QWidget(parent), doc_(doc), settings_(settings) {
    setObjectName(QStringLiteral("pageView"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

// imageSize_ stays empty without page dimensions, and inImage and rebuildViewImage read that as
// "no page shown".
void PageView::updateScale() {
    scale_ = UpdateViewScale(width(), height(), doc_.PageWidth, doc_.PageHeight);
    if (doc_.PageWidth > 0 && doc_.PageHeight > 0) {
        const IntPoint s =
            ImageControlSize(width(), height(), doc_.PageWidth, doc_.PageHeight, scale_.rx);
        imageSize_ = QSize(s.X, s.Y);
    } else {
        imageSize_ = QSize();
    }
}

void PageView::rebuildViewImage() {
    const detect::Bitmap24& page = doc_.PageBitmap;
    const bool loaded =
        !doc_.PageName.isEmpty() && page.height() > 0 && doc_.PageWidth > 0 && doc_.PageHeight > 0;
    // Dropping the cache here means the next loaded page is always rebuilt.
    if (!loaded || imageSize_.isEmpty()) {
        viewImage_ = QImage();
        cachedPixels_ = nullptr;
        cachedPageSize_ = QSize();
        return;
    }
    // The cache key is the pixel buffer's address, the page size and the target size. The scaled
    // image is rebuilt only when one of them differs.
    if (cachedPixels_ == page.bits() && cachedPageSize_ == QSize(page.width(), page.height()) &&
        viewImage_.size() == imageSize_)
        return;
    // Area averaging gives the picture a smooth reduction would, at a fraction of the cost.
    detect::Bitmap24 scaled;
    if (prepared_.valid()) {
        // get() consumes the background result whether it is used or not. It is used only when it
        // was made from the same buffer at the current size, and otherwise it is discarded and the
        // page is scaled here.
        detect::Bitmap24 ready = prepared_.get();
        if (preparedPixels_ == page.bits() && preparedSize_ == imageSize_)
            scaled = std::move(ready);
    }
    if (scaled.isEmpty())
        scaled = output::AreaAverageScale(page, imageSize_.width(), imageSize_.height());
    // Kept in the screen's own pixel format, so a repaint is a plain copy.
    viewImage_ = WrapBitmap(scaled).convertToFormat(QImage::Format_RGB32);
    cachedPixels_ = page.bits();
    cachedPageSize_ = QSize(page.width(), page.height());
}

// The scale is recomputed even without a page, but a repaint is asked for only when a page is
// loaded.
void PageView::drawGui() {
    updateScale();
    if (doc_.PageName.isEmpty() || doc_.PageBitmap.height() <= 0 || doc_.PageWidth <= 0 ||
        doc_.PageHeight <= 0)
        return; // without a page the view keeps its last picture
    update();
}

// The background task reads doc_.PageBitmap by reference, so the view must not go away while the
// task runs.
PageView::~PageView() {
    finishPreparation();
}

void PageView::prepareScaledPage(QSize imageSize) {
    // Any earlier task is waited for before a new one replaces it.
    finishPreparation();
    const detect::Bitmap24& page = doc_.PageBitmap;
    if (page.isEmpty() || imageSize.isEmpty())
        return;
    // These record what the task scales, so rebuildViewImage can tell whether its result fits.
    preparedPixels_ = page.bits();
    preparedSize_ = imageSize;
    // The page is only read, here and by the detection meanwhile.
    prepared_ = std::async(std::launch::async, [&page, imageSize] {
        return output::AreaAverageScale(page, imageSize.width(), imageSize.height());
    });
}

void PageView::finishPreparation() {
    if (prepared_.valid())
        prepared_.wait();
}

// Nulling cachedPixels_ forces a rebuild even when the new page reuses the old buffer address at
// the same size.
void PageView::pageChanged() {
    cancelAction();
    debugImage_ = QImage();
    cachedPixels_ = nullptr;
    viewImage_ = QImage();
    updateScale();
    update();
}

void PageView::cancelAction() {
    mouseAction_ = MouseAction{};
    // A negative pointer is what hides the loupe in loupeRect.
    loupePointer_ = QPoint(-1, -1);
    leftPressed_ = false;
}

void PageView::showDebugImage(const QImage& image) {
    debugImage_ = image;
    update();
}

void PageView::clearDebugImage() {
    debugImage_ = QImage();
    update();
}

void PageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateScale();
}

void PageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A debug image replaces everything, frames and loupe included.
    if (!debugImage_.isNull()) {
        p.drawImage(0, 0, debugImage_);
        return;
    }
    // The scaled page is made here, once the layout has settled on a size, and kept until
    // the page or the size changes.
    rebuildViewImage();
    if (viewImage_.isNull())
        return;
    p.drawImage(0, 0, viewImage_);
    const int count = static_cast<int>(doc_.Splits.size());
    for (int i = 0; i < count; ++i)
        if (i != doc_.selected)
            painter_.drawFrame(p, doc_, i, scale_.rx, imageSize_.height(), settings_.ShowNumber);
    // The selected frame is drawn last so that it lies on top of the others.
    if (doc_.selected != -1)
        painter_.drawFrame(p, doc_, doc_.selected, scale_.rx, imageSize_.height(),
                           settings_.ShowNumber);
    // loupePointer_ is in view pixels. Multiplying by rrx gives the page point that PaintLoupe
    // centres on.
    if (const QRect loupe = loupeRect(); !loupe.isEmpty())
        PaintLoupe(p, doc_.PageBitmap,
                   QPointF(static_cast<double>(loupePointer_.x() * scale_.rrx),
                           static_cast<double>(loupePointer_.y() * scale_.rrx)),
                   scale_.rx, loupe);
    // The add-frame diagonal is drawn with a wide pen and then a thin one along the same line.
    if (mouseAction_.funct == MouseActionKind::asfAddFrame && mouseAction_.start.X >= 0 &&
        lastPointer_.x() >= 0) {
        const QPoint a(mouseAction_.start.X, mouseAction_.start.Y);
        p.setPen(QPen(kSelectedColour, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(a, lastPointer_);
        p.setPen(QPen(kDiagonalInner, 1));
        p.drawLine(a, lastPointer_);
    }
}

QRect PageView::loupeRect() const {
    const bool edgeDrag = mouseAction_.funct == MouseActionKind::asfCorner ||
                          mouseAction_.funct == MouseActionKind::asfEdge;
    const int frame = mouseAction_.frame;
    // The loupe shows only during corner and edge drags, with loupeShown_ set, the pointer
    // recorded and the frame index inside Splits.
    if (!loupeShown_ || !edgeDrag || loupePointer_.x() < 0 || frame < 0 ||
        frame >= static_cast<int>(doc_.Splits.size()))
        return {};
    const detect::PointF c = doc_.Splits[frame].centerpt;
    // The frame centre is in page pixels, and rx converts it to view pixels so LoupePlacement can
    // compare it with the pointer.
    const QPointF centre(static_cast<double>(c.X * scale_.rx),
                         static_cast<double>(c.Y * scale_.rx));
    return LoupePlacement(loupePointer_, centre, kLoupeDiameter, size());
}

// Only the scaled page counts, not the white margin beside it, so presses there are ignored.
bool PageView::inImage(QPoint p) const {
    return !imageSize_.isEmpty() && QRect(QPoint(0, 0), imageSize_).contains(p);
}

EditCursor PageView::cursorAt(QPoint p) const {
    if (mouseAction_.funct == MouseActionKind::asfAddFrame)
        return mouseAction_.start.X < 0 ? EditCursor::Cross : EditCursor::DiagTLBR;
    if (!rect().contains(p) || scale_.rx == 0)
        return EditCursor::Arrow;
    return CursorForHit(HitTest(doc_.Splits, doc_.selected, ToInt(p), scale_.rx, false));
}

void PageView::updateCursor(QPoint p) {
    setCursor(CursorFor(cursorAt(p)));
}

void PageView::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // pressBlocked_ is set by a double click and cleared by the next move.
    if (pressBlocked_ || !inImage(p))
        return;
    if (event->button() == Qt::LeftButton)
        leftPressed_ = true;
    pressAt(p, event->buttons());
}

void PageView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    pressBlocked_ = false;
    // A release can be lost (a box opened in the middle of a drag): a move without the
    // button ends the action as its release would.
    if (!(event->buttons() & Qt::LeftButton)) {
        if (IsDrag(mouseAction_.funct) && mouseAction_.frame != -1)
            releaseAt(p);
        else if (mouseAction_.funct == MouseActionKind::asfAddFrame && mouseAction_.start.X >= 0) {
            // Without the button, a started diagonal is dropped, but add-frame mode stays on.
            mouseAction_.start.X = -1;
            update();
        }
        leftPressed_ = false;
        updateCursor(p);
        return;
    }
    moveAt(p);
    updateCursor(p);
}

void PageView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    // The click is decided before the release resets the action.
    if (leftPressed_ && rect().contains(p))
        clickAt(p);
    leftPressed_ = false;
    releaseAt(p);
    updateCursor(p);
}

void PageView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // The second press of a double click never starts a drag; the next move allows presses
    // again.
    setFocus();
    mouseAction_.funct = MouseActionKind::asfNone;
    mouseAction_.frame = -1;
    leftPressed_ = false;
    pressBlocked_ = true;
    // A double click asks the host to fine-tune, after refreshing the controls.
    if (host_) {
        host_->validateControls();
        host_->fineTuneRequested();
    }
}

void PageView::contextMenuEvent(QContextMenuEvent* event) {
    if (!host_)
        return;
    // Outside add-frame mode, a menu over the view opens only when the frame under the pointer is
    // the selected one. Both may be -1, which also opens it.
    if (mouseAction_.funct != MouseActionKind::asfAddFrame) {
        if (rect().contains(event->pos())) {
            const MouseAction hit =
                HitTest(doc_.Splits, doc_.selected, ToInt(event->pos()), scale_.rx, false);
            if (hit.frame != doc_.selected)
                return;
        }
    }
    host_->splitMenuRequested(event->globalPos());
}

void PageView::pressAt(QPoint p, Qt::MouseButtons buttons) {
    if (scale_.rx == 0)
        return;
    const IntPoint view = ToInt(p);
    // Presses convert to page pixels through PressToPage with rx, while moves use MoveToPage with
    // rrx.
    const IntPoint q{PressToPage(p.x(), scale_.rx), PressToPage(p.y(), scale_.rx)};
    const MouseAction hit = HitTest(doc_.Splits, doc_.selected, view, scale_.rx, false);
    // A right press on a frame selects it and reports it to the host, and never starts a drag.
    if ((buttons & Qt::RightButton) && hit.frame != -1) {
        doc_.selected = hit.frame;
        update();
        if (host_)
            host_->splitRightPressed(hit.frame);
        return;
    }
    if (!(buttons & Qt::LeftButton))
        return;
    if (mouseAction_.funct != MouseActionKind::asfAddFrame) {
        // The host hears splitEditStarted only when BeginDrag accepts the hit. BeginDrag is given
        // mouseAction_ and origframe_.
        if (hit.frame >= 0 && hit.frame < static_cast<int>(doc_.Splits.size()))
            if (BeginDrag(hit, doc_.Splits[hit.frame], view, q, scale_.rx, mouseAction_,
                          origframe_) &&
                host_)
                host_->splitEditStarted();
        return;
    }
    // Without a loaded page, a press in add-frame mode leaves that mode.
    if (!doc_.PageName.isEmpty()) {
        mouseAction_.start = view;
        lastPointer_ = p;
    } else {
        mouseAction_.funct = MouseActionKind::asfNone;
    }
}

void PageView::moveAt(QPoint p) {
    if (scale_.rx == 0)
        return;
    if (mouseAction_.frame == -1 && mouseAction_.funct != MouseActionKind::asfAddFrame)
        return;
    const IntPoint view = ToInt(p);
    const IntPoint q{MoveToPage(p.x(), scale_.rrx), MoveToPage(p.y(), scale_.rrx)};
    const int frame = mouseAction_.frame;
    const bool valid = frame >= 0 && frame < static_cast<int>(doc_.Splits.size());
    switch (mouseAction_.funct) {
    case MouseActionKind::asfPicture:
        if (valid)
            DragMove(doc_.Splits[frame], mouseAction_, view, scale_.rx, doc_.PageWidth,
                     doc_.PageHeight);
        break;
    case MouseActionKind::asfCorner:
        if (valid)
            DragCorner(doc_.Splits[frame], origframe_, mouseAction_, q);
        // Only corner and edge drags move the loupe.
        loupePointer_ = p;
        break;
    case MouseActionKind::asfEdge:
        if (valid)
            DragEdge(doc_.Splits[frame], origframe_, mouseAction_, q);
        loupePointer_ = p;
        break;
    case MouseActionKind::asfRotCorner:
        if (valid)
            DragRotate(doc_.Splits[frame], mouseAction_, view, q, scale_.rx);
        break;
    case MouseActionKind::asfAddFrame:
        // No diagonal has started, so nothing moves and no repaint is asked for.
        if (mouseAction_.start.X < 0)
            return;
        lastPointer_ = p;
        break;
    default:
        return;
    }
    // The host hears about every move of a frame drag, but not about moves of the diagonal.
    if (valid && host_ && mouseAction_.funct != MouseActionKind::asfAddFrame)
        host_->splitDragged(frame);
    update();
}

void PageView::releaseAt(QPoint p) {
    if (mouseAction_.frame == -1 && mouseAction_.funct != MouseActionKind::asfAddFrame)
        return;
    setFocus();
    if (mouseAction_.funct == MouseActionKind::asfAddFrame) {
        if (mouseAction_.start.X < 0)
            return; // no press started the diagonal
        // A click asks the host for a frame at that page point. If no host takes it, add-frame
        // mode comes back so the user can try again.
        if (IsClickNotDrag(mouseAction_.start, ToInt(p))) {
            const detect::PointF at{
                static_cast<long double>(PressToPage(mouseAction_.start.X, scale_.rx)),
                static_cast<long double>(PressToPage(mouseAction_.start.Y, scale_.rx))};
            mouseAction_ = MouseAction{};
            lastPointer_ = QPoint(-1, -1);
            update();
            if (!host_ || !host_->frameAtRequested(at)) {
                mouseAction_.funct = MouseActionKind::asfAddFrame;
                if (host_)
                    host_->validateControls();
            }
            return;
        }
        // A real drag turns the diagonal into a split shape and ends add-frame mode before the
        // host receives it.
        const detect::SplitShape shape = NewSplitShape(mouseAction_.start, ToInt(p), scale_.rrx);
        mouseAction_ = MouseAction{};
        lastPointer_ = QPoint(-1, -1);
        if (host_)
            host_->splitDrawn(shape);
        return;
    }
    const int frame = mouseAction_.frame;
    // A move held at the page border can come back to its press point with the frame
    // elsewhere, so the frame's centre decides too.
    const bool moveInPlace = mouseAction_.funct == MouseActionKind::asfPicture &&
                             p.x() == mouseAction_.startx && p.y() == mouseAction_.starty &&
                             frame >= 0 && frame < static_cast<int>(doc_.Splits.size()) &&
                             doc_.Splits[frame].centerpt.X == origframe_.centerpt.X &&
                             doc_.Splits[frame].centerpt.Y == origframe_.centerpt.Y;
    const bool drag = IsDrag(mouseAction_.funct);
    loupePointer_ = QPoint(-1, -1);
    // The action is reset before the host is told, so the host's callbacks run with no action
    // under way.
    mouseAction_.funct = MouseActionKind::asfNone;
    mouseAction_.frame = -1;
    if (drag && host_)
        host_->splitEditFinished(frame, !moveInPlace);
    else if (host_)
        host_->validateControls();
    update();
}

void PageView::clickAt(QPoint p) {
    if (host_)
        host_->validateControls();
    // This relies on the enum's order: every kind after asfPicture is a drag whose release is not
    // a click. It runs before releaseAt resets the kind.
    if (static_cast<int>(mouseAction_.funct) > static_cast<int>(MouseActionKind::asfPicture))
        return;
    const MouseAction hit = HitTest(doc_.Splits, doc_.selected, ToInt(p), scale_.rx, true);
    if (hit.funct != MouseActionKind::asfPicture)
        return;
    doc_.selected = hit.frame;
    update();
    if (host_)
        host_->splitClicked(hit.frame);
}

// Enters add-frame mode with no start point yet, so the next press begins the diagonal.
void PageView::onAddStampClicked() {
    mouseAction_.funct = MouseActionKind::asfAddFrame;
    mouseAction_.start.X = -1;
    lastPointer_ = QPoint(-1, -1);
    if (host_)
        host_->validateControls();
}

// Leaves add-frame mode and clears any diagonal already started.
void PageView::onAddStampActiveClicked() {
    mouseAction_.funct = MouseActionKind::asfNone;
    mouseAction_.start.X = -1;
    update();
    if (host_)
        host_->validateControls();
}

} // namespace tilvane::ui
