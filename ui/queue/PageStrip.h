#pragma once

#include "ui/queue/PageQueue.h"

#include <QWidget>

class QListView;
class QToolButton;

namespace tilvane::ui {

class PageStripModel;

/// The strip of page thumbnails along the bottom of the page panel, shown while the queue
/// holds more than one page. Its header folds it away and says where the queue stands; a
/// click on a page asks the window to open it.
class PageStrip : public QWidget {
    Q_OBJECT
  public:
    explicit PageStrip(const PageQueue& queue, QWidget* parent = nullptr);

    PageStripModel& model() { return *model_; }
    QListView* list() const { return list_; }
    bool folded() const;

    /// The queue was filled or emptied.
    void queueReset();
    /// Page `i` changed its state or became the open one.
    void pageChanged(int i);

  signals:
    void pageClicked(int i);

  private:
    void updateHeader();

    const PageQueue& queue_;
    PageStripModel* model_ = nullptr;
    QToolButton* header_ = nullptr;
    QListView* list_ = nullptr;
};

} // namespace tilvane::ui
