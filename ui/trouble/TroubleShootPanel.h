#pragma once

#include <QFrame>
#include <QList>

class QPushButton;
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
    /// The advice for badly framed stamps offers the enhanced detector only while it is off;
    /// while it is on, its buttons stay in place, greyed, and say so in their tooltip.
    void setEnhancedDetectionOn(bool on);
    /// What every "Try enhanced detection" button says it does.
    static QString TryEnhancedTip();

  signals:
    /// "Click here to open scanner selection dialog now." (the panel has hidden itself).
    void scannerSelectionRequested();
    /// "Try enhanced detection" (the panel has hidden itself, so the page shows the result).
    void enhancedDetectionRequested();

  private:
    QPushButton* makeTryEnhancedButton(const QString& name, QWidget* page);

    QStackedWidget* advicePages_ = nullptr;
    QList<QPushButton*> tryEnhancedButtons_;
};

} // namespace tilvane::ui
