/*
 * Shows the document's page bitmap scaled to fit the widget and centred in it, with each split
 * outlined on top. rebuildViewImage() runs on resize and on pageChanged(), and caches the scaled
 * image, the rectangle it occupies and the page-to-view ratio. paintEvent() only draws that cached
 * image and then maps each split's corners from page pixels to view pixels with the cached ratio.
 * The split whose index equals doc.selected is drawn thicker and in a different colour.
 */
#include "PageView.h"

#include "core/PageDocument.h"
#include "ui/BitmapImage.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tilvane::ui {

PageView::PageView(const core::PageDocument& doc, QWidget* parent) : QWidget(parent), doc_(doc) {
    setObjectName(QStringLiteral("imUser"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void PageView::pageChanged() {
    rebuildViewImage();
    update();
}

void PageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rebuildViewImage();
}

void PageView::rebuildViewImage() {
    const detect::Bitmap24& page = doc_.PageBitmap;
    // With no page or a zero-sized widget the cache is cleared, which also makes paintEvent draw
    // nothing.
    if (page.isEmpty() || width() <= 0 || height() <= 0) {
        viewImage_ = QImage();
        pageRect_ = QRect();
        scale_ = 0;
        return;
    }
    // The smaller ratio keeps the page's proportions. For a 800x600 widget and a 2000x1000 page,
    // fit is min(0.4, 0.6) = 0.4, so w = 800, h = 400, pageRect_ starts at (0, 100) and scale_ =
    // 2.5.
    const double fit = std::min(static_cast<double>(width()) / page.width(),
                                static_cast<double>(height()) / page.height());
    const int w = std::max(1, static_cast<int>(std::lround(page.width() * fit)));
    const int h = std::max(1, static_cast<int>(std::lround(page.height() * fit)));
    viewImage_ = WrapBitmap(page).scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    pageRect_ = QRect((width() - w) / 2, (height() - h) / 2, w, h);
    scale_ = static_cast<double>(page.width()) / w;
}

void PageView::paintEvent(QPaintEvent*) {
    if (viewImage_.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(pageRect_.topLeft(), viewImage_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(pageRect_.topLeft());
    // scale_ is above zero here, since viewImage_ is only non-null after a successful rebuild.
    const double k = 1.0 / scale_;
    for (int i = 0; i < static_cast<int>(doc_.Splits.size()); ++i) {
        const auto& r = doc_.Splits[i].rotpts;
        QPainterPath outline;
        auto at = [&](int c) {
            return QPointF(static_cast<double>(r[c].X) * k, static_cast<double>(r[c].Y) * k);
        };
        // The corners are joined in the order 0, 1, 3, 2, so corner 3 follows corner 1 on the
        // outline and corner 2 closes it back to corner 0.
        outline.moveTo(at(0));
        outline.lineTo(at(1));
        outline.lineTo(at(3));
        outline.lineTo(at(2));
        outline.closeSubpath();
        const bool isSelected = i == doc_.selected;
        painter.setPen(QPen(isSelected ? QColor(0xDD, 0x54, 0x2A) : QColor(0x2B, 0x57, 0x9A),
                            isSelected ? 3 : 2));
        painter.drawPath(outline);
    }
}

} // namespace tilvane::ui
