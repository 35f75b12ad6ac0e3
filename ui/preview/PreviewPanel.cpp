#include "PreviewPanel.h"

#include "core/PageDocument.h"
#include "core/Settings.h"
#include "output/FrameChecks.h"
#include "output/StampMeasure.h"
#include "ui/BitmapImage.h"
#include "ui/pageview/SplitPainter.h"
#include "ui/preview/PreviewIcons.h"
#include "ui/preview/PreviewPanelHost.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

namespace tilvane::ui {

namespace {

/// Every control of a stamp carries its split index under this property (-1 for none).
constexpr const char* kTag = "tag";

constexpr int kWheelNotch = 120; ///< angle delta of one wheel notch
constexpr int kPopupWidth = 335;
constexpr int kPopupHeight = 225; // two rows more: true size, description

void SetBase(QWidget* w, const QColor& c) {
    if (w->palette().color(QPalette::Base) == c)
        return;
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, c);
    w->setPalette(pal);
}

QLabel* PopupLabel(const QString& text, QWidget* parent, QRect geometry, bool bold = false) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

/// Holds the flag for the length of a scope.
class FlagScope {
  public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

  private:
    bool& flag_;
};

} // namespace

/// The canvas of the stamps panel: its content, on which the thumbnails are painted. It
/// forwards its events to the panel.
class PreviewPanel::StampsCanvas : public QWidget {
  public:
    StampsCanvas(PreviewPanel* panel, QWidget* parent) : QWidget(parent), panel_(panel) {
        setObjectName(QStringLiteral("stampsCanvas"));
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
        setContextMenuPolicy(Qt::DefaultContextMenu);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        panel_->paintStamps(p, event->rect());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        panel_->stampsMouseMove(event->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        panel_->stampsMouseRelease(event->position().toPoint());
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            panel_->stampsDoubleClick(event->position().toPoint());
    }
    // The panel's own handler sees only what reaches the viewport; the box takes the wheel
    // first.
    void wheelEvent(QWheelEvent* event) override { panel_->scrollByWheel(event); }
    void contextMenuEvent(QContextMenuEvent* event) override {
        panel_->stampsContextMenu(event->pos(), event->globalPos(),
                                  event->reason() == QContextMenuEvent::Mouse);
    }

  private:
    PreviewPanel* panel_;
};

PreviewPanel::PreviewPanel(const core::PageDocument& doc, const core::Settings& settings,
                           QWidget* popupParent, QWidget* parent)
    : QScrollArea(parent), doc_(doc), settings_(settings) {
    setObjectName(QStringLiteral("previewPanel"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    setFocusPolicy(Qt::NoFocus);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(true);

    stampsCanvas_ = new StampsCanvas(this, nullptr);
    setWidget(stampsCanvas_);

    const auto makeTurnButton = [this](const QString& name, int glyph) {
        auto* b = new QToolButton(stampsCanvas_);
        b->setObjectName(name);
        b->setFixedSize(PreviewMetrics::kButtonSide, PreviewMetrics::kButtonSide);
        b->setIcon(QIcon(TurnGlyph(glyph)));
        b->setIconSize(QSize(PreviewMetrics::kGlyphSide, PreviewMetrics::kGlyphSide));
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(QStringLiteral(
            "QToolButton { background: rgba(255, 255, 255, 220); border: 1px solid #2B579A;"
            " border-radius: 3px; } QToolButton:hover { background: #E0E7F0; }"
            " QToolButton:pressed { background: #C8D4E6; }"));
        b->setProperty(kTag, -1);
        b->hide();
        return b;
    };
    turnLeftButton_ = makeTurnButton(QStringLiteral("turnLeftButton"), 1);
    turnLeftButton_->setToolTip(QStringLiteral("Rotate left by 90°"));
    turnRightButton_ = makeTurnButton(QStringLiteral("turnRightButton"), 0);
    turnRightButton_->setToolTip(QStringLiteral("Rotate right by 90°"));
    // The buttons outlive every click: a layout inside the click only moves or hides them.
    connect(turnLeftButton_, &QToolButton::clicked, this, [this] { rotateStamp(true); });
    connect(turnRightButton_, &QToolButton::clicked, this, [this] { rotateStamp(false); });

    buildInfoPopup(popupParent);

    cursorTimer_.setInterval(100);
    connect(&cursorTimer_, &QTimer::timeout, this, &PreviewPanel::onCursorTimer);
}

PreviewPanel::~PreviewPanel() {
    // Closing the window must not commit into a document that is going away.
    for (QLineEdit* e : edits_)
        if (e)
            e->removeEventFilter(this);
    delete infoPopupFrame_.data();
}

void PreviewPanel::buildInfoPopup(QWidget* popupParent) {
    // Without a holder the popup floats over the panel itself.
    infoPopupFrame_ = new QFrame(popupParent ? popupParent : this);
    infoPopupFrame_->setObjectName(QStringLiteral("infoPopupFrame"));
    infoPopupFrame_->setFixedSize(kPopupWidth, kPopupHeight);
    infoPopupFrame_->setStyleSheet(
        QStringLiteral("QFrame#infoPopupFrame { background: white; border: 4px solid #2B579A; }"
                       " QLabel { background: transparent; color: black; }"));
    const int captionX = 14;
    const int valueX = 104;
    const int valueW = kPopupWidth - valueX - 10;
    PopupLabel(QStringLiteral("Stamp info"), infoPopupFrame_, QRect(captionX, 10, 160, 20), true);
    methodLabel_ = PopupLabel(QString(), infoPopupFrame_, QRect(180, 10, kPopupWidth - 190, 20));
    methodLabel_->setObjectName(QStringLiteral("methodLabel"));
    methodLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    methodLabel_->setStyleSheet(QStringLiteral("color: #8D9FBD;"));
    const struct {
        const char* caption;
        const char* name;
        QLabel** value;
    } rows[] = {
        {"Filename:", "fileNameLabel", &fileNameLabel_},
        {"Name info:", "nameStatusLabel", &nameStatusLabel_},
        {"Dimensions:", "dimensionsLabel", &dimensionsLabel_},
        {"Rotation:", "rotationLabel", &rotationLabel_},
        {"Flip:", "flipLabel", &flipLabel_},
        {"True size:", "sizeLabel", &sizeLabel_},
    };
    int y = 38;
    for (const auto& row : rows) {
        PopupLabel(QString::fromUtf8(row.caption), infoPopupFrame_, QRect(captionX, y, 88, 18),
                   true);
        *row.value = PopupLabel(QString(), infoPopupFrame_, QRect(valueX, y, valueW, 18));
        (*row.value)->setObjectName(QString::fromUtf8(row.name));
        y += 21;
    }
    PopupLabel(QStringLiteral("Description:"), infoPopupFrame_, QRect(captionX, y + 1, 88, 18),
               true);
    descriptionEdit_ = new QLineEdit(infoPopupFrame_);
    descriptionEdit_->setObjectName(QStringLiteral("descriptionEdit"));
    descriptionEdit_->setGeometry(valueX, y - 1, valueW, 22);
    descriptionEdit_->setMaxLength(core::kMaxDescriptionLength);
    descriptionEdit_->setPlaceholderText(QStringLiteral("catalogue number, country, note"));
    connect(descriptionEdit_, &QLineEdit::editingFinished, this,
            &PreviewPanel::commitDescription);
    // Enter ends the typing: the text is stored and the popup gets out of the way.
    connect(descriptionEdit_, &QLineEdit::returnPressed, this, [this] {
        commitDescription();
        descriptionEdit_->clearFocus();
        hideInfoPopup();
    });
    y += 23;
    auto* note =
        PopupLabel(QStringLiteral("This info popup can be disabled under the Options menu"),
                   infoPopupFrame_, QRect(captionX, y + 2, kPopupWidth - 2 * captionX, 30));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #8D9FBD;"));
    popupNote_ = note;
    // Why the frame needs a look takes the note's place while it does.
    checkLabel_ = PopupLabel(QString(), infoPopupFrame_,
                             QRect(captionX, y + 2, kPopupWidth - 2 * captionX, 30), true);
    checkLabel_->setObjectName(QStringLiteral("checkLabel"));
    checkLabel_->setWordWrap(true);
    checkLabel_->setStyleSheet(QStringLiteral("color: #E07A00;"));
    checkLabel_->hide();
    infoPopupFrame_->setProperty(kTag, -1);
    infoPopupFrame_->hide();
}

int PreviewPanel::splitCount() const {
    return static_cast<int>(doc_.Splits.size());
}

const detect::Bitmap24* PreviewPanel::preview(int i) const {
    if (i < 0 || i >= static_cast<int>(doc_.PreviewImages.size()))
        return nullptr;
    const detect::Bitmap24* image = doc_.PreviewImages[i].get();
    return image && !image->isEmpty() ? image : nullptr;
}

QWidget* PreviewPanel::stampsCanvas() const {
    return stampsCanvas_;
}

QLineEdit* PreviewPanel::nameEdit(int i) const {
    const int n = std::min(splitCount(), static_cast<int>(edits_.size()));
    return i >= 0 && i < n ? edits_[i] : nullptr;
}

QLabel* PreviewPanel::statusLabel(int i) const {
    const int n = std::min(splitCount(), static_cast<int>(labels_.size()));
    return i >= 0 && i < n ? labels_[i] : nullptr;
}

// ---- Layout ----

void PreviewPanel::drawPreview() {
    layOutStamps();
    stampsCanvas_->update();
}

void PreviewPanel::layOutStamps() {
    if (laying_) {
        // The scroll bar came or went while laying out: the width changed under the layout.
        relayout_ = true;
        return;
    }
    FlagScope scope(laying_);
    // Two passes settle it: the bar only appears when the narrower layout needs it too.
    for (int pass = 0; pass < 3; ++pass) {
        relayout_ = false;
        layoutOnce();
        if (!relayout_)
            break;
    }
    if (doc_.SelectionValid())
        showRotateButtons(doc_.selected);
    refreshInfoPopup();
}

void PreviewPanel::layoutOnce() {
    const int keep = verticalScrollBar()->value();
    const int width = std::max(0, viewport()->width() - 2);
    const int n = splitCount();
    std::vector<int> widths(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        if (const detect::Bitmap24* image = preview(i))
            widths[i] = image->width();
    const std::vector<PreviewCell> cells = FlowCells(width, widths);

    // Controls beyond the split list belong to splits that are gone; they wait, hidden, for a
    // longer list.
    releaseControls(static_cast<std::size_t>(n));
    if (edits_.size() < static_cast<std::size_t>(n)) {
        edits_.resize(n, nullptr);
        labels_.resize(n, nullptr);
    }
    cellRects_.assign(static_cast<std::size_t>(n), QRect());
    for (int i = 0; i < n; ++i)
        placeStampControls(i, cells[i]);

    stampsCanvas_->resize(width, PanelHeight(viewport()->height(), cells));
    verticalScrollBar()->setValue(keep);
}

void PreviewPanel::placeStampControls(int i, const PreviewCell& cell) {
    const core::StampFrame& split = doc_.Splits[i];
    QLineEdit*& edit = edits_[i];
    if (!edit)
        edit = createNameEdit();
    edit->setProperty(kTag, i);
    edit->setGeometry(NameFieldRect(cell));
    SetBase(edit, EditColor(i, doc_.selected));
    // A name being typed stays until it is committed.
    if (!edit->isModified() && edit->text() != split.filename)
        edit->setText(split.filename);
    if (edit->isHidden())
        edit->show();

    QLabel*& label = labels_[i];
    if (!label)
        label = createStatusLabel();
    label->setProperty(kTag, i);
    label->setGeometry(StatusLabelRect(cell));
    label->setText(NameStatusText(split.nameinfo));
    if (label->isHidden())
        label->show();

    cellRects_[i] = CellRect(cell);
}

QLineEdit* PreviewPanel::createNameEdit() {
    auto* edit = new QLineEdit(stampsCanvas_);
    edit->setFrame(false);
    edit->setTextMargins(0, 0, 0, 0);
    edit->setContentsMargins(0, 0, 0, 0);
    edit->installEventFilter(this);
    // Beneath the hover buttons, which may sit on the same cell.
    edit->stackUnder(turnLeftButton_);
    return edit;
}

QLabel* PreviewPanel::createStatusLabel() {
    auto* label = new QLabel(stampsCanvas_);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setAutoFillBackground(false);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, kPreviewStatusText);
    label->setPalette(pal);
    return label;
}

void PreviewPanel::releaseControls(std::size_t from) {
    // Untagged first: a field losing the focus below then commits nothing, and a name typed
    // for a split that is gone or moved is dropped.
    for (std::size_t i = from; i < edits_.size(); ++i)
        if (edits_[i])
            edits_[i]->setProperty(kTag, -1);
    for (std::size_t i = from; i < edits_.size(); ++i) {
        QLineEdit* edit = edits_[i];
        if (!edit)
            continue;
        if (edit->hasFocus())
            edit->clearFocus();
        edit->setModified(false);
        if (i >= static_cast<std::size_t>(splitCount()))
            edit->hide();
    }
    for (std::size_t i = from; i < labels_.size(); ++i)
        if (labels_[i]) {
            labels_[i]->setProperty(kTag, -1);
            if (i >= static_cast<std::size_t>(splitCount()))
                labels_[i]->hide();
        }
}

void PreviewPanel::resetPreviewControls() {
    // The controls are kept for the next layout to reuse: making a hundred fields again
    // after every deletion would cost far more than the layout itself.
    releaseControls(0);
    cellRects_.assign(static_cast<std::size_t>(splitCount()), QRect());
    hover_ = -1;
    turnLeftButton_->hide();
    turnRightButton_->hide();
    turnLeftButton_->setProperty(kTag, -1);
    turnRightButton_->setProperty(kTag, -1);
    hideInfoPopup();
}

void PreviewPanel::resizeEvent(QResizeEvent* event) {
    // Resize events of a scroll area are those of its viewport.
    QScrollArea::resizeEvent(event);
    layOutStamps();
}

// ---- Names ----

void PreviewPanel::updateNameStatus(int i) {
    if (i < 0 || i >= splitCount())
        return;
    if (QLabel* label = statusLabel(i))
        label->setText(NameStatusText(doc_.Splits[i].nameinfo));
    if (i < static_cast<int>(cellRects_.size()) && !cellRects_[i].isNull())
        stampsCanvas_->update(cellRects_[i].adjusted(-2, 0, 0, 4)); // the status icon
    if (popupIndex_ == i)
        refreshInfoPopup();
}

void PreviewPanel::colorFileNameEdits() {
    const int n = std::min(splitCount(), static_cast<int>(edits_.size()));
    for (int i = 0; i < n; ++i)
        if (edits_[i])
            SetBase(edits_[i], EditColor(i, doc_.selected));
    refreshInfoPopup();
}

void PreviewPanel::focusSelectedEdit() {
    if (!doc_.SelectionValid())
        return;
    if (QLineEdit* edit = nameEdit(doc_.selected))
        edit->setFocus(Qt::OtherFocusReason);
}

int PreviewPanel::editIndex(const QObject* edit) const {
    if (!edit)
        return -1;
    bool ok = false;
    const int i = edit->property(kTag).toInt(&ok);
    if (!ok || i < 0 || i >= static_cast<int>(edits_.size()) || edits_[i] != edit)
        return -1;
    return i;
}

bool PreviewPanel::commitFileNameEdit() {
    QWidget* focused = stampsCanvas_->window()->focusWidget();
    auto* edit = qobject_cast<QLineEdit*>(focused);
    if (!edit || editIndex(edit) < 0)
        return false;
    return commitEdit(edit);
}

bool PreviewPanel::commitEdit(QLineEdit* edit) {
    const int i = editIndex(edit);
    // A field whose split is gone is dropped, never committed into another split.
    if (i < 0 || i >= splitCount() || !host_ || committing_)
        return false;
    FlagScope scope(committing_);
    const QPointer<PreviewPanel> self(this);
    const QPointer<QLineEdit> field(edit);
    host_->previewNameCommitted(i, edit->text());
    if (!self)
        return true;
    if (field && editIndex(field) == i && i < splitCount()) {
        field->setText(doc_.Splits[i].filename);
        field->setModified(false);
    }
    updateNameStatus(i);
    colorFileNameEdits();
    stampsCanvas_->update();
    return true;
}

bool PreviewPanel::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        if (editIndex(watched) >= 0)
            colorFileNameEdits();
        break;
    case QEvent::FocusOut:
        if (editIndex(watched) >= 0)
            commitEdit(static_cast<QLineEdit*>(watched));
        break;
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && editIndex(watched) >= 0)
            commitEdit(static_cast<QLineEdit*>(watched));
        break;
    }
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}

