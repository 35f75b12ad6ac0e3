/*
 * Builds the troubleshooter bar and animates its height. `slide` takes a list of heights, drops
 * those already passed and starts the timer. Each `step` applies the next height until the list is
 * empty. It then leaves the bar open at its full 64 pixels or hidden, and emits `slideFinished`.
 * The list waits in `heights_` between ticks, so a later `slide` simply replaces it mid-way.
 */
#include "TroubleBar.h"

#include "ui/hints/HelpRules.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace tilvane::ui {

TroubleBar::TroubleBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("troubleBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#troubleBar { background: #2B579A; }"
                                 "QLabel { color: white; }"));
    setFixedHeight(64);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("Quick troubleshooter"), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-style: italic; font-size: 21px;"));
    row->addWidget(title);
    row->addSpacing(20);
    row->addWidget(new QLabel(QStringLiteral("What's the trouble?"), this));
    troubleCombo_ = new QComboBox(this);
    troubleCombo_->setObjectName(QStringLiteral("troubleCombo"));
    troubleCombo_->addItems({QStringLiteral("Stamps falsely detected or not detected"),
                             QStringLiteral("Selected scanner does not work"),
                             QStringLiteral("Multiple stamps in single split"),
                             QStringLiteral("Stamp  not recognized")});
    // No entry is chosen at first, so chosenTrouble() returns -1 until the user picks one.
    troubleCombo_->setCurrentIndex(-1);
    troubleCombo_->setMinimumWidth(280);
    row->addWidget(troubleCombo_);
    auto* advice = new QPushButton(QStringLiteral("See advice >>"), this);
    advice->setObjectName(QStringLiteral("seeAdviceButton"));
    connect(advice, &QPushButton::clicked, this, [this] { emit adviceRequested(chosenTrouble()); });
    row->addWidget(advice);
    row->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close troubleshooter"), this);
    close->setObjectName(QStringLiteral("closeBarButton"));
    connect(close, &QPushButton::clicked, this, &TroubleBar::closeRequested);
    row->addWidget(close);

    timer_.setInterval(kStepMs);
    connect(&timer_, &QTimer::timeout, this, &TroubleBar::step);
    // The bar starts hidden; slide(true) is what shows it.
    hide();
}

int TroubleBar::chosenTrouble() const {
    return troubleCombo_->currentIndex();
}

void TroubleBar::slide(bool open) {
    open_ = open;
    heights_ = TroubleBarSlide(open);
    if (open && isHidden()) {
        // A hidden bar grows from zero height, not from its fixed 64.
        setFixedHeight(0);
        show();
    }
    // Taking over a slide under way: go on from the height reached, not from the far end.
    const int now = isHidden() ? 0 : height();
    // At least one height is kept, so the timer always has a last step. For example, opening at 30
    // pixels drops every leading height of 30 or less.
    while (heights_.size() > 1 && (open ? heights_.front() <= now : heights_.front() >= now))
        heights_.removeFirst();
    // Closing a bar that is already hidden finishes at once, without ticking.
    if (!open && isHidden()) {
        heights_.clear();
        emit slideFinished(false);
        return;
    }
    timer_.start();
}

void TroubleBar::step() {
    if (heights_.isEmpty()) {
        timer_.stop();
        if (!open_)
            hide();
        // The full height is set back even after closing, because an opening from hidden starts
        // again at 0.
        setFixedHeight(64);
        emit slideFinished(open_);
        return;
    }
    // One height per tick; the next tick that finds the list empty ends the slide.
    setFixedHeight(heights_.takeFirst());
}

} // namespace tilvane::ui
