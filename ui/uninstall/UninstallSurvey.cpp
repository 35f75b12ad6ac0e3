/*
 * The uninstall survey dialog: one reason from a radio list, optional details and e-mail, then a
 * browser opened on the feedback address. Until the user writes something, the details box shows a
 * bracketed prompt for the chosen reason. `settingText_` marks the dialog's own writes to the box
 * so onDetailsChanged ignores them. `detailsWritten_` tells the prompt apart from user text. The
 * event filter clears the prompt, onDetailsChanged clips the text to the limit, and refreshDetails
 * keeps the counter.
 */
#include "UninstallSurvey.h"

#include "core/ProductSite.h"
#include "ui/uninstall/SurveyText.h"

#include <QButtonGroup>
#include <QDesktopServices>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace tilvane::ui {

namespace {

// One prompt per reason, in the order of reasons(), looked up by the reason's index.
QStringList Prompts() {
    return {
        QStringLiteral("Trust issues? No need for such software? Reinstalling? Upgrading?"),
        QStringLiteral("Describe the features you are missing."),
        QStringLiteral("Which fileformat is missing? Maybe you want to preset the file size or "
                       "resolution of the output?"),
        QStringLiteral("How much would you pay for it? What feature would you convince to pay the "
                       "current price?"),
        QStringLiteral("Scanner wasn't recognized? Errors popped up and stopped you? Please "
                       "describe how to reproduce the problem."),
        QStringLiteral("Which feature was not clear?"),
        QStringLiteral("What kind of stamps were you scanning? What happened?"),
        QStringLiteral("What is the software you found?"),
    };
}

QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The order matters: an answer's index is its radio button's id and the value `c` in the feedback
// address.
QStringList UninstallSurvey::reasons() {
    return {
        QStringLiteral("Other reason / reinstalling / just purchased / don't need"),
        QStringLiteral("I need more features"),
        QStringLiteral("File format I need is missing"),
        QStringLiteral("Too expensive for me"),
        QStringLiteral("Encountered a bug or problem"),
        QStringLiteral("Not easy to use / didn't understand how to use"),
        QStringLiteral("Automatic detection was not accurate enough"),
        QStringLiteral("Competing product better"),
    };
}

UninstallSurvey::UninstallSurvey(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("uninstallSurvey"));
    setWindowTitle(QStringLiteral("Please tell us why you chose to uninstall Tilvane"));
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(13);
    setFont(font);
    setFixedSize(483, 508);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);

    auto* group = new QGroupBox(QStringLiteral(" Choose one answer "), this);
    group->setObjectName(QStringLiteral("reasonGroup"));
    auto* groupColumn = new QVBoxLayout(group);
    groupColumn->setSpacing(2);
    reasonGroup_ = new QButtonGroup(this);
    const QStringList reasonTexts = reasons();
    for (int i = 0; i < reasonTexts.size(); ++i) {
        auto* radio = new QRadioButton(reasonTexts[i], group);
        radio->setObjectName(QStringLiteral("reasonButton%1").arg(i));
        // The id is the list index, so checkedId() is the reason index, or -1 while no answer is
        // checked.
        reasonGroup_->addButton(radio, i);
        groupColumn->addWidget(radio);
    }
    // While the user has not written anything, choosing a reason swaps in that reason's prompt.
    connect(reasonGroup_, &QButtonGroup::idClicked, this, [this] { refreshDetails(); });
    column->addWidget(group);

    column->addWidget(MakeLabel(QStringLiteral("detailsCaption"),
                                QStringLiteral("Please tell us some details, we strive to help "
                                               "or improve:"),
                                this));
    detailsEdit_ = new QPlainTextEdit(this);
    detailsEdit_->setObjectName(QStringLiteral("detailsEdit"));
    detailsEdit_->setFixedSize(460, 65);
    detailsEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The filter sees the box's focus and key events before the box does, so it can clear the
    // prompt in time.
    detailsEdit_->installEventFilter(this);
    connect(detailsEdit_, &QPlainTextEdit::textChanged, this, &UninstallSurvey::onDetailsChanged);
    column->addWidget(detailsEdit_);
    charactersLeftLabel_ = MakeLabel(QStringLiteral("charactersLeftLabel"), QString(), this);
    charactersLeftLabel_->setStyleSheet(QStringLiteral("font-style: italic; font-size: 12px;"));
    column->addWidget(charactersLeftLabel_);

    column->addWidget(MakeLabel(QStringLiteral("emailCaption"),
                                QStringLiteral("Your email address (optional). If we can help, "
                                               "we'll get back to you:"),
                                this));
    emailEdit_ = new QLineEdit(this);
    emailEdit_->setObjectName(QStringLiteral("emailEdit"));
    emailEdit_->setMaxLength(100);
    column->addWidget(emailEdit_);

    auto* notice = MakeLabel(
        QStringLiteral("submitNotice"),
        QStringLiteral("Completing the uninstall process will submit this form by opening your "
                       "default web browser.\nYour email address and feedback is handled "
                       "confidentally."),
        this);
    notice->setAlignment(Qt::AlignRight);
    notice->setStyleSheet(QStringLiteral("font-size: 11px;"));
    column->addWidget(notice);
    column->addStretch(1);

    proceedButton_ = new QPushButton(QStringLiteral("Complete uninstall"), this);
    proceedButton_->setObjectName(QStringLiteral("proceedButton"));
    // The button is not auto-default, so the survey is completed by clicking it, not by Enter from
    // another field.
    proceedButton_->setAutoDefault(false);
    connect(proceedButton_, &QPushButton::clicked, this, &UninstallSurvey::onProceedClicked);
    column->addWidget(proceedButton_, 0, Qt::AlignRight);
    // Fills in the first prompt and the counter before the dialog is ever shown.
    refreshDetails();
}

