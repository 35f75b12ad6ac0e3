#pragma once

#include <QString>

class QLabel;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace tilvane::ui {

/// Pieces shared by the hints and troubleshooter panels: the blue frame with a heading, and
/// the headings, texts and pictures of their pages.
namespace help {

/// Sets up `panel` as a floating help panel: `size` pixels, blue frame, white bold italic
/// heading at the top. Returns the layout that the panel's content and buttons go into.
QVBoxLayout* FramePanel(QWidget* panel, const QString& name, const QString& heading);

/// The white area under the panel's heading holding its pages, added to `column` (the layout
/// FramePanel returned) to take the panel's free height. `baseName` and `bookName` name the
/// area and the page stack.
QStackedWidget* PageBook(QWidget* panel, QVBoxLayout* column, const QString& baseName,
                         const QString& bookName);

/// Adds a page named `name` to `book`, with `heading` at its top. Returns the page's layout
/// for the caller's content; the page is its parent widget.
QVBoxLayout* NewPage(QStackedWidget* book, const QString& name, const QString& heading);

QLabel* PageHeading(const QString& text, QWidget* parent);
QLabel* PageText(const QString& text, int pixelSize, QWidget* parent);
/// A picture from the program's resources (":/help/<file>").
QLabel* Picture(const QString& file, QWidget* parent);
/// A picture with a bold coloured caption under it.
QWidget* CaptionedPicture(const QString& file, const QString& caption, const QString& colour,
                          QWidget* parent);

} // namespace help
} // namespace tilvane::ui
