#pragma once

class QDialog;
class QFrame;
class QLabel;
class QProgressBar;

namespace tilvane::ui {

/// The look every progress window shares: 492 x 97 on blue, white Verdana text and a white
/// outline around the contents. Gives `window` its size, background and font and returns
/// the outline frame, which lies behind the window's own controls.
QFrame* ApplyProgressLook(QDialog& window);

/// The caption line and the bar of a progress window, placed at their usual spots; the
/// widths differ with what else the window holds.
void PlaceProgressCaption(QLabel& caption, int width);
void PlaceProgressBar(QProgressBar& bar, int width);

/// Moves a progress window to the centre of its parent while the parent is visible, else to
/// the centre of the primary screen.
void CentreProgressWindow(QDialog& window);

} // namespace tilvane::ui