// ---- Painting ----

void PreviewPanel::paintStamps(QPainter& p, const QRect& exposed) {
    const int n = splitCount();
    std::vector<int> widths(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        if (const detect::Bitmap24* image = preview(i))
            widths[i] = image->width();
    // The same flow as the layout, over the previews as they are now; a split without a
    // preview keeps its empty cell and the others are painted as usual.
    const std::vector<PreviewCell> cells = FlowCells(stampsCanvas_->width(), widths);
    for (int j = 0; j < n; ++j) {
        const PreviewCell& c = cells[j];
        const QRect frame = SelectionRect(c);
        if (!frame.adjusted(-2, -2, 2, 2).intersects(exposed))
            continue;
        if (j == doc_.selected) {
            p.setPen(QPen(kPreviewSelectedFrame, 3));
            p.setBrush(Qt::NoBrush);
            p.drawRect(frame);
            p.fillRect(frame, kPreviewSelectedFill);
        }
        if (const detect::Bitmap24* image = preview(j)) {
            const QRect thumb = ThumbnailRect(c, image->width(), image->height());
            p.drawImage(thumb, WrapBitmap(*image));
            if (doc_.Splits[j].check != core::CheckReason::None) {
                QPen dashed(kCheckColour, 3, Qt::DashLine, Qt::FlatCap, Qt::MiterJoin);
                p.setPen(dashed);
                p.setBrush(Qt::NoBrush);
                p.drawRect(thumb.adjusted(-3, -3, 2, 2));
            }
        }
        const QPixmap& icon = NameStatusIcon(doc_.Splits[j].nameinfo);
        if (!icon.isNull())
            p.drawPixmap(StatusIconRect(c).topLeft(), icon);
    }
}

// ---- Mouse ----

int PreviewPanel::stampAtPoint(QPoint p) const {
    const int hit = ui::StampAtPoint(cellRects_, p);
    return hit < splitCount() ? hit : -1;
}

void PreviewPanel::stampsMouseMove(QPoint p) {
    const int i = stampAtPoint(p);
    if (i == -1) {
        hideInfoPopup();
        return;
    }
    if (showStampInfo(i)) {
        infoPopupFrame_->raise();
        infoPopupFrame_->show();
    }
    hover_ = i;
    // The next tick puts the hover buttons on this stamp.
    if (!cursorTimer_.isActive())
        cursorTimer_.start();
}

void PreviewPanel::stampsMouseRelease(QPoint p) {
    const int i = stampAtPoint(p);
    if (i == -1 || !host_)
        return;
    const QPointer<PreviewPanel> self(this);
    host_->previewStampReleased(i);
    if (!self)
        return;
    focusSelectedEdit();
    colorFileNameEdits();
    stampsCanvas_->update();
}

void PreviewPanel::stampsDoubleClick(QPoint p) {
    const int i = stampAtPoint(p);
    if (i != -1 && host_)
        host_->previewDoubleClicked(i);
}

void PreviewPanel::stampsContextMenu(QPoint p, QPoint globalPos, bool fromMouse) {
    if (!host_)
        return;
    // The menu opens on the press, before any release could select: the stamp under the
    // pointer goes with the request, so that the window selects it before the menu shows.
    const int i = fromMouse ? stampAtPoint(p) : -1;
    const QPointer<PreviewPanel> self(this);
    host_->previewMenuRequested(i, globalPos);
    if (!self)
        return;
    colorFileNameEdits();
    stampsCanvas_->update();
}

void PreviewPanel::wheelEvent(QWheelEvent* event) {
    scrollByWheel(event);
}

void PreviewPanel::scrollByWheel(QWheelEvent* event) {
    event->accept();
    wheelRest_ += event->angleDelta().y();
    const int notches = wheelRest_ / kWheelNotch;
    wheelRest_ -= notches * kWheelNotch;
    // A turn towards the user (negative) scrolls down.
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() - notches * bar->singleStep());
}

