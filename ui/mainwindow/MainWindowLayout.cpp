// Construction of the main window's widgets.
#include "MainWindow.h"

#include "core/EngineHost.h"
#include "ui/hints/ShareBlock.h"
#include "ui/hints/TutorialsMenu.h"
#include "ui/mainwindow/SavedNotice.h"
#include "ui/mainwindow/StatusLine.h"
#include "ui/pageview/PageView.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/trouble/TroubleBar.h"
#include "ui/trouble/TroubleShootPanel.h"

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

// Sets the object name so that the label can be found by name and matched by "#name" selectors in
// style sheets.
QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// Every toolbar button is 72 x 64, with a 28-pixel standard icon above its caption, no keyboard
// focus and the shared flat style. The toolbar has no layout, so the caller places each button
// with move.
QToolButton* makeToolButton(const QString& name, const QString& caption, const QString& hint,
                            QStyle::StandardPixmap icon, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    // The icon comes from the parent's style, so the parent must not be null.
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

// At 23 x 15 the arrow fits under the lower right corner of a 72 x 64 toolbar button (see the
// moves in buildToolbar). It takes no focus, so keyboard shortcuts stay with the window.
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

// A height of 0 or less leaves the height to the layout. WA_StyledBackground lets a plain QWidget
// paint the style sheet background. The "#name" selector keeps the colour from spreading to child
// widgets, so the name must be usable as a selector.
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

// Stacks, from top to bottom, the toolbar, the trouble bar, the lower area holding the splitter,
// and the two hidden logs. Only the lower area has stretch 1, so all extra height goes to the page
// and stamps panels.
void MainWindow::buildLayout() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("settingsArea"));
    central->setAttribute(Qt::WA_StyledBackground);
    central->setStyleSheet(QStringLiteral("QWidget#settingsArea { background: white; }"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // buildToolbar creates tutorials_, which buildHelp needs later.
    layout->addWidget(buildToolbar());

    troubleBar_ = new TroubleBar(central);
    layout->addWidget(troubleBar_);

    // The lower area has 2-pixel grey strips on the left, top and right.
    auto* lower = makeBar(QStringLiteral("lowerBar"), 0, QStringLiteral("#CCCCCC"), central);
    auto* lowerLayout = new QVBoxLayout(lower);
    // The bottom margin is 0, so the strips run only along the left, top and right, as the comment
    // above says.
    lowerLayout->setContentsMargins(2, 2, 2, 0);
    splitter_ = new QSplitter(Qt::Horizontal, lower);
    splitter_->setObjectName(QStringLiteral("splitter"));
    splitter_->setHandleWidth(8);
    splitter_->setStyleSheet(QStringLiteral("QSplitter::handle { background: #CCCCCC; }"));
    splitter_->addWidget(buildPagePanel());
    splitter_->addWidget(buildStampsPanel());
    // Neither panel can be dragged down to nothing. With stretch factors 0 and 1, a wider or
    // narrower window changes only the stamps panel, and the page panel keeps its width.
    splitter_->setChildrenCollapsible(false);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    // Dragging the handle clears splitterFollowsWindow_ and redraws, so the page is fitted to the
    // panel's new width.
    connect(splitter_, &QSplitter::splitterMoved, this, [this] {
        splitterFollowsWindow_ = false; // the user sized it
        drawGui();
    });
    lowerLayout->addWidget(splitter_);
    layout->addWidget(lower, 1);

    // The activity log exists but is not shown; the debug "cluster" command shows it.
    activityLog_ = new QPlainTextEdit(central);
    activityLog_->setObjectName(QStringLiteral("activityLog"));
    activityLog_->setReadOnly(true);
    activityLog_->setFixedHeight(90);
    activityLog_->hide();
    layout->addWidget(activityLog_);
    // Diagnostics (timings of the engine), shown under the panels in debug mode only.
    debugLog_ = new QPlainTextEdit(central);
    debugLog_->setObjectName(QStringLiteral("debugLog"));
    debugLog_->setReadOnly(true);
    // The debug log keeps at most 2000 blocks (lines), dropping the oldest as new ones are
    // appended.
    debugLog_->setMaximumBlockCount(2000);
    debugLog_->setFixedHeight(90);
    debugLog_->hide();
    layout->addWidget(debugLog_);

    setCentralWidget(central);
    // Small enough for a 1280 x 720 screen at 150 % scale (853 x 480 logical pixels).
    setMinimumSize(750, 440);
    // The starting size, 1107 x 802, is well above the 750 x 440 minimum.
    resize(1107, 802);
    // An 11-pixel Verdana becomes the window's font and is inherited by every child that sets no
    // font of its own.
    QFont base(QStringLiteral("Verdana"));
    base.setPixelSize(11);
    setFont(base);
}

// The toolbar has no layout: each widget sits at fixed coordinates, with x moving left to right.
// Traced: scan at 128, open at 204, bevel at 280, Add Stamp at 288, Delete at 364, Save all at
// 440, Save & Next at 516 and the share block at 600. Only the tutorials and options buttons are
// moved later, by layOutToolbar.
QWidget* MainWindow::buildToolbar() {
    toolbar_ = makeBar(QStringLiteral("toolbar"), 83, QStringLiteral("#F8F8FF"), this);

    auto* logo = new QLabel(QStringLiteral("Tilvane"), toolbar_);
    logo->setObjectName(QStringLiteral("logoLabel"));
    // The logo fills the first 120 pixels at the full 83-pixel height, so the buttons start at x =
    // 128, 8 pixels to its right.
    logo->setGeometry(0, 0, 120, 83);
    logo->setAlignment(Qt::AlignCenter);
    logo->setStyleSheet(QStringLiteral(
        "QLabel { color: #DD542A; font-weight: bold; font-size: 20px;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #F8F8FF, stop:1 #CCCCCC); }"));

    const int top = 2;
    // Each 72-pixel button moves x on by 76, which leaves a 4-pixel gap between buttons.
    int x = 128;
    scanButton_ = makeToolButton(QStringLiteral("scanButton"), QStringLiteral("Scan"),
                                 QStringLiteral("Choose scanner device and scan (hotkey = F5)"),
                                 QStyle::SP_DesktopIcon, toolbar_);
    scanButton_->move(x, top);
    scanOptionsButton_ = makeArrowButton(QStringLiteral("scanOptionsButton"),
                                         QStringLiteral("Choose scanner or scan"), toolbar_);
    // Worked example: with x = 128 and top = 2, the arrow goes to (177, 67). Its right edge, 177 +
    // 23 = 200, lines up with the button's, and it starts one pixel below the button. It ends at
    // 82, inside the 83-pixel toolbar.
    scanOptionsButton_->move(x + 72 - 23, top + 64 + 1);
    x += 76;
    openButton_ = makeToolButton(QStringLiteral("openButton"), QStringLiteral("Open File"),
                                 QStringLiteral("Open a file (hotkey = F3)"),
                                 QStyle::SP_DialogOpenButton, toolbar_);
    openButton_->move(x, top);
    x += 76;
    // A 4-pixel sunken vertical line at x = 280 sets the scan and open buttons apart from the
    // stamp buttons. x then moves on by only 8.
    bevel_ = new QFrame(toolbar_);
    bevel_->setObjectName(QStringLiteral("bevel"));
    bevel_->setFrameShape(QFrame::VLine);
    bevel_->setFrameShadow(QFrame::Sunken);
    bevel_->setGeometry(x, 6, 4, 70);
    x += 8;
    const QString addHint = QStringLiteral("Create new subimage split (hotkey = INSERT or F2)");
    addStampButton_ = makeToolButton(QStringLiteral("addStampButton"), QStringLiteral("Add Stamp"),
                                     addHint, QStyle::SP_FileDialogNewFolder, toolbar_);
    addStampButton_->move(x, top);
    // A second Add Stamp button with the same caption, hint and place as the first. Its id
    // selector is appended after the shared style and is more specific, so its background is red
    // (#CC3333). Because both share one spot, whichever is visible on top is the one the user sees
    // and clicks.
    addStampActiveButton_ =
        makeToolButton(QStringLiteral("addStampActiveButton"), QStringLiteral("Add Stamp"), addHint,
                       QStyle::SP_FileDialogNewFolder, toolbar_);
    addStampActiveButton_->setStyleSheet(
        kToolButtonStyle +
        QStringLiteral("QToolButton#addStampActiveButton { background: #CC3333; }"));
    addStampActiveButton_->move(x, top);
    x += 76;
    deleteStampButton_ =
        makeToolButton(QStringLiteral("deleteStampButton"), QStringLiteral("Delete Stamp"),
                       QStringLiteral("Delete selected subimage (hotkey = DELETE)"),
                       QStyle::SP_TrashIcon, toolbar_);
    deleteStampButton_->move(x, top);
    x += 76;
    saveAllButton_ = makeToolButton(QStringLiteral("saveAllButton"), QStringLiteral("Save all"),
                                    QStringLiteral("Save all splits to target folder (CTRL-S)"),
                                    QStyle::SP_DialogSaveButton, toolbar_);
    saveAllButton_->move(x, top);
    saveOptionsButton_ =
        makeArrowButton(QStringLiteral("saveOptionsButton"),
                        QStringLiteral("Save scanned image or all splits"), toolbar_);
    // Placed the same way as the scan arrow: at (489, 67), under the right corner of Save all.
    saveOptionsButton_->move(x + 72 - 23, top + 64 + 1);
    x += 76;
    // Shown while pages of a stack wait.
    saveNextButton_ =
        makeToolButton(QStringLiteral("saveNextButton"), QStringLiteral("Save && Next"),
                       QStringLiteral("Save all splits and open the next page (CTRL-ENTER)"),
                       QStyle::SP_MediaSkipForward, toolbar_);
    saveNextButton_->move(x, top);
    saveNextButton_->hide();
    // This step is 84 rather than 76, so the share block starts at x = 600, 12 pixels past the
    // 72-pixel Save & Next button.
    x += 84;
    // The share block sits after the save button while the window is wide enough for it.
    shareBlock_ = new ShareBlock(toolbar_);
    shareBlock_->setGeometry(x, top + 8, 160, 56);
    shareBlock_->setProperty("filled", true);
    shareBlock_->hide();

    tutorialsButton_ =
        makeToolButton(QStringLiteral("tutorialsButton"), QStringLiteral("Tutorials"),
                       QStringLiteral("Offline and Online tutorials to help you out. (F1)"),
                       QStyle::SP_DialogHelpButton, toolbar_);
    optionsButton_ = makeToolButton(
        QStringLiteral("optionsButton"), QStringLiteral("Options"),
        QStringLiteral("Change calibration options, output directory and preferred scanner"),
        QStyle::SP_FileDialogDetailedView, toolbar_);
    // Both buttons start at x = 0. layOutToolbar moves them to the right edge once the toolbar's
    // width is known.
    tutorialsButton_->move(0, top);
    optionsButton_->move(0, top);

    // The tutorials menu is built on the tutorials button. tutorialsMenu_ keeps a direct pointer
    // to its QMenu, while tutorials_ owns the object.
    tutorials_ = std::make_unique<TutorialsMenu>(tutorialsButton_);
    tutorialsMenu_ = tutorials_->tutorialsMenu;

    buildDebugControls(toolbar_);
    return toolbar_;
}

// Right-aligns two buttons: options sits 4 pixels from the right edge, and tutorials sits directly
// to its left, using the options button's width (both are 72). Example: at a width of 1107,
// options goes to x = 1031 and tutorials to 959. The method must run again whenever the toolbar's
// width changes.
void MainWindow::layOutToolbar() {
    optionsButton_->move(toolbar_->width() - optionsButton_->width() - 4, optionsButton_->y());
    tutorialsButton_->move(optionsButton_->x() - optionsButton_->width(), tutorialsButton_->y());
}

// Stacks the 24-pixel trouble offer bar, the page area (the only part that stretches), the
// 40-pixel detection-off bar and the 61-pixel base-name bar.
QWidget* MainWindow::buildPagePanel() {
    pagePanel_ = new QWidget(this);
    pagePanel_->setObjectName(QStringLiteral("pagePanel"));
    // No narrower than the bar below the page needs to show its texts whole (its layout
    // says how wide that is); the page itself may get as small as a laptop screen at 150 %
    // scale leaves it.
    pagePanel_->setMinimumHeight(200);
    auto* column = new QVBoxLayout(pagePanel_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The offer bar starts hidden; showHintsAfterFirstPage shows it on the first page ever.
    troubleOffer_ =
        makeBar(QStringLiteral("troubleOffer"), 24, QStringLiteral("#2B579A"), pagePanel_);
    auto* troubleRow = new QHBoxLayout(troubleOffer_);
    troubleRow->setContentsMargins(8, 0, 4, 0);
    auto* troubleText = new QLabel(QStringLiteral("Is there something wrong?"), troubleOffer_);
    troubleText->setStyleSheet(QStringLiteral("color: white;"));
    troubleRow->addWidget(troubleText, 1);
    // The quickest cure for badly framed stamps, offered while the standard detector is on.
    tryEnhancedOfferButton_ = makeButton(QStringLiteral("tryEnhancedOfferButton"),
                                         QStringLiteral("Try enhanced detection"), troubleOffer_);
    // The tooltip text comes from TroubleShootPanel, so the offer button and the panel describe
    // enhanced detection in the same words.
    tryEnhancedOfferButton_->setToolTip(TroubleShootPanel::TryEnhancedTip());
    connect(tryEnhancedOfferButton_, &QPushButton::clicked, this,
            &MainWindow::tryEnhancedDetection);
    troubleRow->addWidget(tryEnhancedOfferButton_);
    auto* startTrouble = makeButton(QStringLiteral("startTroubleshooterButton"),
                                    QStringLiteral("Start troubleshooter"), troubleOffer_);
    // Starting hides the offer, opens the trouble bar (and checks its menu item), then redraws
    // because the page area has grown by the 24 pixels the offer bar gave up.
    connect(startTrouble, &QPushButton::clicked, this, [this] {
        troubleOffer_->hide();
        slideTroubleBar(true);
        drawGui();
    });
    troubleRow->addWidget(startTrouble);
    auto* hideTrouble =
        makeButton(QStringLiteral("hideTroubleOfferButton"), QStringLiteral("Hide"), troubleOffer_);
    // Hiding redraws for the same reason and may then show where the troubleshooter can be
    // reopened.
    connect(hideTrouble, &QPushButton::clicked, this, [this] {
        troubleOffer_->hide();
        drawGui();
        tellWhereTroubleshooterIs();
    });
    troubleRow->addWidget(hideTrouble);
    troubleOffer_->hide();
    column->addWidget(troubleOffer_);

    pageArea_ = makeBar(QStringLiteral("pageArea"), 0, QStringLiteral("white"), pagePanel_);
    auto* srcLayout = new QVBoxLayout(pageArea_);
    srcLayout->setContentsMargins(0, 0, 0, 0);
    // The page view works directly on ws_.doc and ws_.settings, the same objects the preview panel
    // is given, so both panels show one document.
    pageView_ = new PageView(ws_.doc, ws_.settings, pageArea_);
    pageView_->setHost(this);
    srcLayout->addWidget(pageView_);
    // Both info labels are children of the page view rather than part of a layout, so they float
    // over the page. They ignore the mouse, so clicks and drags reach the view beneath.
    howToStartLabel_ =
        makeLabel(QStringLiteral("howToStartLabel"),
                  QStringLiteral("How to start?\r\n\r\n\r\nClick Scan button to initiate "
                                 "scanning\r\n\r\nClick Open File button to load a "
                                 "pre-scanned image\r\n\r\nClick Tutorials / Load sample "
                                 "image 1/2 for demo"),
                  pageView_);
    howToStartLabel_->setAlignment(Qt::AlignCenter);
    howToStartLabel_->setStyleSheet(QStringLiteral("color: #2B579A; font-size: 15px;"));
    howToStartLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    pageAreaInfo_ =
        makeLabel(QStringLiteral("pageAreaInfo"),
                  QStringLiteral("This panel is the area of the scanned image. Scan or open "
                                 "an image, then adjust the detected frames with your mouse "
                                 "here if necessary."),
                  pageView_);
    pageAreaInfo_->setWordWrap(true);
    pageAreaInfo_->setFixedWidth(280);
    pageAreaInfo_->setStyleSheet(QStringLiteral("color: #8D9FBD;"));
    pageAreaInfo_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The status line is a child of pageArea_ but is not added to its layout, so it floats over
    // the page area instead of taking space in the column.
    statusLine_ = new StatusLine(pageArea_);
    column->addWidget(pageArea_, 1);

    // This bar warns that automatic detection is off; its button calls onEnableDetectionClicked.
    detectionOffBar_ =
        makeBar(QStringLiteral("detectionOffBar"), 40, QStringLiteral("#2BADE0"), pagePanel_);
    auto* warnRow = new QHBoxLayout(detectionOffBar_);
    warnRow->setContentsMargins(8, 4, 8, 4);
    auto* warnText =
        new QLabel(QStringLiteral("Automatic stamp detection is disabled!"), detectionOffBar_);
    warnText->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    warnRow->addWidget(warnText, 1);
    enableDetectionButton_ = makeButton(QStringLiteral("enableDetectionButton"),
                                        QStringLiteral("Click here to enable"), detectionOffBar_);
    connect(enableDetectionButton_, &QPushButton::clicked, this,
            &MainWindow::onEnableDetectionClicked);
    warnRow->addWidget(enableDetectionButton_);
    column->addWidget(detectionOffBar_);

    auto* baseNameBar =
        makeBar(QStringLiteral("baseNameBar"), 61, QStringLiteral("#CCCCCC"), pagePanel_);
    auto* infoRow = new QHBoxLayout(baseNameBar);
    infoRow->setContentsMargins(8, 2, 8, 2);
    // Title above the page size, so that both fit the narrowest page panel.
    auto* titleColumn = new QVBoxLayout;
    titleColumn->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("Scanned Image"), baseNameBar);
    title->setObjectName(QStringLiteral("pageTitleLabel"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 25px;"));
    titleColumn->addWidget(title);
    pageSizeLabel_ = makeLabel(QStringLiteral("pageSizeLabel"), QString(), baseNameBar);
    titleColumn->addWidget(pageSizeLabel_);
    infoRow->addLayout(titleColumn);
    infoRow->addStretch(1);
    auto* nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(2);
    auto* labelRow = new QHBoxLayout;
    baseNameLabel_ =
        makeLabel(QStringLiteral("baseNameLabel"), QStringLiteral("Base filename:"), baseNameBar);
    labelRow->addWidget(baseNameLabel_);
    renameButton_ = makeButton(QStringLiteral("renameButton"), QStringLiteral("Rename && reorder"),
                               baseNameBar);
    renameButton_->setToolTip(
        QStringLiteral("Rename all stamps according the base filename and reorder them"));
    connect(renameButton_, &QPushButton::clicked, this, [this] { renameAndReorder(false); });
    labelRow->addWidget(renameButton_);
    nameColumn->addLayout(labelRow);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(2);
    baseNameEdit_ = new QLineEdit(baseNameBar);
    baseNameEdit_->setObjectName(QStringLiteral("baseNameEdit"));
    // Leaving the box and releasing Enter in it rename the stamps (eventFilter, which sees
    // the events of every widget of the window).
    connect(baseNameEdit_, &QLineEdit::textEdited, this, [this] { ws_.doc.fnamechanged = true; });
    nameRow->addWidget(baseNameEdit_, 1);
    baseNameButton_ =
        makeButton(QStringLiteral("baseNameButton"), QStringLiteral("..."), baseNameBar);
    baseNameButton_->setFixedWidth(24);
    baseNameButton_->setToolTip(QStringLiteral("Change how base file name is calculated"));
    nameRow->addWidget(baseNameButton_);
    nameColumn->addLayout(nameRow);
    infoRow->addLayout(nameColumn);
    column->addWidget(baseNameBar);
    return pagePanel_;
}

// Stacks the preview panel (the only part that stretches), the stamp count label, the saved notice
// and the 60-pixel output folder bar.
QWidget* MainWindow::buildStampsPanel() {
    stampsArea_ = new QWidget(this);
    stampsArea_->setObjectName(QStringLiteral("stampsArea"));
    // As wide as the folder bar below the stamps needs for its texts (see the page panel).
    stampsArea_->setMinimumHeight(220);
    auto* column = new QVBoxLayout(stampsArea_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Like the page view, the preview panel shares ws_.doc and ws_.settings. It also receives the
    // window itself.
    previewPanel_ = new PreviewPanel(ws_.doc, ws_.settings, this, stampsArea_);
    previewPanel_->setHost(this);
    // A child of the preview panel, outside any layout, so it floats over the stamp previews. The
    // fixed width of 280 makes its text wrap.
    stampsAreaInfo_ =
        makeLabel(QStringLiteral("stampsAreaInfo"),
                  QStringLiteral("This panel is the area that shows the recognized "
                                 "individual stamps. You can change their orientation and "
                                 "filename here before saving to disc.\r\nOpen or scan a "
                                 "picture to start."),
                  previewPanel_);
    stampsAreaInfo_->setWordWrap(true);
    stampsAreaInfo_->setFixedWidth(280);
    stampsAreaInfo_->setAlignment(Qt::AlignCenter);
    stampsAreaInfo_->setStyleSheet(QStringLiteral("color: #8D9FBD;"));

    // A 340-pixel panel floating over the previews, built hidden. adjustSize fits its height to
    // the wrapped advice, so it already has its final size before it is positioned and shown.
    noStampsPanel_ = new QWidget(previewPanel_);
    noStampsPanel_->setObjectName(QStringLiteral("noStampsPanel"));
    noStampsPanel_->setFixedWidth(340);
    auto* zeroLayout = new QVBoxLayout(noStampsPanel_);
    auto* zeroTitle = new QLabel(QStringLiteral("No stamps detected!"), noStampsPanel_);
    zeroTitle->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 20px; color: #DD542A;"));
    zeroLayout->addWidget(zeroTitle);
    zeroLayout->addWidget(new QLabel(QStringLiteral("How to fix this:"), noStampsPanel_));
    auto* advice = new QLabel(
        QStringLiteral("- Make sure that your stamps aren't too close to each other, leave a bit "
                       "of gap around them.\r\n\r\n- Scan album pages with a flatbed scanner. "
                       "Handheld scanners or digital cameras do not produce high quality "
                       "output.\r\n\r\n- Add stamps manually with the Add Stamp button, by drawing "
                       "the diagonal of the desired frame."),
        noStampsPanel_);
    advice->setWordWrap(true);
    zeroLayout->addWidget(advice);
    noStampsPanel_->adjustSize();
    noStampsPanel_->hide();
    column->addWidget(previewPanel_, 1);

    // Starts hidden and with no text; the count is filled in elsewhere.
    stampCountLabel_ = makeLabel(QStringLiteral("stampCountLabel"), QString(), stampsArea_);
    stampCountLabel_->setContentsMargins(8, 2, 8, 2);
    stampCountLabel_->hide();
    column->addWidget(stampCountLabel_);
    savedNotice_ = new SavedNotice(stampsArea_);
    column->addWidget(savedNotice_);

    auto* outputFolderBar =
        makeBar(QStringLiteral("outputFolderBar"), 60, QStringLiteral("#CCCCCC"), stampsArea_);
    auto* row = new QHBoxLayout(outputFolderBar);
    auto* title = new QLabel(QStringLiteral("Stamps"), outputFolderBar);
    title->setObjectName(QStringLiteral("stampsTitleLabel"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 25px;"));
    row->addWidget(title);
    row->addStretch(1);
    outputFolderLabel_ = makeLabel(QStringLiteral("outputFolderLabel"),
                                   QStringLiteral("Save images to:"), outputFolderBar);
    outputFolderLabel_->setCursor(Qt::PointingHandCursor);
    row->addWidget(outputFolderLabel_);
    outputFolderEdit_ = new QLineEdit(outputFolderBar);
    outputFolderEdit_->setObjectName(QStringLiteral("outputFolderEdit"));
    // The folder box is read-only: the folder cannot be typed in, and the Browse button
    // (onBrowseClicked) is the way to choose one.
    outputFolderEdit_->setReadOnly(true);
    outputFolderEdit_->setCursor(Qt::PointingHandCursor);
    // The minimum of 60 pixels lets the folder bar shrink with a narrow stamps panel without
    // hiding the box altogether.
    outputFolderEdit_->setMinimumWidth(60);
    // The box takes most of the spare width, so the folder shows whole where it can.
    row->addWidget(outputFolderEdit_, 4);
    browseButton_ =
        makeButton(QStringLiteral("browseButton"), QStringLiteral("Browse"), outputFolderBar);
    connect(browseButton_, &QPushButton::clicked, this, &MainWindow::onBrowseClicked);
    row->addWidget(browseButton_);
    column->addWidget(outputFolderBar);
    return stampsArea_;
}

} // namespace tilvane::ui
