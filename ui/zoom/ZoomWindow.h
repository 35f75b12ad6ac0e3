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

    /// The picture to show (copied); the caller assigns it before ShowZoomed.
    void AssignStamp(const detect::Bitmap24& stamp);
    /// Shows the stamp of split `ANr` modally, maximized, fitted to the height.
    void ShowZoomed(int ANr);
    /// Sizes the picture for the mode of the button that is down.
    void ApplyZoomMode();

    ZoomMode mode() const;
    int FNr() const { return FNr_; }
    QPushButton* btn100() const { return btn100_; }
    QPushButton* btnWidth() const { return btnWidth_; }
    QPushButton* btnHeight() const { return btnHeight_; }
    QPushButton* btnPercent() const { return btnPercent_; }
    QSpinBox* sePercent() const { return sePercent_; }
    QScrollArea* sbZoom() const { return sbZoom_; }
    QLabel* imZoom() const { return imZoom_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void sePercentChange(int value);

    int FNr_ = -1;
    QSize stampSize_;
    QButtonGroup* group_;
    QPushButton* btn100_;
    QPushButton* btnWidth_;
    QPushButton* btnHeight_;
    QPushButton* btnPercent_;
    QSpinBox* sePercent_;
    QScrollArea* sbZoom_;
    QLabel* imZoom_;
    QPushButton* BitBtn1_;
    QPushButton* BitBtn2_;
};

} // namespace tilvane::ui