// ---- Hover buttons ----

void PreviewPanel::showRotateButtons(int i) {
    hover_ = -1;
    if (i < 0 || i >= splitCount() || i >= static_cast<int>(cellRects_.size()) ||
        cellRects_[i].isNull()) {
        turnLeftButton_->hide();
        turnRightButton_->hide();
        return;
    }
    const QRect cell = cellRects_[i];
    turnLeftButton_->setGeometry(TurnLeftButtonRect(cell));
    turnRightButton_->setGeometry(TurnRightButtonRect(cell));
    for (QToolButton* b : {turnLeftButton_, turnRightButton_}) {
        b->setProperty(kTag, i);
        b->raise();
        b->show();
    }
}

void PreviewPanel::scrollToSplit(int i) {
    if (i < 0 || i >= splitCount() || i >= static_cast<int>(cellRects_.size()) ||
        cellRects_[i].isNull())
        return;
    verticalScrollBar()->setValue(cellRects_[i].top() - PreviewMetrics::kMargin);
    showRotateButtons(i);
}

void PreviewPanel::rotateStamp(bool left) {
    const int i = (left ? turnLeftButton_ : turnRightButton_)->property(kTag).toInt();
    commitFileNameEdit();
    hover_ = -1;
    cursorTimer_.stop();
    if (i < 0 || i >= splitCount() || !host_)
        return;
    const core::Rotations turn =
        left ? TurnLeft(doc_.Splits[i].rotate) : TurnRight(doc_.Splits[i].rotate);
    const QPointer<PreviewPanel> self(this);
    host_->previewTurnStamp(i, turn);
    if (!self)
        return;
    // The refresh put the buttons on the selected stamp; the next tick brings them back here.
    if (i < splitCount()) {
        hover_ = i;
        cursorTimer_.start();
    }
}

