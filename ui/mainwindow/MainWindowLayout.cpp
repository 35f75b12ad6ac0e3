// Construction of the main window's widgets.
#include "MainWindow.h"

#include "core/EngineHost.h"
#include "ui/hints/ShareBlock.h"
#include "ui/hints/TutorialsMenu.h"
#include "ui/pageview/PageView.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/trouble/TroubleBar.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace tilvane::ui {

namespace {

// Flat toolbar buttons: blue panels with light text, lighter under the pointer, orange while
// pressed, greyed text when disabled.
const QString kToolButtonStyle = QStringLiteral(
    "QToolButton { background: #2B579A; color: #F0E7E0; border: none; font-family: Verdana;"
    " font-size: 10px; }"
    "QToolButton:hover { background: #3E6DB5; }"
    "QToolButton:pressed { background: #DD542A; }"
    "QToolButton:disabled { color: #8D9FBD; background: #2B579A; }");

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QToolButton* makeToolButton(const QString& name, const QString& caption, const QString& hint,
                            QStyle::StandardPixmap icon, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setToolTip(hint);
    button->setFixedSize(72, 64);
    button->setIconSize(QSize(28, 28));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(kToolButtonStyle);
    return button;
}

QToolButton* makeArrowButton(const QString& name, const QString& hint, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(Qt::DownArrow);
    button->setToolTip(hint);
    button->setFixedSize(23, 15);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(kToolButtonStyle);
    return button;
}

QWidget* makeBar(const QString& name, int height, const QString& colour, QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(name);
    if (height > 0)
        bar->setFixedHeight(height);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; }").arg(name, colour));
    return bar;
}

QPushButton* makeButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

void MainWindow::buildLayout() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnBase"));
    central->setAttribute(Qt::WA_StyledBackground);
    central->setStyleSheet(QStringLiteral("QWidget#pnBase { background: white; }"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolbar());

    pnTrouble_ = new TroubleBar(central);
    layout->addWidget(pnTrouble_);

    // The lower area has 2-pixel grey strips on the left, top and right.
    auto* lower = makeBar(QStringLiteral("pnFrames"), 0, QStringLiteral("#CCCCCC"), central);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(2, 2, 2, 0);
    splitter_ = new QSplitter(Qt::Horizontal, lower);
    splitter_->setObjectName(QStringLiteral("splitter"));
    splitter_->setHandleWidth(8);
    splitter_->setStyleSheet(QStringLiteral("QSplitter::handle { background: #CCCCCC; }"));
    splitter_->addWidget(buildPagePanel());
    splitter_->addWidget(buildStampsPanel());
    splitter_->setChildrenCollapsible(false);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    connect(splitter_, &QSplitter::splitterMoved, this, [this] {
        splitterFollowsWindow_ = false; // the user sized it
        DrawGUI();
    });
    lowerLayout->addWidget(splitter_);
    layout->addWidget(lower, 1);

    // The activity log exists but is not shown; the debug "cluster" command shows it.
    mLog_ = new QPlainTextEdit(central);
    mLog_->setObjectName(QStringLiteral("mLog"));
    mLog_->setReadOnly(true);
    mLog_->setFixedHeight(90);
    mLog_->hide();
    layout->addWidget(mLog_);
    // Diagnostics (timings of the engine), shown under the panels in debug mode only.
    mDebugLog_ = new QPlainTextEdit(central);
    mDebugLog_->setObjectName(QStringLiteral("mDebugLog"));
    mDebugLog_->setReadOnly(true);
    mDebugLog_->setMaximumBlockCount(2000);
    mDebugLog_->setFixedHeight(90);
    mDebugLog_->hide();
    layout->addWidget(mDebugLog_);

    setCentralWidget(central);
    setMinimumSize(750, 550);
    resize(1107, 802);
    QFont base(QStringLiteral("Verdana"));
    base.setPixelSize(11);
    setFont(base);
}

