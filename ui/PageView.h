#pragma once

#include <QImage>
#include <QWidget>

namespace tilvane::core {
struct PageDocument;
}

namespace tilvane::ui {

/// Shows the page scaled to fit the widget, keeping its proportions, with the splits drawn
/// over it. The scaled page is cached and rebuilt only when the page or the widget size
/// changes, so repaints stay cheap on large scans.
class PageView : public QWidget {
    Q_OBJECT
  public:
    explicit PageView(const core::PageDocument& doc, QWidget* parent = nullptr);

    /// Call after the page bitmap was replaced.
    void pageChanged();
    /// Page pixels per view pixel of the current fit; 0 without a page.
    double scale() const { return scale_; }
    /// Where the page is drawn inside the widget.
    QRect pageRect() const { return pageRect_; }
    const QImage& viewImage() const { return viewImage_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void rebuildViewImage();

    const core::PageDocument& doc_;
    QImage viewImage_;
    QRect pageRect_;
    double scale_ = 0;
};

} // namespace tilvane::ui
