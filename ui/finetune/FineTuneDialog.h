#pragma once

#include <QDialog>
#include <QImage>

#include <array>

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace tilvane::core {
struct PageDocument;
}

namespace tilvane::ui {

class FineTuneHost;

/// The fine-tune dialog: sets the selected split's angle as a number, grows or shrinks it and
/// nudges it by a chosen number of page pixels, while four views show the page at 1:1 around
/// each corner. Every action changes the split at once; closing keeps the changes.
class FineTuneDialog : public QDialog {
    Q_OBJECT
  public:
    FineTuneDialog(core::PageDocument& doc, FineTuneHost& host, QWidget* parent = nullptr);

    /// Tunes split `ANr` with the dialog's top-left at (`AX`, `AY`) on the screen; modal.
    /// The angle field shows the split's angle without writing anything back to the split.
    void ShowFineTune(int ANr, int AX, int AY);
    /// Draws the four corner views from the page.
    void ShowCornerViews();

    int ASelected() const { return ASelected_; }
    QDoubleSpinBox* seRotation() const { return seRotation_; }
    QSpinBox* seClip() const { return seClip_; }
    QPushButton* btnShrink() const { return btnShrink_; }
    QPushButton* btnExtend() const { return btnExtend_; }
    QToolButton* btnUp() const { return btnUp_; }
    QToolButton* btnDown() const { return btnDown_; }
    QToolButton* btnLeft() const { return btnLeft_; }
    QToolButton* btnRight() const { return btnRight_; }
    QPushButton* pnClose() const { return pnClose_; }
    /// The picture of corner view 0..3 (top-left, top-right, bottom-left, bottom-right).
    const QImage& cornerView(int i) const { return views_[static_cast<std::size_t>(i)]; }

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool splitValid() const;
    void keyEscape(QKeyEvent* event);
    void seRotationChange(double value);
    void btnExtendClick();
    void btnShrinkClick();
    void NudgeSplit(int dx, int dy);
    void ApplyFineTune(const QString& undoText);

    core::PageDocument& doc_;
    FineTuneHost& host_;
    int ASelected_ = -1;
    std::array<QLabel*, 4> im_{};
    std::array<QImage, 4> views_;
    QDoubleSpinBox* seRotation_;
    QSpinBox* seClip_;
    QPushButton* btnShrink_;
    QPushButton* btnExtend_;
    QToolButton* btnUp_;
    QToolButton* btnDown_;
    QToolButton* btnLeft_;
    QToolButton* btnRight_;
    QPushButton* pnClose_;
};

} // namespace tilvane::ui
