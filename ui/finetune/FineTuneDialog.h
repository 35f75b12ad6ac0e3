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

    /// Tunes split `nr` with the dialog's top-left at (`left`, `top`) on the screen; modal.
    /// The angle field shows the split's angle without writing anything back to the split.
    void showFineTune(int nr, int left, int top);
    /// Draws the four corner views from the page.
    void showCornerViews();

    int tunedSplit() const { return tunedSplit_; }
    QDoubleSpinBox* angleSpin() const { return angleSpin_; }
    QSpinBox* clipSpin() const { return clipSpin_; }
    QPushButton* shrinkButton() const { return shrinkButton_; }
    QPushButton* extendButton() const { return extendButton_; }
    QToolButton* upButton() const { return upButton_; }
    QToolButton* downButton() const { return downButton_; }
    QToolButton* leftButton() const { return leftButton_; }
    QToolButton* rightButton() const { return rightButton_; }
    QPushButton* closeButton() const { return closeButton_; }
    /// The picture of corner view 0..3 (top-left, top-right, bottom-left, bottom-right).
    const QImage& cornerView(int i) const { return cornerImages_[static_cast<std::size_t>(i)]; }

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool splitValid() const;
    void keyEscape(QKeyEvent* event);
    void onRotationChanged(double value);
    void onExtendClicked();
    void onShrinkClicked();
    void nudgeSplit(int dx, int dy);
    void applyFineTune(const QString& undoText);

    core::PageDocument& doc_;
    FineTuneHost& host_;
    int tunedSplit_ = -1;
    std::array<QLabel*, 4> cornerLabels_{};
    std::array<QImage, 4> cornerImages_;
    QDoubleSpinBox* angleSpin_;
    QSpinBox* clipSpin_;
    QPushButton* shrinkButton_;
    QPushButton* extendButton_;
    QToolButton* upButton_;
    QToolButton* downButton_;
    QToolButton* leftButton_;
    QToolButton* rightButton_;
    QPushButton* closeButton_;
};

} // namespace tilvane::ui
