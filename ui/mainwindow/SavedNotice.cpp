/*
 * A strip that tells the user how many stamps were just saved and where, with an "Open folder"
 * button. It starts hidden. showSaved remembers the folder, sets the text and its tooltip, shows
 * the strip and starts a single-shot timer that hides it again after kShownMs. The button opens
 * whatever folder the latest showSaved stored.
 */
#include "SavedNotice.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace tilvane::ui {

SavedNotice::SavedNotice(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("savedNotice"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#savedNotice { background: #E3F1E0; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 4, 2);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("savedNoticeLabel"));
    // Plain text, so a folder name is never read as markup.
    label_->setTextFormat(Qt::PlainText);
    // A long folder is cut in the middle of the line, not the button pushed out of it.
    label_->setMinimumWidth(0);
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(label_, 1);
    openButton_ = new QPushButton(QStringLiteral("Open folder"), this);
    openButton_->setObjectName(QStringLiteral("openFolderButton"));
    openButton_->setToolTip(QStringLiteral("Show the saved stamps in the file manager"));
    row->addWidget(openButton_);
    connect(openButton_, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder_)); });
    hideTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
    hide();
}

// One stamp reads "1 stamp saved to …". Any other count, zero included, reads for example "3
// stamps saved to …". The folder is shown with the platform's separators.
QString SavedNotice::text(int count, const QString& folder) {
    return (count == 1 ? QStringLiteral("1 stamp saved to ")
                       : QString::number(count) + QStringLiteral(" stamps saved to ")) +
           QDir::toNativeSeparators(folder);
}

void SavedNotice::showSaved(int count, const QString& folder) {
    folder_ = folder;
    label_->setText(text(count, folder));
    // The tooltip holds the full line, because a long folder may be cut off in the label.
    label_->setToolTip(label_->text());
    show();
    // Calling start again restarts the timer, so a second save keeps the strip up for the full
    // time again.
    hideTimer_.start(kShownMs);
}

} // namespace tilvane::ui
