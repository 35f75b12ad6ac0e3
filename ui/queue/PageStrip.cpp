/*
 * Builds a foldable strip: a checkable tool button as the header, above a one-row icon list over a
 * PageStripModel of the same queue. The strip holds the queue only by reference and notices no
 * change by itself. The window therefore calls queueReset after filling or emptying the queue, and
 * pageChanged after each state or open-page change. Clicks and keyboard activation both end in
 * pageClicked with the row.
 */
#include "PageStrip.h"

#include "ui/queue/PageStripModel.h"

#include <QListView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tilvane::ui {

PageStrip::PageStrip(const PageQueue& queue, QWidget* parent)
    : QWidget(parent), queue_(queue), model_(new PageStripModel(queue, this)) {
    setObjectName(QStringLiteral("pageStrip"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new QToolButton(this);
    header_->setObjectName(QStringLiteral("pageStripHeader"));
    header_->setCheckable(true);
    header_->setChecked(true);
    header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header_->setArrowType(Qt::DownArrow);
    header_->setAutoRaise(true);
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header_->setToolTip(QStringLiteral("Show or hide the pages"));
    column->addWidget(header_);

    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("pageStripList"));
    list_->setModel(model_);
    list_->setViewMode(QListView::IconMode);
    list_->setFlow(QListView::LeftToRight);
    list_->setWrapping(false);
    list_->setMovement(QListView::Static);
    list_->setUniformItemSizes(true);
    // Matches the model's pixmaps: side wide, and side plus the 6-pixel state bar high.
    list_->setIconSize(QSize(PageStripModel::kThumbSide, PageStripModel::kThumbSide + 6));
    list_->setGridSize(QSize(PageStripModel::kThumbSide + 24, PageStripModel::kThumbSide + 34));
    list_->setTextElideMode(Qt::ElideMiddle);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setFixedHeight(PageStripModel::kThumbSide + 34 + 20);
    // Pages open from the keyboard too: Enter on the page picked with the arrows.
    connect(list_, &QListView::activated, this,
            [this](const QModelIndex& index) { emit pageClicked(index.row()); });
    // A click on the page already open does nothing; activation still emits for it.
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.row() != queue_.current())
            emit pageClicked(index.row());
    });
    column->addWidget(list_);

    connect(header_, &QToolButton::toggled, this, [this](bool open) {
        // Folding hides only the list; the header stays so the strip can be unfolded.
        list_->setVisible(open);
        header_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });
    updateHeader();
}

bool PageStrip::folded() const {
    return !header_->isChecked();
}

void PageStrip::queueReset() {
    model_->reset();
    updateHeader();
    // With one page or none the strip is hidden.
    setVisible(queue_.size() > 1);
}

void PageStrip::pageChanged(int i) {
    model_->pageChanged(i);
    updateHeader();
    // Only the open page is selected and scrolled to; changes to other pages leave the view where
    // it is.
    if (i == queue_.current() && i >= 0) {
        const QModelIndex at = model_->index(i);
        list_->setCurrentIndex(at);
        list_->scrollTo(at, QAbstractItemView::PositionAtCenter);
    }
}

void PageStrip::updateHeader() {
    // Saved, skipped and failed pages count as done. With 2 saved, 1 skipped and 1 failed of 6,
    // and the fifth page open, the header reads "Pages: 4 of 6 done, page 5 open".
    const int done = queue_.count(QueuedPageState::Saved) +
                     queue_.count(QueuedPageState::Skipped) +
                     queue_.count(QueuedPageState::Failed);
    QString text = QStringLiteral("Pages: %1 of %2 done").arg(done).arg(queue_.size());
    if (queue_.current() >= 0)
        text += QStringLiteral(", page %1 open").arg(queue_.current() + 1);
    text += QStringLiteral("   (Ctrl+Enter: save all and next page)");
    header_->setText(text);
}

} // namespace tilvane::ui