QWidget* MainWindow::buildToolbar() {
    pnMenu_ = makeBar(QStringLiteral("pnMenu"), 83, QStringLiteral("#F8F8FF"), this);

    auto* logo = new QLabel(QStringLiteral("Tilvane"), pnMenu_);
    logo->setObjectName(QStringLiteral("lbLogo"));
    logo->setGeometry(0, 0, 120, 83);
    logo->setAlignment(Qt::AlignCenter);
    logo->setStyleSheet(QStringLiteral(
        "QLabel { color: #DD542A; font-weight: bold; font-size: 20px;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #F8F8FF, stop:1 #CCCCCC); }"));

    const int top = 2;
    int x = 128;
    btnScan_ = makeToolButton(QStringLiteral("btnScan"), QStringLiteral("Scan"),
                              QStringLiteral("Choose scanner device and scan (hotkey = F5)"),
                              QStyle::SP_DesktopIcon, pnMenu_);
    btnScan_->move(x, top);
    btnScannerSetup_ = makeArrowButton(QStringLiteral("btnScannerSetup"),
                                       QStringLiteral("Choose scanner or scan"), pnMenu_);
    btnScannerSetup_->move(x + 72 - 23, top + 64 + 1);
    x += 76;
    btnOpen_ = makeToolButton(QStringLiteral("btnOpen"), QStringLiteral("Open File"),
                              QStringLiteral("Open a file (hotkey = F3)"),
                              QStyle::SP_DialogOpenButton, pnMenu_);
    btnOpen_->move(x, top);
    x += 76;
    bevel_ = new QFrame(pnMenu_);
    bevel_->setObjectName(QStringLiteral("bevel"));
    bevel_->setFrameShape(QFrame::VLine);
    bevel_->setFrameShadow(QFrame::Sunken);
    bevel_->setGeometry(x, 6, 4, 70);
    x += 8;
    const QString addHint = QStringLiteral("Create new subimage split (hotkey = INSERT or F2)");
    btnAddFrame_ = makeToolButton(QStringLiteral("btnAddFrame"), QStringLiteral("Add Stamp"),
                                  addHint, QStyle::SP_FileDialogNewFolder, pnMenu_);
    btnAddFrame_->move(x, top);
    btnAddFrameActve_ =
        makeToolButton(QStringLiteral("btnAddFrameActve"), QStringLiteral("Add Stamp"), addHint,
                       QStyle::SP_FileDialogNewFolder, pnMenu_);
    btnAddFrameActve_->setStyleSheet(
        kToolButtonStyle + QStringLiteral("QToolButton#btnAddFrameActve { background: #CC3333; }"));
    btnAddFrameActve_->move(x, top);
    x += 76;
    btnDelFrame_ = makeToolButton(QStringLiteral("btnDelFrame"), QStringLiteral("Delete Stamp"),
                                  QStringLiteral("Delete selected subimage (hotkey = DELETE)"),
                                  QStyle::SP_TrashIcon, pnMenu_);
    btnDelFrame_->move(x, top);
    x += 76;
    btnSave_ = makeToolButton(QStringLiteral("btnSave"), QStringLiteral("Save all"),
                              QStringLiteral("Save all splits to target folder (CTRL-S)"),
                              QStyle::SP_DialogSaveButton, pnMenu_);
    btnSave_->move(x, top);
    btnSaveOptions_ = makeArrowButton(QStringLiteral("btnSaveOptions"),
                                      QStringLiteral("Save scanned image or all splits"), pnMenu_);
    btnSaveOptions_->move(x + 72 - 23, top + 64 + 1);
    x += 84;
    // The share block sits after the save button while the window is wide enough for it.
    pnShare_ = new ShareBlock(pnMenu_);
    pnShare_->setGeometry(x, top + 8, 160, 56);
    pnShare_->setProperty("filled", true);
    pnShare_->hide();

    btnTutorials_ =
        makeToolButton(QStringLiteral("btnTutorials"), QStringLiteral("Tutorials"),
                       QStringLiteral("Offline and Online tutorials to help you out. (F1)"),
                       QStyle::SP_DialogHelpButton, pnMenu_);
    btnSetup_ = makeToolButton(
        QStringLiteral("btnSetup"), QStringLiteral("Options"),
        QStringLiteral("Change calibration options, output directory and preferred scanner"),
        QStyle::SP_FileDialogDetailedView, pnMenu_);
    btnTutorials_->move(0, top);
    btnSetup_->move(0, top);

    tutorials_ = std::make_unique<TutorialsMenu>(btnTutorials_);
    pmTutorials_ = tutorials_->pmTutorials;

    buildDebugControls(pnMenu_);
    return pnMenu_;
}

void MainWindow::pnMenuResize() {
    btnSetup_->move(pnMenu_->width() - btnSetup_->width() - 4, btnSetup_->y());
    btnTutorials_->move(btnSetup_->x() - btnSetup_->width(), btnTutorials_->y());
}

