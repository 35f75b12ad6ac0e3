/*
 * Builds the floating hints panel: a framed column holding a stack of seven illustrated pages,
 * then a bottom row with the "Show hints on startup" check box on a white strip, a "Next hint"
 * button and a "Close" button. BuildPages adds the pages in the order of HintPage, so an index
 * from NextHintPage or StartupHintPage selects the matching page. page and setPage read and set
 * the stack's current index, and pageHeading reads the current page's heading label. The panel
 * starts hidden, and Close only hides it, so the page shown and the check box state carry over to
 * the next showing.
 */
#include "HintsPanel.h"

#include "ui/dialogs/FlatButton.h"
#include "ui/hints/HelpPanelParts.h"
#include "ui/hints/HelpRules.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tilvane::ui {

namespace {

// Text size handed to help::PageText on most pages; the first page passes 13 instead for its two
// longer bullet texts.
constexpr int kBodySize = 17;

// Lays two widgets side by side with zero margins, so the pair lines up with the page's other
// content; adding them to the row's layout reparents both into the row.
QWidget* PictureRow(QWidget* page, QWidget* left, QWidget* right) {
    auto* row = new QWidget(page);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(left);
    layout->addWidget(right);
    return row;
}

// The order of the NewPage calls sets the page indices and must follow HintPage (0 = ImproveScan
// ... 6 = Samples), or NextHintPage, StartupHintPage and the Tutorials menu items would open the
// wrong page.
void BuildPages(QStackedWidget* book) {
    QVBoxLayout* c = help::NewPage(book, QStringLiteral("ImproveScan"),
                                   QStringLiteral("Hint 1: How to improve detection accuracy?"));
    // The column's parent widget is the page itself, used as the parent of everything placed on
    // it.
    QWidget* p = c->parentWidget();
    c->addWidget(PictureRow(
        p,
        help::CaptionedPicture(QStringLiteral("bad_placement.png"),
                               QStringLiteral("BAD PLACEMENT!"), QStringLiteral("#FF3333"), p),
        help::CaptionedPicture(QStringLiteral("good_placement.png"),
                               QStringLiteral("GOOD PLACEMENT!"), QStringLiteral("#33CC33"), p)));
    c->addWidget(help::PageText(
        QStringLiteral("° ALWAYS leave gaps between your stamps to help automatic "
                       "detection\r\n\r\n° Use a flatbed scanner - make sure your scanner's glass "
                       "is clean\r\n\r\n° Tilvane is designed to scan album pages"),
        13, p));
    c->addWidget(help::PageText(
        QStringLiteral("° Badly framed or tilted stamps may come out whole and straight with "
                       "Options / Enhanced detection (\"Try enhanced detection\" in the "
                       "troubleshooter)"),
        13, p));
    // The trailing stretch on each page pushes its content to the top.
    c->addStretch(1);

    c = help::NewPage(book, QStringLiteral("AddSplit"),
                      QStringLiteral("Hint 2: How to add a stamp manually?"));
    p = c->parentWidget();
    c->addWidget(help::PageText(
        QStringLiteral("1) Click the \"Add Stamp\" button on the menu bar\r\n(This is only "
                       "available after scanning or opening an image)"),
        kBodySize, p));
    c->addWidget(help::PageText(
        QStringLiteral("2) Draw the diagonal of the desired rectangle, then adjust if necessary."),
        kBodySize, p));
    c->addWidget(PictureRow(p, help::Picture(QStringLiteral("add_button.png"), p),
                            help::Picture(QStringLiteral("add_draw.png"), p)));
    c->addStretch(1);

    c = help::NewPage(book, QStringLiteral("RotateSplit"),
                      QStringLiteral("Hint 3: How to fine rotate a stamp?"));
    p = c->parentWidget();
    c->addWidget(help::PageText(
        QStringLiteral("Select stamp, then approach corner of stamp with your mouse (either from "
                       "inside or outside) until a rotation cursor appears. Drag to rotate now. "
                       "You can also resize during rotate."),
        kBodySize, p));
    c->addWidget(help::Picture(QStringLiteral("rotate.png"), p));
    c->addStretch(1);

    c = help::NewPage(book, QStringLiteral("Realign"),
                      QStringLiteral("Hint 4: How to quicky realign a stamp?"));
    p = c->parentWidget();
    c->addWidget(help::PageText(
        QStringLiteral("Hover your mouse above a stamp (on the right panel). These 2 rotation "
                       "buttons will appear. Click to rotate by 90 degrees."),
        kBodySize, p));
    c->addWidget(help::Picture(QStringLiteral("realign.png"), p));
    c->addStretch(1);

    c = help::NewPage(book, QStringLiteral("BrowseFolder"),
                      QStringLiteral("Hint 5: How to select output folder?"));
    p = c->parentWidget();
    c->addWidget(help::PageText(
        QStringLiteral("You can select the output folder (where the stamps will be placed) in "
                       "several ways.\r\n\r\n1) Click Options / Choose output folder\r\n\r\n2) "
                       "Click the Browse button or the folder name in the bottom right corner of "
                       "the application window"),
        kBodySize, p));
    c->addWidget(PictureRow(p, help::Picture(QStringLiteral("options_menu.png"), p),
                            help::Picture(QStringLiteral("browse.png"), p)));
    c->addStretch(1);

    c = help::NewPage(book, QStringLiteral("Hotkeys"), QStringLiteral("Hint 6: Hotkeys"));
    p = c->parentWidget();
    c->addWidget(help::PageText(
        QStringLiteral(
            "There are a few hotkeys to help you out:\r\n\r\nF1: Tutorial menu\r\nF3: "
            "Open file\r\nF4: Select output folder\r\nF5: Scan\r\n\r\nINSERT or F2: Add "
            "stamp\r\nDELETE: Delete stamp\r\n\r\nCtrl-S: Save all stamps\r\n\r\nCtrl-Z: "
            "Undo\r\nCtrl-Y or Ctrl-Shift-Z: Redo"),
        kBodySize, p));
    c->addStretch(1);

    // Index 6, the last page; "Next hint" goes from here back to page 0, and the Tutorials menu
    // has no item for this page.
    c = help::NewPage(book, QStringLiteral("Samples"),
                      QStringLiteral("Hint 7: How to load sample images"));
    p = c->parentWidget();
    c->addWidget(help::PageText(QStringLiteral("Click Tutorials / Load sample image X for demo"),
                                kBodySize, p));
    c->addWidget(help::Picture(QStringLiteral("samples_menu.png"), p));
    c->addStretch(1);
}

} // namespace

