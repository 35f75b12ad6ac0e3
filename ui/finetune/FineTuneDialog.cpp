/*
 * Runs the modal fine-tune dialog for one split of the page document, reached through
 * showFineTune. Each control edits that split in place, and every handler follows the same order:
 * FineTuneHost::fineTuneEditStarted, then the change to the split, then applyFineTune, which hands
 * the split index and an undo caption to the host and repaints the four corner views. The corner
 * views are kept as QImages and redrawn from the page bitmap and the split's corners after every
 * change. Escape is caught on every child and closes the dialog on release, keeping the changes.
 */
#include "FineTuneDialog.h"

#include "core/PageDocument.h"
#include "ui/BitmapImage.h"
#include "ui/finetune/FineTuneGeometry.h"
#include "ui/finetune/FineTuneHost.h"

#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace tilvane::ui {

namespace {

// The widest angle the field takes: the same limit as rotating with the mouse, so that
// opening the dialog never has to cut a split's angle.
constexpr double kAngleLimit = 30;

const QString kDialogStyle = QStringLiteral(
    "QDialog#fineTuneDialog { background: #2B579A; }"
    "QLabel { color: #F0E7E0; font-family: Verdana; }"
    "QPushButton, QToolButton { background: #2B579A; color: #F0E7E0;"
    " border: 1px solid #F0E7E0; font-family: Verdana; }"
    "QPushButton:hover, QToolButton:hover { background: #3E6DB5; }"
    "QPushButton:pressed, QToolButton:pressed { background: #DD542A; }"
    "QPushButton:disabled, QToolButton:disabled { color: #8D9FBD; }"
    // The close panel: bold, no frame; blue, lighter under the pointer, orange while pressed.
    "QPushButton#closeButton { border: none; font-weight: bold; font-size: 15px; }"
    "QPushButton#closeButton:hover { background: #3E6DB5; }"
    "QPushButton#closeButton:pressed { background: #DD542A; }"
    "QPushButton#closeButton:disabled { background: #2B579A; color: #8D9FBD; }");

QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent, QRect geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

QToolButton* MakeArrow(const QString& name, Qt::ArrowType arrow, QWidget* parent, QPoint at) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setGeometry(at.x(), at.y(), 32, 32);
    return button;
}

QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent,
                        QRect geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Enter in the number fields must not press a button of the dialog.
    button->setAutoDefault(false);
    button->setGeometry(geometry);
    return button;
}

} // namespace

