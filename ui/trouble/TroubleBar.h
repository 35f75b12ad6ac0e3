#pragma once

#include <QList>
#include <QTimer>
#include <QWidget>

class QComboBox;
class QPushButton;

namespace tilvane::ui {

/// The quick troubleshooter bar under the toolbar (troubleBar): a list of troubles and the
/// buttons "See advice >>" and "Close troubleshooter". It slides open and closed in steps
/// driven by a timer of the event loop, so a slide never runs other events inside itself and
/// a new slide simply takes over from the height reached.
class TroubleBar : public QWidget {
    Q_OBJECT
  public:
    explicit TroubleBar(QWidget* parent);

    /// Starts sliding open or closed. isOpen() changes at once; the height follows.
    void slide(bool open);
    /// True when the bar is open or opening.
    bool isOpen() const { return open_; }
    /// True while a slide is under way.
    bool isSliding() const { return timer_.isActive(); }
    /// The trouble chosen in the list, or -1.
    int chosenTrouble() const;

    static constexpr int kStepMs = 15;

  signals:
    void adviceRequested(int trouble);
    void closeRequested();
    /// The slide has reached its end (the bar fully open, or hidden).
    void slideFinished(bool open);

  private:
    void step();

    QComboBox* troubleCombo_ = nullptr;
    QTimer timer_;
    QList<int> heights_;
    bool open_ = false;
};

} // namespace tilvane::ui
