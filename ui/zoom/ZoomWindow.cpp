/*
 * Builds the zoom dialog: a blue top bar with four exclusive mode buttons, a percent spin box and
 * a close button, then a white scroll area holding a label with the stamp pixmap, then a bottom
 * bar with a second close button. Every path that can change the shown size ends in applyZoomMode:
 * assigning a stamp, clicking a mode, changing the percent, showing or resizing. applyZoomMode
 * asks ZoomedSize for the label's size from the checked mode, the stored stamp size and the
 * viewport size. stampSize_ is the state assignStamp leaves for applyZoomMode, so a picture
 * appears only if assignStamp ran before showZoomed.
 */
#include "ZoomWindow.h"

#include "ui/BitmapImage.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tilvane::ui {

namespace {

// Toggle buttons and close buttons on the blue bars: light text, lighter under the pointer,
// orange while pressed or down.
const QString kBarButtonStyle =
    QStringLiteral("QPushButton { background: #2B579A; color: #F0E7E0; border: 1px solid #F0E7E0;"
                   " font-family: Verdana; padding: 4px 12px; }"
                   "QPushButton:hover { background: #3E6DB5; }"
                   "QPushButton:pressed, QPushButton:checked { background: #DD542A; }");

QPushButton* MakeBarButton(const QString& name, const QString& caption, bool toggle,
                           QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setCheckable(toggle);
    // Without this a bar button would become the dialog's default button on taking focus, and
    // Enter would press it.
    button->setAutoDefault(false);
    button->setStyleSheet(kBarButtonStyle);
    return button;
}

QWidget* MakeBar(const QString& name, QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(name);
    // A plain QWidget paints a style-sheet background only with this attribute; the selector names
    // the bar alone, so the rule does not cascade to its buttons.
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("QWidget#%1 { background: #2B579A; }").arg(name));
    return bar;
}

} // namespace

ZoomWindow::ZoomWindow(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      group_(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("zoomWindow"));
    setWindowTitle(QStringLiteral("Zoom into output image"));
    setModal(true);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QDialog#zoomWindow { background: #2B579A; }"));

    QWidget* top = MakeBar(QStringLiteral("topBar"), this);
    actualSizeButton_ =
        MakeBarButton(QStringLiteral("actualSizeButton"), QStringLiteral("100%"), true, top);
    fitWidthButton_ =
        MakeBarButton(QStringLiteral("fitWidthButton"), QStringLiteral("Fit to width"), true, top);
    fitHeightButton_ = MakeBarButton(QStringLiteral("fitHeightButton"),
                                     QStringLiteral("Fit to height"), true, top);
    percentButton_ =
        MakeBarButton(QStringLiteral("percentButton"), QStringLiteral("Enter %"), true, top);
    percentSpin_ = new QSpinBox(top);
    percentSpin_->setObjectName(QStringLiteral("percentSpin"));
    percentSpin_->setRange(10, 200);
    percentSpin_->setSingleStep(5);
    percentSpin_->setValue(50);
    topCloseButton_ =
        MakeBarButton(QStringLiteral("topCloseButton"), QStringLiteral("Close"), false, top);
    // Exactly one of the four is down at any time.
    group_->setExclusive(true);
    // Ids 0 to 3 equal the ZoomMode values, which lets mode() cast checkedId straight to the enum.
    int id = 0;
    for (QPushButton* b : {actualSizeButton_, fitWidthButton_, fitHeightButton_, percentButton_})
        group_->addButton(b, id++);
    fitHeightButton_->setChecked(true);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(8, 6, 8, 6);
    for (QPushButton* b : {actualSizeButton_, fitWidthButton_, fitHeightButton_, percentButton_})
        topRow->addWidget(b);
    topRow->addWidget(percentSpin_);
    topRow->addStretch(1);
    topRow->addWidget(topCloseButton_);

    scrollArea_ = new QScrollArea(this);
    scrollArea_->setObjectName(QStringLiteral("scrollArea"));
    // The label keeps the size applyZoomMode gives it rather than the viewport's, so scroll bars
    // appear when it is larger.
    scrollArea_->setWidgetResizable(false);
    scrollArea_->setStyleSheet(QStringLiteral("QScrollArea#scrollArea { background: white; }"));
    scrollArea_->viewport()->setStyleSheet(QStringLiteral("background: white;"));
    imageLabel_ = new QLabel;
    imageLabel_->setObjectName(QStringLiteral("imageLabel"));
    scrollArea_->setWidget(imageLabel_);

    QWidget* bottom = MakeBar(QStringLiteral("bottomBar"), this);
    bottomCloseButton_ =
        MakeBarButton(QStringLiteral("bottomCloseButton"), QStringLiteral("Close"), false, bottom);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(8, 6, 8, 6);
    bottomRow->addStretch(1);
    bottomRow->addWidget(bottomCloseButton_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(top);
    column->addWidget(scrollArea_, 1);
    column->addWidget(bottom);
    resize(800, 600);

    // idClicked fires only on user clicks, not on setChecked, which is why showZoomed calls
    // applyZoomMode itself.
    connect(group_, &QButtonGroup::idClicked, this, [this] { applyZoomMode(); });
    connect(percentSpin_, &QSpinBox::valueChanged, this, &ZoomWindow::onPercentChanged);
    connect(bottomCloseButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(topCloseButton_, &QPushButton::clicked, this, &QDialog::accept);
}

void ZoomWindow::assignStamp(const detect::Bitmap24& stamp) {
    // A copy: the stamp bitmap belongs to the page document and may be replaced later.
    const QImage image = WrapBitmap(stamp);
    // A null image leaves an empty pixmap and an invalid QSize of -1 x -1, which ZoomedSize turns
    // into 0 x 0.
    imageLabel_->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    stampSize_ = image.isNull() ? QSize() : image.size();
    applyZoomMode();
}

void ZoomWindow::showZoomed(int nr) {
    zoomedSplit_ = nr;
    fitHeightButton_->setChecked(true);
    // The size computed before exec uses the current viewport; showEvent and resizeEvent recompute
    // once the maximized size is known.
    setWindowState(windowState() | Qt::WindowMaximized);
    applyZoomMode();
    exec();
}

ZoomMode ZoomWindow::mode() const {
    const int id = group_->checkedId();
    // checkedId is -1 when no button is down; fitting to the height, the mode showZoomed selects,
    // is used then.
    return id < 0 ? ZoomMode::zmFitHeight : static_cast<ZoomMode>(id);
}

void ZoomWindow::applyZoomMode() {
    const QSize client = scrollArea_->viewport()->size();
    const ZoomSize size = ZoomedSize(mode(), stampSize_.width(), stampSize_.height(),
                                     client.width(), client.height(), percentSpin_->value());
    imageLabel_->setScaledContents(size.stretched);
    // E.g. a 400 x 1000 stamp, an 820-high viewport and fit to height: h = 800, w = Trunc(400 *
    // (800 / 1000)) = 320, so the label is 320 x 800 with the pixmap stretched.
    imageLabel_->resize(size.width, size.height);
}

void ZoomWindow::onPercentChanged(int value) {
    // The percent button shows the value, e.g. 75 gives "75%"; the size is recomputed even when
    // another mode is down.
    percentButton_->setText(QString::number(value) + QLatin1Char('%'));
    applyZoomMode();
}

void ZoomWindow::showEvent(QShowEvent* event) {
    // The base class runs first so that the viewport has its shown size when the picture is
    // measured against it.
    QDialog::showEvent(event);
    applyZoomMode();
}

void ZoomWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    applyZoomMode();
}

} // namespace tilvane::ui