// The flags give a title bar with only a close button, and the size is fixed below.
FineTuneDialog::FineTuneDialog(core::PageDocument& doc, FineTuneHost& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      doc_(doc), host_(host) {
    setObjectName(QStringLiteral("fineTuneDialog"));
    setWindowTitle(QStringLiteral("Finetune clipping and rotation"));
    setModal(true);
    setFixedSize(600, 403);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(kDialogStyle);

    // Corner views in the arrangement of their corners: top-left, top-right, bottom-left,
    // bottom-right (tags 1, 3, 7, 9 as on a numeric keypad).
    const std::array<QString, 4> names{
        QStringLiteral("topLeftView"), QStringLiteral("topRightView"),
        QStringLiteral("bottomLeftView"), QStringLiteral("bottomRightView")};
    const std::array<int, 4> tags{1, 3, 7, 9};
    // Views lie on a 2 x 2 grid by i % 2 (column) and i / 2 (row). For example, i = 3 lands at
    // (208, 204), and 208 + 192 ends at 400, left of the controls' column at 416.
    for (std::size_t i = 0; i < 4; ++i) {
        const int x = 8 + static_cast<int>(i % 2) * 200;
        const int y = 8 + static_cast<int>(i / 2) * 196;
        cornerLabels_[i] =
            MakeLabel(names[i], QString(), this, QRect(x, y, kCornerViewWidth, kCornerViewHeight));
        // The keypad tag is kept as the dynamic property "tag" on each view's label.
        cornerLabels_[i]->setProperty("tag", tags[i]);
        // The images outlive each draw; showCornerViews clears and repaints them in place.
        cornerImages_[i] = QImage(kCornerViewWidth, kCornerViewHeight, QImage::Format_RGB32);
        cornerImages_[i].fill(Qt::white);
    }

    const int col = 416;
    MakeLabel(QStringLiteral("rotationLabel"), QStringLiteral("Rotation:"), this,
              QRect(col, 14, 170, 20));
    angleSpin_ = new QDoubleSpinBox(this);
    angleSpin_->setObjectName(QStringLiteral("angleSpin"));
    angleSpin_->setDecimals(2);
    // Values outside ±30 degrees are refused by the field, not passed to the split.
    angleSpin_->setRange(-kAngleLimit, kAngleLimit);
    angleSpin_->setSingleStep(0.1);
    // A typed angle is taken on Enter or when the field is left, not at every keystroke.
    angleSpin_->setKeyboardTracking(false);
    angleSpin_->setGeometry(col, 36, 110, 26);
    MakeLabel(QStringLiteral("degreeLabel"), QStringLiteral("°"), this,
              QRect(col + 116, 36, 20, 26));

    auto* heading = MakeLabel(QStringLiteral("clippingLabel"), QStringLiteral("Clipping area"),
                              this, QRect(col, 82, 170, 22));
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 13px;"));
    MakeLabel(QStringLiteral("incrementLabel"), QStringLiteral("Increment:"), this,
              QRect(col, 110, 80, 26));
    clipSpin_ = new QSpinBox(this);
    clipSpin_->setObjectName(QStringLiteral("clipSpin"));
    // The increment, in page pixels, is read at each click by Extend, Shrink and the four arrows.
    clipSpin_->setRange(1, 10);
    clipSpin_->setValue(2);
    clipSpin_->setGeometry(col + 84, 110, 60, 26);

    shrinkButton_ = MakeButton(QStringLiteral("shrinkButton"), QStringLiteral("Shrink"), this,
                               {col, 148, 84, 28});
    extendButton_ = MakeButton(QStringLiteral("extendButton"), QStringLiteral("Extend"), this,
                               {col + 92, 148, 84, 28});
    upButton_ = MakeArrow(QStringLiteral("upButton"), Qt::UpArrow, this, {col + 72, 192});
    leftButton_ = MakeArrow(QStringLiteral("leftButton"), Qt::LeftArrow, this, {col + 36, 228});
    rightButton_ = MakeArrow(QStringLiteral("rightButton"), Qt::RightArrow, this, {col + 108, 228});
    downButton_ = MakeArrow(QStringLiteral("downButton"), Qt::DownArrow, this, {col + 72, 264});

    closeButton_ = MakeButton(QStringLiteral("closeButton"), QStringLiteral("Close"), this,
                              {col, 345, 176, 50});
    // The close panel never takes focus, neither by Tab nor by click, so the keyboard stays in the
    // number fields.
    closeButton_->setFocusPolicy(Qt::NoFocus);

    // The dialog sees every key first, wherever the focus is.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    // With keyboard tracking off, this fires on Enter, on leaving the field, or on a step of the
    // arrows or wheel.
    connect(angleSpin_, &QDoubleSpinBox::valueChanged, this, &FineTuneDialog::onRotationChanged);
    connect(extendButton_, &QPushButton::clicked, this, &FineTuneDialog::onExtendClicked);
    connect(shrinkButton_, &QPushButton::clicked, this, &FineTuneDialog::onShrinkClicked);
    connect(upButton_, &QToolButton::clicked, this, [this] { nudgeSplit(0, -1); });
    connect(downButton_, &QToolButton::clicked, this, [this] { nudgeSplit(0, 1); });
    connect(leftButton_, &QToolButton::clicked, this, [this] { nudgeSplit(-1, 0); });
    connect(rightButton_, &QToolButton::clicked, this, [this] { nudgeSplit(1, 0); });
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
}

bool FineTuneDialog::splitValid() const {
    // tunedSplit_ starts at -1, so until showFineTune names an existing split, every handler
    // returns without touching anything.
    return tunedSplit_ >= 0 && tunedSplit_ < static_cast<int>(doc_.Splits.size());
}

void FineTuneDialog::showFineTune(int nr, int left, int top) {
    tunedSplit_ = nr;
    // The position must be set before exec, which blocks until the dialog is accepted.
    move(left, top);
    if (splitValid()) {
        // Loading the field is not a change of the split: the signal stays blocked, so an
        // angle with more decimals than the field shows is kept as it is.
        const QSignalBlocker quiet(angleSpin_);
        angleSpin_->setValue(static_cast<double>(doc_.Splits[nr].rotangle));
    }
    exec();
}

void FineTuneDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The corner views are drawn again at every showing, for the split just chosen.
    angleSpin_->setFocus();
    showCornerViews();
}