void PreviewPanel::onCursorTimer() {
    if (hover_ != -1)
        showRotateButtons(hover_);
    if (infoPopupFrame_ && infoPopupFrame_->isVisible()) {
        const QPoint pointer = QCursor::pos();
        const bool overPopup =
            infoPopupFrame_->rect().contains(infoPopupFrame_->mapFromGlobal(pointer));
        const bool leftOfPanel = pointer.x() < mapToGlobal(QPoint(0, 0)).x();
        // A description being typed keeps the popup until the field is left.
        if ((overPopup || leftOfPanel) && !descriptionEdit_->hasFocus())
            hideInfoPopup();
    }
    if (hover_ == -1 && !(infoPopupFrame_ && infoPopupFrame_->isVisible()))
        cursorTimer_.stop();
}

// ---- Information popup ----

void PreviewPanel::commitDescription() {
    const int i = infoPopupFrame_ ? infoPopupFrame_->property(kTag).toInt() : -1;
    if (!host_ || i < 0 || i >= splitCount() ||
        descriptionEdit_->text() == doc_.Splits[i].description)
        return;
    host_->previewDescriptionCommitted(i, descriptionEdit_->text());
    refreshInfoPopup();
}

bool PreviewPanel::editDescription(int i) {
    if (!showStampInfo(i))
        return false;
    infoPopupFrame_->raise();
    infoPopupFrame_->show();
    descriptionEdit_->setFocus(Qt::ShortcutFocusReason);
    descriptionEdit_->selectAll();
    return true;
}