// The checked reason is not reset, so the prompt follows whatever answer is still checked. exec
// blocks until the dialog is accepted or closed.
void UninstallSurvey::showUninstall() {
    detailsWritten_ = false;
    // The guard keeps this clearing from counting as user text.
    settingText_ = true;
    detailsEdit_->clear();
    settingText_ = false;
    emailEdit_->clear();
    refreshDetails();
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    exec();
}

int UninstallSurvey::chosenReason() const {
    return reasonGroup_->checkedId();
}

void UninstallSurvey::refreshDetails() {
    if (detailsWritten_) {
        charactersLeftLabel_->setText(CharactersLeftCaption(detailsEdit_->toPlainText()));
        return;
    }
    const int reason = chosenReason();
    settingText_ = true;
    // For example, reason 1 shows "[Describe the features you are missing.]".
    detailsEdit_->setPlainText(reason < 0 ? QStringLiteral("[Choose an answer above first]")
                                          : QStringLiteral("[") + Prompts().value(reason) +
                                                QStringLiteral("]"));
    settingText_ = false;
    // The prompt is not counted, so the caption shows the full limit, "300 characters left".
    charactersLeftLabel_->setText(CharactersLeftCaption(QString()));
}

void UninstallSurvey::onDetailsChanged() {
    if (settingText_)
        return;
    // Typing, pasting and dropping all count as the user's own text; the box takes no more
    // than the limit.
    detailsWritten_ = true;
    const QString text = detailsEdit_->toPlainText();
    const QString clipped = ClipSurveyText(text);
    // The clipped text is a prefix, so equal sizes mean nothing was cut.
    if (clipped.size() != text.size()) {
        settingText_ = true;
        detailsEdit_->setPlainText(clipped);
        settingText_ = false;
        // Moves the cursor to the end of the clipped text, so typing goes on from there.
        detailsEdit_->moveCursor(QTextCursor::End);
    }
    // `detailsWritten_` is now true, so this only updates the counter.
    refreshDetails();
}

bool UninstallSurvey::eventFilter(QObject* watched, QEvent* event) {
    if (watched == detailsEdit_) {
        // The prompt goes as soon as the user enters the box, or types into it without
        // having entered it (focus given while the window was not active).
        const bool entering =
            event->type() == QEvent::FocusIn || (event->type() == QEvent::KeyPress &&
                                                 !static_cast<QKeyEvent*>(event)->text().isEmpty());
        if (entering && !detailsWritten_) {
            // Clearing emits textChanged; the guard keeps that from marking the box as written.
            // The key press then still reaches the box, so its character lands in an empty box.
            settingText_ = true;
            detailsEdit_->clear();
            settingText_ = false;
        } else if (event->type() == QEvent::KeyRelease) {
            // Any key release in the box, even one without text, marks the details as written.
            detailsWritten_ = true;
            refreshDetails();
        }
    }
    // The base filter is returned, so no event is swallowed here.
    return QDialog::eventFilter(watched, event);
}

void UninstallSurvey::onProceedClicked() {
    const int reason = chosenReason();
    if (reason < 0) {
        QMessageBox::warning(this, QStringLiteral("Warning"),
                             QStringLiteral("Please select a reason. Thank you."), QMessageBox::Ok);
        return;
    }
    std::optional<QString> details;
    // The prompt is never sent: without written text, `t` is left out of the address.
    if (detailsWritten_)
        details = detailsEdit_->toPlainText();
    const QString url = FeedbackUrl(core::ProductWebSite(), reason, emailEdit_->text(), details);
    // FeedbackUrl has already percent-encoded the query values, so the string is read as already
    // encoded.
    QDesktopServices::openUrl(QUrl::fromEncoded(url.toLatin1()));
    // The dialog closes as accepted only after the browser has been asked to open the address.
    accept();
}

} // namespace tilvane::ui
