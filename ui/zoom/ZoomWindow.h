#pragma once

#include "detect/Bitmap24.h"
#include "ui/zoom/ZoomSizes.h"

#include <QDialog>

class QButtonGroup;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace tilvane::ui {

/// The zoom window: one extracted stamp at full size, shown at 100 %, fitted to the width or
/// the height of the window, or at a chosen percentage. It changes nothing.
class ZoomWindow : public QDialog {
    Q_OBJECT
  public:
    explicit ZoomWindow(QWidget* parent = nullptr);

    /// The picture to show (copied); the caller assigns it before showZoomed.
    void assignStamp(const detect::Bitmap24& stamp);
    /// Shows the stamp of split `nr` modally, maximized, fitted to the height.
    void showZoomed(int nr);
    /// Sizes the picture for the mode of the button that is down.
    void applyZoomMode();

    ZoomMode mode() const;
    int zoomedSplit() const { return zoomedSplit_; }
    QPushButton* actualSizeButton() const { return actualSizeButton_; }
    QPushButton* fitWidthButton() const { return fitWidthButton_; }
    QPushButton* fitHeightButton() const { return fitHeightButton_; }
    QPushButton* percentButton() const { return percentButton_; }
    QSpinBox* percentSpin() const { return percentSpin_; }
    QScrollArea* scrollArea() const { return scrollArea_; }
    QLabel* imageLabel() const { return imageLabel_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void onPercentChanged(int value);

    int zoomedSplit_ = -1;
    QSize stampSize_;
    QButtonGroup* group_;
    QPushButton* actualSizeButton_;
    QPushButton* fitWidthButton_;
    QPushButton* fitHeightButton_;
    QPushButton* percentButton_;
    QSpinBox* percentSpin_;
    QScrollArea* scrollArea_;
    QLabel* imageLabel_;
    QPushButton* bottomCloseButton_;
    QPushButton* topCloseButton_;
};

} // namespace tilvane::ui
