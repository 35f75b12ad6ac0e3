/*
 * Shows the queue as one row per page, each icon drawn from a thumbnail cache with a state bar
 * and, for failed pages, a cross. Thumbnails are made on demand: data() asks for a missing one, a
 * one-thread pool reads it away from the window's thread, and the image returns queued to
 * thumbnailMade. `requested_` keeps a row from being asked for twice. A generation counter, raised
 * by reset and by the destructor, makes results asked for earlier be ignored, since rows may by
 * then name other pages.
 */
#include "PageStripModel.h"

#include "core/FileName.h"
#include "pages/DecodePageRef.h"
#include "ui/BitmapImage.h"

#include <QColor>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

namespace tilvane::ui {

namespace {

QColor StateColour(QueuedPageState state) {
    switch (state) {
    case QueuedPageState::Waiting:
        return QColor(0xB0, 0xB0, 0xB0);
    case QueuedPageState::Open:
        return QColor(0x2B, 0x57, 0x9A);
    case QueuedPageState::Saved:
        return QColor(0x2E, 0x9E, 0x4F);
    case QueuedPageState::Skipped:
        return QColor(0xE0, 0xA0, 0x20);
    case QueuedPageState::Failed:
        return QColor(0xCC, 0x33, 0x33);
    }
    return Qt::gray;
}

} // namespace

QImage PageThumbnail(const detect::Bitmap24& page, int side) {
    // An empty page or a side of 0 or less gives a null image.
    if (page.isEmpty() || side <= 0)
        return {};
    // Nearest pixels to a few times the size, read straight from the page's rows, then a
    // smooth pass: a 600 DPI page is 35 million pixels, of which a thumbnail needs a few
    // thousand, and scaling the whole page as an image would convert all of them first.
    const QSize rough = QSize(page.width(), page.height())
                            .scaled(side * 4, side * 4, Qt::KeepAspectRatio)
                            .boundedTo(QSize(page.width(), page.height()))
                            .expandedTo(QSize(1, 1));
    QImage sampled(rough, QImage::Format_RGB32);
    for (int y = 0; y < rough.height(); ++y) {
        // Each row and column samples the middle of its band, (2y + 1) * H / (2h): with H = 1000
        // and h = 4 that gives rows 125, 375, 625 and 875. The 64-bit products keep large pages
        // from overflowing.
        const detect::RGB32* from = page.row(static_cast<int>(
            (static_cast<qint64>(y) * 2 + 1) * page.height() / (2 * rough.height())));
        auto* to = reinterpret_cast<QRgb*>(sampled.scanLine(y));
        for (int x = 0; x < rough.width(); ++x) {
            const detect::RGB32& p = from[(static_cast<qint64>(x) * 2 + 1) * page.width() /
                                          (2 * rough.width())];
            to[x] = qRgb(p.R, p.G, p.B);
        }
    }
    return sampled.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage ReadThumbnail(const QString& path, int index, int side) {
    // A PDF page has no pixels until it is drawn.
    if (pages::IsPdfName(path)) {
        // Decoded through DecodePageRef and reduced with PageThumbnail; a decode that fails gives
        // a null image.
        const pages::DecodedPageRef page = pages::DecodePageRef(pages::PageRef{path, index, 1});
        return page.page.status == core::DecodeStatus::Ok ? PageThumbnail(page.page.bitmap, side)
                                                         : QImage();
    }
    QImageReader reader(path);
    if (!reader.canRead())
        return {};
    // Index 0 is read without a jump; a jump that fails gives a null image.
    if (index > 0 && !reader.jumpToImage(index))
        return {};
    const QSize size = reader.size();
    if (size.isValid() && !size.isEmpty()) {
        // Where the format can, it decodes at the reduced size (JPEG's scaled decoding).
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
    }
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Scales down again when the reader kept the full size, for example when the format cannot
    // decode smaller or the size was unknown.
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

PageStripModel::PageStripModel(const PageQueue& queue, QObject* parent)
    : QAbstractListModel(parent), queue_(queue) {
    // One thread, so thumbnails are read one after another.
    pool_.setMaxThreadCount(1);
}

PageStripModel::~PageStripModel() {
    // clear drops tasks not yet started and waitForDone waits for the one under way, so no task
    // still reads files for this model once it is gone.
    ++generation_;
    pool_.clear();
    pool_.waitForDone();
}

int PageStripModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : queue_.size();
}

QString PageStripModel::StateText(QueuedPageState state) {
    switch (state) {
    case QueuedPageState::Waiting:
        return QStringLiteral("waiting");
    case QueuedPageState::Open:
        return QStringLiteral("open");
    case QueuedPageState::Saved:
        return QStringLiteral("stamps saved");
    case QueuedPageState::Skipped:
        return QStringLiteral("skipped");
    case QueuedPageState::Failed:
        return QStringLiteral("failed to load");
    }
    return {};
}

QVariant PageStripModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= queue_.size())
        return {};
    const int i = index.row();
    const QueuedPage& page = queue_.at(i);
    switch (role) {
    case Qt::DisplayRole:
        return QStringLiteral("%1. %2").arg(i + 1).arg(pages::PageLabel(page.ref));
    case Qt::ToolTipRole: {
        QString tip = core::DisplayFileName(page.ref.path);
        // When the ref's count is above 1, the page label goes above the file name.
        if (page.ref.count > 1)
            tip = pages::PageLabel(page.ref) + QStringLiteral("\n") + tip;
        tip += QStringLiteral("\n") + StateText(page.state);
        if (page.state == QueuedPageState::Saved)
            tip += QStringLiteral(": %1 stamps").arg(page.stamps);
        if (!page.reason.isEmpty())
            tip += QStringLiteral(": ") + page.reason;
        return tip;
    }
    case Qt::DecorationRole: {
        const int side = kThumbSide;
        QPixmap pixmap(side, side + 6);
        pixmap.fill(Qt::white);
        QPainter painter(&pixmap);
        const auto thumb = thumbs_.constFind(i);
        // A null image in the cache means the page could not be read.
        if (thumb != thumbs_.constEnd() && !thumb->isNull()) {
            const QImage& image = *thumb;
            painter.drawImage((side - image.width()) / 2, (side - image.height()) / 2, image);
        } else {
            // Only a row with no entry at all asks, so each row is requested at most once until a
            // reset.
            if (thumb == thumbs_.constEnd())
                requestThumbnail(i);
            painter.setPen(Qt::gray);
            painter.drawRect(8, 4, side - 17, side - 9);
        }
        // The state as a bar along the bottom, thick for the open page.
        painter.fillRect(0, side, side, 6, StateColour(page.state));
        if (page.state == QueuedPageState::Failed) {
            painter.setPen(QPen(StateColour(page.state), 4));
            // A cross inset 12 pixels from each corner of the square.
            painter.drawLine(12, 12, side - 12, side - 12);
            painter.drawLine(side - 12, 12, 12, side - 12);
        }
        return pixmap;
    }
    case Qt::AccessibleTextRole:
        return pages::PageLabel(page.ref) + QStringLiteral(", ") + StateText(page.state);
    default:
        return {};
    }
}

