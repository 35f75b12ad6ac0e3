// Construction of the main window's widgets.
#include "TfrmTilvane.h"

#include "ui/PageView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

namespace tilvane::ui {

namespace {

// Creates a label and sets its object name, so style sheets and name lookups can address it under
// the name used in the window's design.
QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QPushButton* makeToolButton(const QString& name, const QString& caption, const QString& hint,
                            QStyle::StandardPixmap icon, QWidget* parent) {
    // The icon comes from the parent's style, so it follows the platform's look rather than an
    // image file.
    auto* button = new QPushButton(parent->style()->standardIcon(icon), caption, parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    // The fixed 96 by 64 size keeps every toolbar button the same size whatever its caption
    // length. The 28-pixel icon leaves room for the caption under it.
    button->setFixedSize(96, 64);
    button->setFlat(true);
    button->setIconSize(QSize(28, 28));
    return button;
}

QWidget* makeBar(const QString& name, int height, const QString& colour, QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(name);
    bar->setFixedHeight(height);
    // A plain QWidget paints a style-sheet background only with this attribute set. Without it the
    // bar would stay transparent.
    bar->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the colour to the bar itself, so the labels and line edits inside it
    // do not inherit the background. For example, "pnMenu" with "#F8F8FF" yields "QWidget#pnMenu {
    // background: #F8F8FF; }".
    bar->setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; }").arg(name, colour));
    return bar;
}

} // namespace

// Stacks a column inside the central widget: the toolbar first, then the splitter holding both
// panels, then the hidden diagnostic log. Each build helper both returns its widget and stores the
// member pointers the rest of the window uses.
void TfrmTilvane::buildLayout() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnBase"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolbar());

    splitter_ = new QSplitter(Qt::Horizontal, central);
    splitter_->setObjectName(QStringLiteral("splitter"));
    splitter_->setHandleWidth(8);
    splitter_->setStyleSheet(QStringLiteral("QSplitter::handle { background: #CCCCCC; }"));
    // The page panel is the splitter's first child and the stamps panel its second. Code that sets
    // splitter sizes must follow this order.
    splitter_->addWidget(buildPagePanel());
    splitter_->addWidget(buildStampsPanel());
    // Neither panel can be dragged down to zero width. The splitter stops at the panels' minimum
    // widths of 300 and 220 pixels.
    splitter_->setChildrenCollapsible(false);
    // Stretch 1 gives the splitter all height that the fixed-height toolbar and log do not take.
    layout->addWidget(splitter_, 1);

    // The activity log and the diagnostic log exist but are not shown to the user.
    mLog_ = new QPlainTextEdit(central);
    mLog_->setObjectName(QStringLiteral("mLog"));
    mLog_->setReadOnly(true);
    mLog_->hide();
    // Diagnostics (timings of the engine), shown under the panels in debug mode only.
    mDebugLog_ = new QPlainTextEdit(central);
    mDebugLog_->setObjectName(QStringLiteral("mDebugLog"));
    mDebugLog_->setReadOnly(true);
    // Once 2000 lines are exceeded, the oldest lines are dropped, which keeps the log's memory
    // bounded during long sessions.
    mDebugLog_->setMaximumBlockCount(2000);
    mDebugLog_->setFixedHeight(90);
    mDebugLog_->hide();
    // This log sits in the layout, unlike the activity log. While hidden the layout gives it no
    // height; showing it takes 90 pixels from the splitter.
    layout->addWidget(mDebugLog_);

    setCentralWidget(central);
    // The 750-pixel minimum width still fits both panel minimums plus the 8-pixel handle (300 +
    // 220 + 8 = 528).
    setMinimumSize(750, 550);
    resize(1107, 802);
    QFont base(QStringLiteral("Verdana"));
    base.setPixelSize(11);
    // Children inherit this font unless a style sheet sets its own font-size, as the titles and
    // hint labels do.
    setFont(base);
}