bool PreviewPanel::showStampInfo(int i) {
    // The popup moving on to another stamp first stores what was typed for the last one.
    if (descriptionEdit_ && descriptionEdit_->hasFocus() && i != popupIndex_)
        commitDescription();
    hover_ = i;
    if (!infoPopupFrame_ || !host_ || !host_->previewInfoAllowed())
        return false;
    // Never read a stamp that is not there.
    if (i < 0 || i >= splitCount() || i >= static_cast<int>(cellRects_.size()) ||
        cellRects_[i].isNull())
        return false;
    QWidget* holder = infoPopupFrame_->parentWidget();
    const core::StampBitmap* stamp =
        i < static_cast<int>(doc_.StampBitmaps.size()) ? doc_.StampBitmaps[i].get() : nullptr;
    const StampInfoTexts texts = StampInfo(doc_.Splits[i], stamp);
    fileNameLabel_->setText(texts.fileName);
    nameStatusLabel_->setText(texts.nameInfo);
    dimensionsLabel_->setText(texts.dimensions);
    rotationLabel_->setText(texts.rotation);
    flipLabel_->setText(texts.flip);
    sizeLabel_->setText(output::StampSizeText(doc_.Splits[i], doc_.PageDPI));
    // A description being typed stays as it is until the field is left.
    if (!descriptionEdit_->hasFocus() || popupIndex_ != i)
        descriptionEdit_->setText(doc_.Splits[i].description);
    methodLabel_->setText(texts.method);
    methodLabel_->setVisible(settings_.DebugMode);
    const QString check = output::CheckNote(doc_.Splits[i].check);
    checkLabel_->setText(check);
    checkLabel_->setVisible(!check.isEmpty());
    popupNote_->setVisible(check.isEmpty());
    if (holder) {
        const QPoint cellTopLeft =
            holder->mapFromGlobal(stampsCanvas_->mapToGlobal(cellRects_[i].topLeft()));
        infoPopupFrame_->move(
            PopupPosition(cellTopLeft, infoPopupFrame_->size(), holder->height()));
    }
    infoPopupFrame_->setProperty(kTag, i);
    popupIndex_ = i;
    if (!cursorTimer_.isActive())
        cursorTimer_.start();
    return true;
}

void PreviewPanel::refreshInfoPopup() {
    // An open popup follows a turn, a save or a rename at once, not at the next mouse move.
    if (!infoPopupFrame_ || !infoPopupFrame_->isVisible())
        return;
    const int hover = hover_;
    if (!showStampInfo(popupIndex_))
        hideInfoPopup();
    hover_ = hover;
}

void PreviewPanel::hideInfoPopup() {
    if (infoPopupFrame_)
        infoPopupFrame_->hide();
}

} // namespace tilvane::ui

// The meta-object code in this file's own object, so that a program using only the panel
// links only the panel.
#include "moc_PreviewPanel.cpp"
