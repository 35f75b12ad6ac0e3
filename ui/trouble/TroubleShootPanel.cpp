/*
 * Builds the advice panel as a stack of four pages, one per trouble. The pages are added in the
 * order of the bar's list, so a trouble's index is its page index. The frame, heading and page
 * parts come from the help helpers. Buttons that lead elsewhere hide the panel before they emit
 * their signal. The "Try enhanced detection" buttons are kept in a list, so setEnhancedDetectionOn
 * can grey them all together.
 */
#include "TroubleShootPanel.h"

#include "ui/dialogs/FlatButton.h"
#include "ui/hints/HelpPanelParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tilvane::ui {

namespace {

// Type size of most advice text; the "Stamp not recognized" page uses 13.
constexpr int kBodySize = 15;

// Tooltip of a greyed "Try enhanced detection" button; TryEnhancedTip gives the one for the
// enabled state.
const QString kEnhancedOnTip =
    QStringLiteral("Enhanced detection is on (Options / Enhanced detection)");

} // namespace

TroubleShootPanel::TroubleShootPanel(QWidget* parent) : QFrame(parent) {
    QVBoxLayout* column = help::FramePanel(this, QStringLiteral("troubleShootPanel"),
                                           QStringLiteral("Tilvane troubleshooter"));
    advicePages_ =
        help::PageBook(this, column, QStringLiteral("adviceBase"), QStringLiteral("advicePages"));

    // Page 0. NewPage returns the page's layout, and every control on the page is parented to the
    // widget that holds it.
    QVBoxLayout* c = help::NewPage(advicePages_, QStringLiteral("MoreSplits"),
                                   QStringLiteral("Stamps falsely detected or not detected"));
    // The page widget that owns this page's controls, taken from the layout NewPage returned.
    QWidget* p = c->parentWidget();
    c->addWidget(help::PageText(
        QStringLiteral("This usually happens when stamps contain large areas with color similar to "
                       "the background, placed too close to each other or the background under "
                       "the stamps is not uniform. Please adjust the gaps between the stamps if "
                       "they are too close."),
        kBodySize, p));
    c->addWidget(help::PageText(
        QStringLiteral("Adjust stamp placement or background if necessary. If automatic detection "
                       "is still inaccurate, adjust/add/remove the stamps manually."),
        kBodySize, p));
    c->addWidget(makeTryEnhancedButton(QStringLiteral("tryEnhancedMoreSplitsButton"), p), 0,
                 Qt::AlignLeft);
    c->addStretch(1);

    // Page 1, for the bar's second trouble.
    c = help::NewPage(advicePages_, QStringLiteral("ScanError"),
                      QStringLiteral("Selected scanner returns an error"));
    p = c->parentWidget();
    c->addWidget(help::PageText(
        QStringLiteral("Most systems can scan through 2 protocols: TWAIN and WIA. Tilvane supports "
                       "both.\r\n\r\nTherefore if you can see multiple scanners in your scanner "
                       "setup dialog, please try each one before giving up."),
        kBodySize, p));
    auto* scanner =
        MakeFlatButton(QStringLiteral("openScannerButton"),
                       QStringLiteral("Click here to open scanner selection dialog now."), p);
    // The panel is already hidden when the signal's receivers run.
    connect(scanner, &QPushButton::clicked, this, [this] {
        hide();
        emit scannerSelectionRequested();
    });
    c->addWidget(scanner, 0, Qt::AlignLeft);
    c->addStretch(1);

    // Page 2. Like page 3 it ends without a stretch, and its buttons sit in one row at the bottom.
    c = help::NewPage(advicePages_, QStringLiteral("BigSplit"),
                      QStringLiteral("Multiple stamps in single split"));
    p = c->parentWidget();
    c->addWidget(help::PageText(
        QStringLiteral("You must leave a bit of space between your stamps when placing them on the "
                       "scanner's window. Also make sure they are not skewed in any "
                       "direction.\r\n\r\nIf the stamps are placed too close to each other, the "
                       "program may fail to detect them as separate objects. See figure below:"),
        kBodySize, p));
    c->addWidget(help::Picture(QStringLiteral("big_split.png"), p));
    // Stamps joined into one split are what the enhanced detector separates best; its button
    // shares the row of "Close" so the page keeps its height.
    auto* bigSplitButtons = new QHBoxLayout;
    bigSplitButtons->addWidget(
        makeTryEnhancedButton(QStringLiteral("tryEnhancedBigSplitButton"), p));
    bigSplitButtons->addStretch(1);
    auto* close2 =
        MakeFlatButton(QStringLiteral("closeBigSplitButton"), QStringLiteral("Close"), p);
    // Close only hides the panel; the page shown stays current for the next time the panel
    // appears.
    connect(close2, &QPushButton::clicked, this, &QWidget::hide);
    bigSplitButtons->addWidget(close2);
    c->addLayout(bigSplitButtons);

    // Page 3; its longer text is set at size 13 instead of kBodySize.
    c = help::NewPage(advicePages_, QStringLiteral("NotDetected"),
                      QStringLiteral("Stamp not recognized"));
    p = c->parentWidget();
    c->addWidget(help::PageText(
        QStringLiteral("The majority of your stamps are detected but a few are not? Here are the "
                       "possible reasons:\r\n\r\n1) Stamps are not well aligned: edges of your "
                       "stamps should be parallel with the scanner's edges.\r\n2) Stamp is not "
                       "rectangular\r\n3) Stamp is too similar color to the background\r\n\r\nIf "
                       "only a few stamps go undetected, the easiest way is to add them manually "
                       "with the Add Stamp button."),
        13, p));
    // Page 3 has no stretch, so its own Close button follows the picture directly.
    c->addWidget(help::Picture(QStringLiteral("not_detected.png"), p));
    auto* close3 =
        MakeFlatButton(QStringLiteral("closeNotDetectedButton"), QStringLiteral("Close"), p);
    connect(close3, &QPushButton::clicked, this, &QWidget::hide);
    c->addWidget(close3, 0, Qt::AlignRight);

    // A Close row under the whole stack, present whichever page is shown.
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto* close =
        MakeFlatButton(QStringLiteral("closeAdviceButton"), QStringLiteral("Close"), this);
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    bottom->addWidget(close);
    column->addLayout(bottom);
    // The panel starts hidden.
    hide();
}