void FineTuneDialog::showCornerViews() {
    const detect::Bitmap24& page = doc_.PageBitmap;
    const QImage pageImage = WrapBitmap(page);
    for (std::size_t i = 0; i < 4; ++i) {
        QImage& view = cornerImages_[i];
        view.fill(Qt::white);
        QPainter painter(&view);
        if (splitValid() && !pageImage.isNull()) {
            // Corner i of the split feeds view i, so the rotpts order must match the top-left,
            // top-right, bottom-left, bottom-right order of the views.
            const CornerViewCopy copy =
                CornerViewSource(doc_.Splits[tunedSplit_].rotpts[i], kCornerViewWidth,
                                 kCornerViewHeight, page.width(), page.height());
            if (!copy.empty())
                painter.drawImage(QPoint(copy.dstX, copy.dstY), pageImage,
                                  QRect(copy.srcX, copy.srcY, copy.width, copy.height));
        }
        // The corner's mark: a white ring inside a black one, visible on any page.
        painter.setBrush(Qt::NoBrush);
        const QPointF centre(kCornerViewCentre, kCornerViewCentre);
        painter.setPen(QPen(Qt::black, 3));
        // The thick black ring is drawn first and the thin white one over its middle.
        painter.drawEllipse(centre, 10, 10);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawEllipse(centre, 10, 10);
        painter.end();
        cornerLabels_[i]->setPixmap(QPixmap::fromImage(view));
    }
}

void FineTuneDialog::onRotationChanged(double value) {
    if (!splitValid())
        return;
    // The host is told before the split changes, so it can capture the state an undo returns to.
    host_.fineTuneEditStarted();
    core::StampFrame& f = doc_.Splits[tunedSplit_];
    doc_.LayoutChanged = true;
    f.rotangle = value;
    // The corners are recomputed from the new angle, since the views and the host work from
    // rotpts.
    detect::UpdateCorners(f);
    applyFineTune(QStringLiteral("Rotate stamp"));
}

void FineTuneDialog::onExtendClicked() {
    if (!splitValid())
        return;
    host_.fineTuneEditStarted();
    // Growing cannot fail, so ResizeSplit's result is not checked here.
    ResizeSplit(doc_.Splits[tunedSplit_], clipSpin_->value());
    doc_.LayoutChanged = true;
    applyFineTune(QStringLiteral("Extend stamp"));
}

void FineTuneDialog::onShrinkClicked() {
    if (!splitValid())
        return;
    host_.fineTuneEditStarted();
    // A split is never shrunk to nothing: the step that would end at zero is not taken.
    if (!ResizeSplit(doc_.Splits[tunedSplit_], -clipSpin_->value()))
        return;
    applyFineTune(QStringLiteral("Shrink stamp"));
}

void FineTuneDialog::nudgeSplit(int dx, int dy) {
    if (!splitValid())
        return;
    host_.fineTuneEditStarted();
    // The arrows pass ±1 and the increment scales it. For example, with increment 2, Up moves
    // every corner and the centre by -2 in y.
    ui::NudgeSplit(doc_.Splits[tunedSplit_], dx, dy, clipSpin_->value());
    doc_.LayoutChanged = true;
    applyFineTune(QStringLiteral("Move stamp"));
}

void FineTuneDialog::applyFineTune(const QString& undoText) {
    // The host re-extracts and records the split first, and the views are then repainted from its
    // updated corners.
    host_.applyFineTune(tunedSplit_, undoText);
    showCornerViews();
}

bool FineTuneDialog::eventFilter(QObject* watched, QEvent* event) {
    // Both the press and the release of Escape are swallowed for every child. Otherwise a focused
    // field or QDialog's own handling would act on the press.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            keyEscape(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FineTuneDialog::keyPressEvent(QKeyEvent* event) {
    // This path covers Escape when the dialog itself, not a child, receives the key.
    if (event->key() == Qt::Key_Escape)
        keyEscape(event);
    else
        QDialog::keyPressEvent(event);
}

void FineTuneDialog::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        keyEscape(event);
    else
        QDialog::keyReleaseEvent(event);
}

void FineTuneDialog::keyEscape(QKeyEvent* event) {
    // Escape closes on its release; the press alone does nothing.
    event->accept();
    // Held Escape produces auto-repeated events, and only the real release closes. Closing goes
    // through accept, so the edits stay.
    if (event->type() == QEvent::KeyRelease && !event->isAutoRepeat())
        accept();
}

} // namespace tilvane::ui
