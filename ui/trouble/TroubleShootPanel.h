#pragma once

#include <QFrame>

class QStackedWidget;

namespace tilvane::ui {

/// The troubleshooter's advice panel (troubleShootPanel): one page of advice per trouble of
/// the troubleshooter bar's list, in the same order.
class TroubleShootPanel : public QFrame {
    Q_OBJECT
  public:
    explicit TroubleShootPanel(QWidget* parent);

    int page() const;
    void setPage(int page);
    int pageCount() const;
    QString pageHeading() const;

  signals:
    /// "Click here to open scanner selection dialog now." (the panel has hidden itself).
    void scannerSelectionRequested();

  private:
    QStackedWidget* advicePages_ = nullptr;
};

} // namespace tilvane::ui
