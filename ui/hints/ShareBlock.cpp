/*
 * Builds the share block: a two-line blue label above a row of three small letter buttons, each
 * opening the share page that core::ShareUrl gives for one network in the default browser through
 * QDesktopServices. The trailing stretch keeps the buttons packed to the left. Every button shares
 * the same hover and pressed colours and differs only in its name, letter, base colour, tooltip
 * and URL.
 */
#include "ShareBlock.h"

#include "core/ProductSite.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tilvane::ui {

namespace {

// The URL is captured by value, so the lambda does not depend on the caller's string after this
// returns.
QToolButton* ShareButton(const QString& name, const QString& letter, const QString& colour,
                         const QString& hint, const QString& url, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(letter);
    button->setToolTip(hint);
    button->setFixedSize(28, 24);
    // Without focus, a click does not take keyboard focus from the widget the user was working in.
    button->setFocusPolicy(Qt::NoFocus);
    // Only the base background comes from `colour` through %1; hover and pressed colours are the
    // same for all three buttons.
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: white; border: none;"
                                         " font-weight: bold; font-size: 13px; }"
                                         "QToolButton:hover { background: #3E6DB5; }"
                                         "QToolButton:pressed { background: #DD542A; }")
                              .arg(colour));
    // The connection's context is `parent`, so it ends when the block is destroyed.
    QObject::connect(button, &QToolButton::clicked, parent,
                     [url] { QDesktopServices::openUrl(QUrl::fromEncoded(url.toLatin1())); });
    return button;
}

} // namespace

ShareBlock::ShareBlock(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("shareBlock"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(4);
    auto* text = new QLabel(QStringLiteral("Happy with the results?\nTell your friends!"), this);
    text->setStyleSheet(QStringLiteral("color: #2B579A; font-size: 11px;"));
    column->addWidget(text);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(ShareButton(QStringLiteral("shareFacebookButton"), QStringLiteral("f"),
                               QStringLiteral("#3B5998"), QStringLiteral("Facebook"),
                               core::ShareUrl(core::ShareNetwork::snFacebook), this));
    row->addWidget(ShareButton(QStringLiteral("shareTwitterButton"), QStringLiteral("t"),
                               QStringLiteral("#1DA1F2"), QStringLiteral("Twitter"),
                               core::ShareUrl(core::ShareNetwork::snTwitter), this));
    row->addWidget(ShareButton(QStringLiteral("shareGoogleButton"), QStringLiteral("g+"),
                               QStringLiteral("#DB4437"), QStringLiteral("Google+"),
                               core::ShareUrl(core::ShareNetwork::snGooglePlus), this));
    row->addStretch(1);
    column->addLayout(row);
}

} // namespace tilvane::ui