QWidget* MainWindow::buildPagePanel() {
    pnLeft_ = new QWidget(this);
    pnLeft_->setObjectName(QStringLiteral("pnLeft"));
    pnLeft_->setMinimumSize(300, 300);
    auto* column = new QVBoxLayout(pnLeft_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    pnShowTrouble_ =
        makeBar(QStringLiteral("pnShowTrouble"), 24, QStringLiteral("#2B579A"), pnLeft_);
    auto* troubleRow = new QHBoxLayout(pnShowTrouble_);
    troubleRow->setContentsMargins(8, 0, 4, 0);
    auto* troubleText = new QLabel(QStringLiteral("Is there something wrong?"), pnShowTrouble_);
    troubleText->setStyleSheet(QStringLiteral("color: white;"));
    troubleRow->addWidget(troubleText, 1);
    auto* startTrouble = makeButton(QStringLiteral("btnStartTrouble"),
                                    QStringLiteral("Start troubleshooter"), pnShowTrouble_);
    connect(startTrouble, &QPushButton::clicked, this, [this] {
        pnShowTrouble_->hide();
        SlideTroubleBar(true);
        DrawGUI();
    });
    troubleRow->addWidget(startTrouble);
    auto* hideTrouble =
        makeButton(QStringLiteral("btnHideTrouble"), QStringLiteral("Hide"), pnShowTrouble_);
    connect(hideTrouble, &QPushButton::clicked, this, [this] {
        pnShowTrouble_->hide();
        DrawGUI();
        TellWhereTroubleshooterIs();
    });
    troubleRow->addWidget(hideTrouble);
    pnShowTrouble_->hide();
    column->addWidget(pnShowTrouble_);

    pnSrc_ = makeBar(QStringLiteral("pnSrc"), 0, QStringLiteral("white"), pnLeft_);
    auto* srcLayout = new QVBoxLayout(pnSrc_);
    srcLayout->setContentsMargins(0, 0, 0, 0);
    imUser_ = new PageView(ws_.doc, ws_.settings, pnSrc_);
    imUser_->setHost(this);
    srcLayout->addWidget(imUser_);
    lbStart_ = makeLabel(QStringLiteral("lbStart"),
                         QStringLiteral("How to start?\r\n\r\n\r\nClick Scan button to initiate "
                                        "scanning\r\n\r\nClick Open File button to load a "
                                        "pre-scanned image\r\n\r\nClick Tutorials / Load sample "
                                        "image 1/2 for demo"),
                         imUser_);
    lbStart_->setAlignment(Qt::AlignCenter);
    lbStart_->setStyleSheet(QStringLiteral("color: #2B579A; font-size: 15px;"));
    lbStart_->setAttribute(Qt::WA_TransparentForMouseEvents);
    lbInfo1_ = makeLabel(QStringLiteral("lbInfo1"),
                         QStringLiteral("This panel is the area of the scanned image. Scan or open "
                                        "an image, then adjust the detected frames with your mouse "
                                        "here if necessary."),
                         imUser_);
    lbInfo1_->setWordWrap(true);
    lbInfo1_->setFixedWidth(280);
    lbInfo1_->setStyleSheet(QStringLiteral("color: #8D9FBD;"));
    lbInfo1_->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(pnSrc_, 1);

    pnWarning_ = makeBar(QStringLiteral("pnWarning"), 40, QStringLiteral("#2BADE0"), pnLeft_);
    auto* warnRow = new QHBoxLayout(pnWarning_);
    warnRow->setContentsMargins(8, 4, 8, 4);
    auto* warnText =
        new QLabel(QStringLiteral("Automatic stamp detection is disabled!"), pnWarning_);
    warnText->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    warnRow->addWidget(warnText, 1);
    btnReenable_ = makeButton(QStringLiteral("btnReenable"), QStringLiteral("Click here to enable"),
                              pnWarning_);
    connect(btnReenable_, &QPushButton::clicked, this, &MainWindow::btnReenableClick);
    warnRow->addWidget(btnReenable_);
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
    lbDims_ = makeLabel(QStringLiteral("lbDims"), QString(), panel1);
    titleColumn->addWidget(lbDims_);
    infoRow->addLayout(titleColumn);
    infoRow->addStretch(1);
    auto* nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(2);
    auto* labelRow = new QHBoxLayout;
    lbBaseName_ = makeLabel(QStringLiteral("lbBaseName"), QStringLiteral("Base filename:"), panel1);
    labelRow->addWidget(lbBaseName_);
    btnRename_ =
        makeButton(QStringLiteral("btnRename"), QStringLiteral("Rename && reorder"), panel1);
    btnRename_->setToolTip(
        QStringLiteral("Rename all stamps according the base filename and reorder them"));
    connect(btnRename_, &QPushButton::clicked, this, [this] { RenameAndReorder(false); });
    labelRow->addWidget(btnRename_);
    nameColumn->addLayout(labelRow);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(2);
    edFileName_ = new QLineEdit(panel1);
    edFileName_->setObjectName(QStringLiteral("edFileName"));
    // Leaving the box and releasing Enter in it rename the stamps (eventFilter, which sees
    // the events of every widget of the window).
    connect(edFileName_, &QLineEdit::textEdited, this, [this] { ws_.doc.fnamechanged = true; });
    nameRow->addWidget(edFileName_, 1);
    btnBaseName_ = makeButton(QStringLiteral("btnBaseName"), QStringLiteral("..."), panel1);
    btnBaseName_->setFixedWidth(24);
    btnBaseName_->setToolTip(QStringLiteral("Change how base file name is calculated"));
    nameRow->addWidget(btnBaseName_);
    nameColumn->addLayout(nameRow);
    infoRow->addLayout(nameColumn);
    column->addWidget(panel1);
    return pnLeft_;
}

QWidget* MainWindow::buildStampsPanel() {
    pnOut_ = new QWidget(this);
    pnOut_->setObjectName(QStringLiteral("pnOut"));
    pnOut_->setMinimumSize(220, 220);
    auto* column = new QVBoxLayout(pnOut_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    sbPreview_ = new PreviewPanel(ws_.doc, ws_.settings, this, pnOut_);
    sbPreview_->setHost(this);
    lbInfo2_ = makeLabel(QStringLiteral("lbInfo2"),
                         QStringLiteral("This panel is the area that shows the recognized "
                                        "individual stamps. You can change their orientation and "
                                        "filename here before saving to disc.\r\nOpen or scan a "
                                        "picture to start."),
                         sbPreview_);
    lbInfo2_->setWordWrap(true);
    lbInfo2_->setFixedWidth(280);
    lbInfo2_->setAlignment(Qt::AlignCenter);
    lbInfo2_->setStyleSheet(QStringLiteral("color: #8D9FBD;"));

    pnZero_ = new QWidget(sbPreview_);
    pnZero_->setObjectName(QStringLiteral("pnZero"));
    pnZero_->setFixedWidth(340);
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
    pnZero_->adjustSize();
    pnZero_->hide();
    column->addWidget(sbPreview_, 1);

    lbCountSplits_ = makeLabel(QStringLiteral("lbCountSplits"), QString(), pnOut_);
    lbCountSplits_->setContentsMargins(8, 2, 8, 2);
    lbCountSplits_->hide();
    column->addWidget(lbCountSplits_);

    auto* panel2 = makeBar(QStringLiteral("Panel2"), 60, QStringLiteral("#CCCCCC"), pnOut_);
    auto* row = new QHBoxLayout(panel2);
    auto* title = new QLabel(QStringLiteral("Stamps"), panel2);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 25px;"));
    row->addWidget(title);
    row->addStretch(1);
    lbTargetFolder_ =
        makeLabel(QStringLiteral("lbTargetFolder"), QStringLiteral("Save images to:"), panel2);
    lbTargetFolder_->setCursor(Qt::PointingHandCursor);
    row->addWidget(lbTargetFolder_);
    edTargetFolder_ = new QLineEdit(panel2);
    edTargetFolder_->setObjectName(QStringLiteral("edTargetFolder"));
    edTargetFolder_->setReadOnly(true);
    edTargetFolder_->setCursor(Qt::PointingHandCursor);
    edTargetFolder_->setMinimumWidth(160);
    row->addWidget(edTargetFolder_, 1);
    btnBrowse_ = makeButton(QStringLiteral("btnBrowse"), QStringLiteral("Browse"), panel2);
    connect(btnBrowse_, &QPushButton::clicked, this, &MainWindow::btnBrowseClick);
    row->addWidget(btnBrowse_);
    column->addWidget(panel2);
    return pnOut_;
}

} // namespace tilvane::ui