QWidget* TfrmTilvane::buildToolbar() {
    pnMenu_ = makeBar(QStringLiteral("pnMenu"), 83, QStringLiteral("#F8F8FF"), this);
    auto* row = new QHBoxLayout(pnMenu_);
    // The right margin of 4 keeps the Tutorials button off the window's right edge.
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(4);

    auto* logo = new QLabel(QStringLiteral("Tilvane"), pnMenu_);
    logo->setObjectName(QStringLiteral("lbLogo"));
    logo->setFixedWidth(120);
    logo->setAlignment(Qt::AlignCenter);
    logo->setStyleSheet(QStringLiteral(
        "QLabel { color: #DD542A; font-weight: bold; font-size: 20px;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #F8F8FF, stop:1 #CCCCCC); }"));
    row->addWidget(logo);

    btnOpen_ = makeToolButton(QStringLiteral("btnOpen"), QStringLiteral("Open File"),
                              QStringLiteral("Open a file (hotkey = F3)"),
                              QStyle::SP_DialogOpenButton, pnMenu_);
    connect(btnOpen_, &QPushButton::clicked, this, &TfrmTilvane::btnOpenClick);
    row->addWidget(btnOpen_);
    // The stretch pushes everything added after it, the Tutorials button, to the right end of the
    // toolbar.
    row->addStretch(1);

    btnTutorials_ =
        makeToolButton(QStringLiteral("btnTutorials"), QStringLiteral("Tutorials"),
                       QStringLiteral("Offline and Online tutorials to help you out. (F1)"),
                       QStyle::SP_DialogHelpButton, pnMenu_);
    // The menu is parented to the button, so it is deleted with the button. It is not attached
    // with setMenu; the click handler below pops it up at the mouse position instead.
    pmTutorials_ = new QMenu(btnTutorials_);
    pmTutorials_->setObjectName(QStringLiteral("pmTutorials"));
    QAction* sample1 = pmTutorials_->addAction(QStringLiteral("Load sample image 1"));
    sample1->setObjectName(QStringLiteral("mnuSample1"));
    // The window is the connection's context, so the lambda's captured this is never used after
    // the window is destroyed.
    connect(sample1, &QAction::triggered, this, [this] { LoadSample(1); });
    QAction* sample2 = pmTutorials_->addAction(QStringLiteral("Load sample image 2"));
    sample2->setObjectName(QStringLiteral("mnuSample2"));
    connect(sample2, &QAction::triggered, this, [this] { LoadSample(2); });
    connect(btnTutorials_, &QPushButton::clicked, this,
            [this] { pmTutorials_->popup(QCursor::pos()); });
    row->addWidget(btnTutorials_);
    return pnMenu_;
}

QWidget* TfrmTilvane::buildPagePanel() {
    pnLeft_ = new QWidget(this);
    pnLeft_->setObjectName(QStringLiteral("pnLeft"));
    pnLeft_->setMinimumSize(300, 300);
    auto* column = new QVBoxLayout(pnLeft_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    pnSrc_ = new QWidget(pnLeft_);
    pnSrc_->setObjectName(QStringLiteral("pnSrc"));
    auto* srcLayout = new QVBoxLayout(pnSrc_);
    srcLayout->setContentsMargins(0, 0, 0, 0);
    // The view is handed the workspace's document, so it shows the same page data the rest of the
    // window reads.
    imUser_ = new PageView(ws_.doc, pnSrc_);
    srcLayout->addWidget(imUser_);
    // This start hint and the info text below are children of the page view but are in no layout.
    // They draw over the view at whatever geometry they are given.
    lbStart_ = makeLabel(QStringLiteral("lbStart"),
                         QStringLiteral("How to start?\r\n\r\n\r\nClick Scan button to initiate "
                                        "scanning\r\n\r\nClick Open File button to load a "
                                        "pre-scanned image\r\n\r\nClick Tutorials / Load sample "
                                        "image 1/2 for demo"),
                         imUser_);
    lbStart_->setAlignment(Qt::AlignCenter);
    lbStart_->setStyleSheet(QStringLiteral("color: #2B579A; font-size: 15px;"));
    lbInfo1_ = makeLabel(QStringLiteral("lbInfo1"),
                         QStringLiteral("This panel is the area of the scanned image. Scan or open "
                                        "an image, then adjust the detected frames with your mouse "
                                        "here if necessary."),
                         imUser_);
    lbInfo1_->setWordWrap(true);
    // The fixed width of 280 makes the text wrap inside the page panel's 300-pixel minimum width.
    lbInfo1_->setFixedWidth(280);
    lbInfo1_->setStyleSheet(QStringLiteral("color: #8D9FBD;"));
    // Only the page area stretches. The warning bar and the info bar keep their fixed heights at
    // the bottom.
    column->addWidget(pnSrc_, 1);

    pnWarning_ = makeBar(QStringLiteral("pnWarning"), 40, QStringLiteral("#2BADE0"), pnLeft_);
    auto* warnRow = new QHBoxLayout(pnWarning_);
    warnRow->addWidget(
        new QLabel(QStringLiteral("Automatic stamp detection is disabled!"), pnWarning_));
    column->addWidget(pnWarning_);

    auto* panel1 = makeBar(QStringLiteral("Panel1"), 61, QStringLiteral("#CCCCCC"), pnLeft_);
    auto* infoRow = new QHBoxLayout(panel1);
    infoRow->setContentsMargins(8, 2, 8, 2);
    // Title above the page size, so that both fit the narrowest page panel.
    auto* titleColumn = new QVBoxLayout;
    titleColumn->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("Scanned Image"), panel1);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 25px;"));
    titleColumn->addWidget(title);
    // Starts with empty text; nothing in this file fills it.
    lbDims_ = makeLabel(QStringLiteral("lbDims"), QString(), panel1);
    titleColumn->addWidget(lbDims_);
    infoRow->addLayout(titleColumn);
    infoRow->addStretch(1);
    auto* nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(2);
    lbBaseName_ = makeLabel(QStringLiteral("lbBaseName"), QStringLiteral("Base filename:"), panel1);
    nameColumn->addWidget(lbBaseName_);
    edFileName_ = new QLineEdit(panel1);
    edFileName_->setObjectName(QStringLiteral("edFileName"));
    edFileName_->setFixedWidth(140);
    nameColumn->addWidget(edFileName_);
    infoRow->addLayout(nameColumn);
    column->addWidget(panel1);
    return pnLeft_;
}

