#pragma once

#include "ui/pageview/SplitEditing.h"
#include "ui/pageview/SplitPainter.h"

#include "detect/Bitmap24.h"

#include <QImage>
#include <QWidget>

#include <future>

namespace tilvane::core {
struct PageDocument;
struct Settings;
} // namespace tilvane::core

namespace tilvane::ui {

class PageViewHost;

/// The page view: the page at the panel's top-left corner, scaled to fit, with every split
/// drawn over it, and the mouse editing of the splits. It fills its panel; the part covered
/// by the scaled page is the image control of the window's design (`imageSize()`).
///
/// The scaled page is cached and rebuilt only when the page or the view size changes, so a
/// repaint during a drag draws a view-sized image and the outlines, nothing page-sized.
class PageView : public QWidget {
    Q_OBJECT
  public:
    PageView(core::PageDocument& doc, const core::Settings& settings, QWidget* parent = nullptr);

    void setHost(PageViewHost* host) { host_ = host; }

    /// Redraws the whole view from the document (the scale and the cached page are brought up
    /// to date first).
    void drawGui();
    /// Call after the page bitmap was replaced: cancels a mouse action and rebuilds the cache.
    void pageChanged();
    /// Starts scaling the document's page for an image control of `imageSize` on another
    /// thread, while the caller detects the stamps; the next repaint at that size takes it.
    /// The page must stay as it is until finishPreparation() or the next repaint.
    void prepareScaledPage(QSize imageSize);
    /// Waits for a scaling started by prepareScaledPage; call before the page is replaced.
    void finishPreparation();

    /// Page-to-view scale and its inverse.
    long double rx() const { return scale_.rx; }
    long double rrx() const { return scale_.rrx; }
    /// Size of the scaled page (the image control); empty without a page.
    QSize imageSize() const { return imageSize_; }
    const QImage& viewImage() const { return viewImage_; }

    /// The mouse action under way.
    const MouseAction& mouseAction() const { return mouseAction_; }
    bool inAddMode() const { return mouseAction_.funct == MouseActionKind::asfAddFrame; }
    /// Enters add mode (the next diagonal drawn becomes a new split).
    void onAddStampClicked();
    /// Leaves add mode.
    void onAddStampActiveClicked();
    /// Cancels any mouse action (a new page arrives).
    void cancelAction();

    /// While a debug map is shown it replaces the page picture until the next page or redraw
    /// request that clears it.
    void showDebugImage(const QImage& image);
    void clearDebugImage();

    /// The loupe while a corner or an edge is dragged (on unless turned off).
    void setLoupeShown(bool shown) { loupeShown_ = shown; }
    /// Where the loupe is drawn now; empty while none is shown.
    QRect loupeRect() const;

    /// The cursor a press at view point `p` would get, as the pointer's cursor is chosen.
    EditCursor cursorAt(QPoint p) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    ~PageView() override;

  private:
    void updateScale();
    void rebuildViewImage();
    void updateCursor(QPoint p);
    void pressAt(QPoint p, Qt::MouseButtons buttons);
    void moveAt(QPoint p);
    void releaseAt(QPoint p);
    void clickAt(QPoint p);
    bool inImage(QPoint p) const;

    core::PageDocument& doc_;
    const core::Settings& settings_;
    PageViewHost* host_ = nullptr;
    ViewScale scale_;
    QSize imageSize_;
    QImage viewImage_;
    QImage debugImage_;
    // What the cached picture was built from, to know when to rebuild it.
    const void* cachedPixels_ = nullptr;
    QSize cachedPageSize_;
    SplitPainter painter_;
    // A scaling of the page running on another thread, and what it was started for.
    std::future<detect::Bitmap24> prepared_;
    const void* preparedPixels_ = nullptr;
    QSize preparedSize_;

    MouseAction mouseAction_;
    core::StampFrame origframe_;
    QPoint lastPointer_{-1, -1};  ///< for the diagonal of a new split
    QPoint loupePointer_{-1, -1}; ///< the pointer of a corner or edge drag, for the loupe
    bool loupeShown_ = true;
    bool leftPressed_ = false;  ///< a press this view received, for the click on release
    bool pressBlocked_ = false; ///< after a double click until the next move
};

} // namespace tilvane::ui