HintsPanel::HintsPanel(QWidget* parent) : QFrame(parent) {
    QVBoxLayout* column =
        help::FramePanel(this, QStringLiteral("hintsPanel"), QStringLiteral("Tilvane hints"));

    // The stack must exist and hold its pages before page, setPage or pageHeading run, since they
    // use it without a null check.
    hintPages_ =
        help::PageBook(this, column, QStringLiteral("hintBase"), QStringLiteral("hintPages"));
    BuildPages(hintPages_);

    auto* bottom = new QHBoxLayout;
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("bottomStrip"));
    // A plain QWidget paints a style-sheet background only with this attribute set.
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("QWidget#bottomStrip { background: white; }"));
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(6, 2, 6, 2);
    showOnStartupCheck_ = new QCheckBox(QStringLiteral("Show hints on startup"), strip);
    showOnStartupCheck_->setObjectName(QStringLiteral("showOnStartupCheck"));
    // Checked before the connect below, so this initial state does not emit showOnStartupChanged;
    // later changes, including ones from setShowOnStartup, do.
    showOnStartupCheck_->setChecked(true);
    showOnStartupCheck_->setStyleSheet(QStringLiteral("background: white;"));
    connect(showOnStartupCheck_, &QCheckBox::toggled, this, &HintsPanel::showOnStartupChanged);
    stripRow->addWidget(showOnStartupCheck_);
    bottom->addWidget(strip);
    bottom->addStretch(1);
    nextHintButton_ =
        MakeFlatButton(QStringLiteral("nextHintButton"), QStringLiteral("Next hint"), this);
    // Steps one page forward, wrapping from the last page to the first.
    connect(nextHintButton_, &QPushButton::clicked, this,
            [this] { setPage(NextHintPage(page())); });
    bottom->addWidget(nextHintButton_);
    closeHintsButton_ =
        MakeFlatButton(QStringLiteral("closeHintsButton"), QStringLiteral("Close"), this);
    // Close only hides the panel and keeps the page shown.
    connect(closeHintsButton_, &QPushButton::clicked, this, &QWidget::hide);
    bottom->addWidget(closeHintsButton_);
    column->addLayout(bottom);
    // The panel starts hidden until the window decides to show it.
    hide();
}

int HintsPanel::page() const {
    return hintPages_->currentIndex();
}

void HintsPanel::setPage(int page) {
    hintPages_->setCurrentIndex(page);
}

// findChild searches the whole page; a page without a label named pageHeadingLabel gives an empty
// string.
QString HintsPanel::pageHeading() const {
    const auto* heading =
        hintPages_->currentWidget()->findChild<QLabel*>(QStringLiteral("pageHeadingLabel"));
    return heading ? heading->text() : QString();
}

bool HintsPanel::showOnStartup() const {
    return showOnStartupCheck_->isChecked();
}

// Emits showOnStartupChanged only when the state actually changes.
void HintsPanel::setShowOnStartup(bool on) {
    showOnStartupCheck_->setChecked(on);
}

} // namespace tilvane::ui
