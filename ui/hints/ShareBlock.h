#pragma once

#include <QWidget>

namespace tilvane::ui {

/// The share block of the toolbar (shareBlock): "Happy with the results? Tell your friends!"
/// above three buttons that open a social network's share page for the product site.
class ShareBlock : public QWidget {
    Q_OBJECT
  public:
    explicit ShareBlock(QWidget* parent);
};

} // namespace tilvane::ui
