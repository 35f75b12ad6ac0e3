/*
 * Builds the dialogs' flat push buttons, all sharing one style sheet whose state colours rely on
 * the button taking focus only by Tab.
 */
#include "FlatButton.h"

#include <QPushButton>

namespace tilvane::ui {

namespace {

// Later rules win: pressed and focused over hover, disabled over everything.
const QString kFlatButtonStyle = QStringLiteral(
    "QPushButton { background: #2B579A; color: #F0E7E0; border: none; font-family: Verdana;"
    " padding: 6px 20px; min-width: 60px; }"
    "QPushButton:hover { background: #3E6DB5; }"
    "QPushButton:pressed, QPushButton:focus { background: #DD542A; }"
    "QPushButton:disabled { color: #8D9FBD; background: #2B579A; }");

} // namespace

QPushButton* MakeFlatButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Tab-only focus keeps the orange :focus rule from sticking after a mouse click.
    button->setFocusPolicy(Qt::TabFocus);
    button->setStyleSheet(kFlatButtonStyle);
    return button;
}

} // namespace tilvane::ui