void PageStripModel::reset() {
    beginResetModel();
    // Raised so that thumbnails still on their way, read for the old rows, are dropped in
    // thumbnailMade.
    ++generation_;
    pool_.clear();
    thumbs_.clear();
    requested_.clear();
    endResetModel();
}

void PageStripModel::pagesAppended(int first) {
    if (first >= queue_.size())
        return;
    // The queue must already hold the new pages, since the rows run from `first` to its last page.
    beginInsertRows({}, first, queue_.size() - 1);
    endInsertRows();
}

void PageStripModel::pageChanged(int i) {
    if (i < 0 || i >= queue_.size())
        return;
    const QModelIndex at = index(i);
    emit dataChanged(at, at);
}

void PageStripModel::setThumbnail(int i, const QImage& image) {
    if (i < 0 || i >= queue_.size() || image.isNull())
        return;
    // Scaled to the strip's side whatever size the image comes in, so the icon centring fits.
    thumbs_.insert(i, image.scaled(kThumbSide, kThumbSide, Qt::KeepAspectRatio,
                                   Qt::SmoothTransformation));
    pageChanged(i);
}

void PageStripModel::requestThumbnail(int i) const {
    if (requested_.contains(i))
        return;
    requested_.insert(i);
    // The ref is copied, so the worker never reads the queue.
    const pages::PageRef ref = queue_.at(i).ref;
    const int generation = generation_;
    // data() is const, yet the queued result must reach a non-const slot.
    auto* self = const_cast<PageStripModel*>(this);
    pool_.start([self, ref, i, generation] {
        const QImage image = ReadThumbnail(ref.path, ref.index, kThumbSide);
        QMetaObject::invokeMethod(
            self, [self, generation, i, image] { self->thumbnailMade(generation, i, image); },
            Qt::QueuedConnection);
    });
}

void PageStripModel::thumbnailMade(int generation, int i, const QImage& image) {
    // A result from before a reset, or for a row the queue no longer has, is dropped.
    if (generation != generation_ || i >= queue_.size())
        return;
    // A page that cannot be read keeps its empty frame; it is not asked for again.
    thumbs_.insert(i, image);
    pageChanged(i);
}

} // namespace tilvane::ui