// Makes a "Try enhanced detection" button on `page`, enabled and with the normal tooltip. Adding
// it to tryEnhancedButtons_ is what lets setEnhancedDetectionOn reach it later. Pages 0 and 2 each
// get one.
QPushButton* TroubleShootPanel::makeTryEnhancedButton(const QString& name, QWidget* page) {
    QPushButton* button = MakeFlatButton(name, QStringLiteral("Try enhanced detection"), page);
    button->setToolTip(TryEnhancedTip());
    // Hides before emitting, so the page behind the panel can show the new detection.
    connect(button, &QPushButton::clicked, this, [this] {
        hide();
        emit enhancedDetectionRequested();
    });
    tryEnhancedButtons_ << button;
    return button;
}

QString TroubleShootPanel::TryEnhancedTip() {
    return QStringLiteral("Find the stamps of this page again with Options / Enhanced detection");
}

// The enabled state and the tooltip are both set on every call, so calling with false after true
// fully restores the buttons.
void TroubleShootPanel::setEnhancedDetectionOn(bool on) {
    for (QPushButton* button : tryEnhancedButtons_) {
        button->setEnabled(!on);
        button->setToolTip(on ? kEnhancedOnTip : TryEnhancedTip());
    }
}

// The page index matches the bar's trouble index.
int TroubleShootPanel::page() const {
    return advicePages_->currentIndex();
}

void TroubleShootPanel::setPage(int page) {
    advicePages_->setCurrentIndex(page);
}

int TroubleShootPanel::pageCount() const {
    return advicePages_->count();
}

// The heading is looked up by object name among the current page's descendants. If no such label
// exists, an empty string is returned.
QString TroubleShootPanel::pageHeading() const {
    const auto* heading =
        advicePages_->currentWidget()->findChild<QLabel*>(QStringLiteral("pageHeadingLabel"));
    return heading ? heading->text() : QString();
}

} // namespace tilvane::ui
