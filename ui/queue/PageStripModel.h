#pragma once

#include "detect/Bitmap24.h"
#include "ui/queue/PageQueue.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QThreadPool>

namespace tilvane::ui {

/// The queue's pages as the strip shows them: a thumbnail, the file's name and the page's
/// state (the reason of a failure on hover). Thumbnails are made when a page is first shown,
/// one at a time on a thread of their own, so a folder of thousands of pages fills the strip
/// at once and only the pages in view are read.
class PageStripModel : public QAbstractListModel {
    Q_OBJECT
  public:
    static constexpr int kThumbSide = 88;

    explicit PageStripModel(const PageQueue& queue, QObject* parent = nullptr);
    ~PageStripModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    /// The queue was filled or emptied: rows and thumbnails start again.
    void reset();
    /// Pages from `first` on were appended to the queue.
    void pagesAppended(int first);
    /// Page `i`'s state changed.
    void pageChanged(int i);
    /// A thumbnail made from a page already read (the open or the prepared page).
    void setThumbnail(int i, const QImage& image);
    /// True once page `i`'s thumbnail is in.
    bool hasThumbnail(int i) const { return thumbs_.contains(i); }

    /// The text of a state, as the tooltip and the caption say it.
    static QString StateText(QueuedPageState state);

  private:
    void requestThumbnail(int i) const;
    void thumbnailMade(int generation, int i, const QImage& image);

    const PageQueue& queue_;
    QHash<int, QImage> thumbs_;
    mutable QSet<int> requested_;
    mutable QThreadPool pool_;
    int generation_ = 0; ///< a thumbnail of an emptied queue is dropped
};

/// A thumbnail of a page already read, at most `side` pixels on its longer side.
QImage PageThumbnail(const detect::Bitmap24& page, int side = PageStripModel::kThumbSide);

/// A thumbnail of page `index` of the file at `path`, at most `side` pixels on its longer
/// side; a null image when the file cannot be read. Reads at a reduced size where the format
/// allows it.
QImage ReadThumbnail(const QString& path, int index, int side);

} // namespace tilvane::ui