// Builds the right panel: a preview area holding the info text and the no-stamps advice, with a
// fixed-height bar below for the stamps title and the target folder.
QWidget* TfrmTilvane::buildStampsPanel() {
    pnOut_ = new QWidget(this);
    pnOut_->setObjectName(QStringLiteral("pnOut"));
    pnOut_->setMinimumSize(220, 220);
    auto* column = new QVBoxLayout(pnOut_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* preview = new QWidget(pnOut_);
    preview->setObjectName(QStringLiteral("sbPreview"));
    auto* previewLayout = new QVBoxLayout(preview);
    lbInfo2_ = makeLabel(QStringLiteral("lbInfo2"),
                         QStringLiteral("This panel is the area that shows the recognized "
                                        "individual stamps. You can change their orientation and "
                                        "filename here before saving to disc.\r\nOpen or scan a "
                                        "picture to start."),
                         preview);
    lbInfo2_->setWordWrap(true);
    lbInfo2_->setAlignment(Qt::AlignCenter);
    lbInfo2_->setStyleSheet(QStringLiteral("color: #8D9FBD;"));
    previewLayout->addWidget(lbInfo2_, 1);

    pnZero_ = new QWidget(preview);
    pnZero_->setObjectName(QStringLiteral("pnZero"));
    auto* zeroLayout = new QVBoxLayout(pnZero_);
    auto* zeroTitle = new QLabel(QStringLiteral("No stamps detected!"), pnZero_);
    zeroTitle->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 20px; color: #DD542A;"));
    zeroLayout->addWidget(zeroTitle);
    zeroLayout->addWidget(new QLabel(QStringLiteral("How to fix this:"), pnZero_));
    auto* advice = new QLabel(
        QStringLiteral("- Make sure that your stamps aren't too close to each other, leave a bit "
                       "of gap around them.\r\n\r\n- Scan album pages with a flatbed scanner. "
                       "Handheld scanners or digital cameras do not produce high quality "
                       "output.\r\n\r\n- Add stamps manually with the Add Stamp button, by drawing "
                       "the diagonal of the desired frame."),
        pnZero_);
    advice->setWordWrap(true);
    zeroLayout->addWidget(advice);
    zeroLayout->addStretch(1);
    // The info label and the no-stamps panel both have stretch 1 in one column, so while both are
    // visible they split the preview height evenly.
    previewLayout->addWidget(pnZero_, 1);
    column->addWidget(preview, 1);

    auto* panel2 = makeBar(QStringLiteral("Panel2"), 60, QStringLiteral("#CCCCCC"), pnOut_);
    auto* row = new QHBoxLayout(panel2);
    auto* title = new QLabel(QStringLiteral("Stamps"), panel2);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 25px;"));
    row->addWidget(title);
    row->addStretch(1);
    row->addWidget(new QLabel(QStringLiteral("Save images to:"), panel2));
    edTargetFolder_ = new QLineEdit(panel2);
    edTargetFolder_->setObjectName(QStringLiteral("edTargetFolder"));
    // The target folder is only displayed here; it cannot be typed into.
    edTargetFolder_->setReadOnly(true);
    edTargetFolder_->setMinimumWidth(200);
    row->addWidget(edTargetFolder_);
    column->addWidget(panel2);
    return pnOut_;
}

} // namespace tilvane::ui
