#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace tilvane::ui {

/// A dialog button drawn as a flat blue panel: lighter under the pointer, orange while pressed
/// or after it was entered with the keyboard (Tab), greyed text when disabled. A mouse click
/// does not take the keyboard focus, so the panel turns back to normal when the button is
/// released.
QPushButton* MakeFlatButton(const QString& name, const QString& caption, QWidget* parent);

} // namespace tilvane::ui
