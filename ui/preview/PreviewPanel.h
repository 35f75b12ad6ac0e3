#pragma once

#include "ui/preview/PreviewLayout.h"

#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QPainter;
class QToolButton;

namespace tilvane::core {
struct PageDocument;
struct Settings;
} // namespace tilvane::core

namespace tilvane::ui {

class PreviewPanelHost;

/// The stamps panel `previewPanel`: a white scroll box without a frame, scrolling vertically,
/// holding the paint box `stampsCanvas` with every split's thumbnail in reading order, one name
/// field and one status line per split, the two hover turn buttons, and the floating
/// information popup `infoPopupFrame`.
///
/// The panel reads the document and never changes it: selecting, renaming and turning go
/// through the host. Its per-split controls live in vectors indexed by split, covering the
/// split list after every layout; a split without a preview keeps an empty cell with its name
/// field, and the others are painted as usual.
///
/// Children the window adds to the panel (placeholders) are never touched.
class PreviewPanel : public QScrollArea {
    Q_OBJECT
  public:
    /// `popupParent` holds the information popup; it is positioned in that widget's
    /// coordinates (normally the main window). `settings.DebugMode` shows the popup's method
    /// line, as the diagnostics selector of the window is shown in that mode.
    PreviewPanel(const core::PageDocument& doc, const core::Settings& settings,
                 QWidget* popupParent, QWidget* parent = nullptr);
    ~PreviewPanel() override;

    void setHost(PreviewPanelHost* host) { host_ = host; }

    /// Lays the panel out again and repaints it.
    void drawPreview();
    /// The layout: cells, name fields, status lines and the paint box's size, keeping the
    /// vertical scroll position; the hover buttons go to the selected stamp.
    void layOutStamps();
    /// Detaches every name field and status line from its split (a name being typed is
    /// discarded, not committed; the next layout fills the controls again), hides the hover
    /// buttons and the popup, and sizes the cell list to the split list with empty cells until
    /// the next layout. Call whenever the split list changes shape.
    void resetPreviewControls();
    /// Sets stamp `i`'s status line and icon from its name state (and the popup when it shows
    /// this stamp).
    void updateNameStatus(int i);
    /// Gives every name field its colour (EditColor).
    void colorFileNameEdits();
    /// Gives the keyboard focus to the selected stamp's name field.
    void focusSelectedEdit();
    /// Scrolls so that split `i`'s cell is 16 pixels below the top and puts the hover buttons
    /// on it (a click on the page view).
    void scrollToSplit(int i);
    /// Puts the two hover buttons on stamp `i`'s cell; hides them when it has none.
    void showRotateButtons(int i);
    /// The stamp whose cell holds `p` (paint-box coordinates), or -1.
    int stampAtPoint(QPoint p) const;
    /// Commits the name field that has the keyboard focus, if any; true when one was committed.
    bool commitFileNameEdit();
    /// Fills and positions the popup for stamp `i` (without showing it); the hover index
    /// becomes `i`. False, and the popup left as it was, when the host does not allow the
    /// popup or `i` has no cell.
    bool showStampInfo(int i);
    /// Hides the information popup.
    void hideInfoPopup();
    /// Shows the popup of stamp `i` with the keyboard in its description field (the key on
    /// the selected stamp). False when the popup may not show or `i` has no cell.
    bool editDescription(int i);
    /// Fills an open popup again from its stamp's split.
    void refreshInfoPopup();

    // For the window and the tests.
    QWidget* stampsCanvas() const;
    QFrame* infoPopup() const { return infoPopupFrame_; }
    QLineEdit* descriptionEdit() const { return descriptionEdit_; }
    QToolButton* turnLeftButton() const { return turnLeftButton_; }
    QToolButton* turnRightButton() const { return turnRightButton_; }
    /// Name field and status line of split `i`; null when it has none (before a layout, or
    /// beyond the split list).
    QLineEdit* nameEdit(int i) const;
    QLabel* statusLabel(int i) const;
    /// The cell rectangles by split, in paint-box coordinates (empty until laid out).
    const std::vector<QRect>& cellRects() const { return cellRects_; }
    /// The stamp whose hover buttons are still to be placed, or -1.
    int hoverIndex() const { return hover_; }
    /// The stamp the popup was last filled for, or -1.
    int popupIndex() const { return popupIndex_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class StampsCanvas;
    friend class StampsCanvas;

    int splitCount() const;
    const detect::Bitmap24* preview(int i) const;
    void layoutOnce();
    void placeStampControls(int i, const PreviewCell& cell);
    QLineEdit* createNameEdit();
    QLabel* createStatusLabel();
    void releaseControls(std::size_t from);
    int editIndex(const QObject* edit) const;
    bool commitEdit(QLineEdit* edit);

    void paintStamps(QPainter& p, const QRect& exposed);
    void stampsMouseMove(QPoint p);
    void stampsMouseRelease(QPoint p);
    void stampsDoubleClick(QPoint p);
    void stampsContextMenu(QPoint p, QPoint globalPos, bool fromMouse);
    void scrollByWheel(QWheelEvent* event);
    void rotateStamp(bool left);
    void onCursorTimer();
    void buildInfoPopup(QWidget* popupParent);
    void commitDescription();

    const core::PageDocument& doc_;
    const core::Settings& settings_;
    PreviewPanelHost* host_ = nullptr;

    StampsCanvas* stampsCanvas_ = nullptr;
    QToolButton* turnLeftButton_ = nullptr;
    QToolButton* turnRightButton_ = nullptr;
    /// By split; null where none was placed yet. Entries beyond the split list are hidden
    /// spares, untagged, for a longer list later.
    std::vector<QLineEdit*> edits_;
    std::vector<QLabel*> labels_;
    std::vector<QRect> cellRects_; ///< by split; empty rectangles hit nothing

    QPointer<QFrame> infoPopupFrame_; ///< owned by its parent, which may go first
    QLabel* fileNameLabel_ = nullptr;
    QLabel* nameStatusLabel_ = nullptr;
    QLabel* dimensionsLabel_ = nullptr;
    QLabel* rotationLabel_ = nullptr;
    QLabel* flipLabel_ = nullptr;
    QLabel* sizeLabel_ = nullptr;          ///< the stamp's true size in millimetres
    QLineEdit* descriptionEdit_ = nullptr; ///< the stamp's description, typed in place
    QLabel* methodLabel_ = nullptr;
    QLabel* checkLabel_ = nullptr; ///< why the frame needs a look, in place of the note
    QLabel* popupNote_ = nullptr;
    int popupIndex_ = -1;

    QTimer cursorTimer_; ///< places the hover buttons and hides the popup, every 100 ms
    int hover_ = -1;
    int wheelRest_ = 0;     ///< wheel turn below one notch, carried to the next event
    bool laying_ = false;   ///< a layout is running
    bool relayout_ = false; ///< the viewport changed size during a layout
    bool committing_ = false;
};

} // namespace tilvane::ui
