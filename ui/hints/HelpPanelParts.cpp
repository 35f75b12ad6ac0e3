/*
 * Builds the help panels' widgets: FramePanel gives the blue frame and heading, PageBook adds the
 * white page stack under it, and NewPage, PageText and the picture helpers fill the pages. Each
 * helper parents what it creates to the widget it is given, so Qt's ownership frees them with the
 * panel.
 */
#include "HelpPanelParts.h"

#include <QLabel>
#include <QPixmap>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tilvane::ui::help {

namespace {
/// Width of a page's text: the panel less its frame and the page's margins.
constexpr int kTextWidth = 560;
} // namespace

QVBoxLayout* FramePanel(QWidget* panel, const QString& name, const QString& heading) {
    panel->setObjectName(name);
    panel->setFixedSize(600, 440);
    panel->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one panel, so its child widgets do not inherit the blue background.
    panel->setStyleSheet(QStringLiteral("QWidget#%1 { background: #2B579A; }").arg(name));
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(13);
    panel->setFont(font);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(8, 4, 8, 8);
    column->setSpacing(6);
    auto* title = new QLabel(heading, panel);
    title->setObjectName(name + QStringLiteral("Heading"));
    title->setStyleSheet(
        QStringLiteral("color: white; font-weight: bold; font-style: italic; font-size: 28px;"));
    column->addWidget(title);
    return column;
}

QStackedWidget* PageBook(QWidget* panel, QVBoxLayout* column, const QString& baseName,
                         const QString& bookName) {
    auto* base = new QWidget(panel);
    base->setObjectName(baseName);
    base->setAttribute(Qt::WA_StyledBackground);
    // The name-scoped selector keeps the white background off the page stack's children.
    base->setStyleSheet(QStringLiteral("QWidget#%1 { background: white; }").arg(baseName));
    auto* baseColumn = new QVBoxLayout(base);
    baseColumn->setContentsMargins(0, 0, 0, 0);
    auto* book = new QStackedWidget(base);
    book->setObjectName(bookName);
    // A stretch factor of 1 lets the book, and below its base in the panel's column, take all
    // height left after the heading.
    baseColumn->addWidget(book, 1);
    column->addWidget(base, 1);
    return book;
}

QVBoxLayout* NewPage(QStackedWidget* book, const QString& name, const QString& heading) {
    auto* page = new QWidget(book);
    page->setObjectName(name);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(10, 6, 10, 6);
    // The heading is always the page's first widget, above whatever the caller adds to the
    // returned column.
    column->addWidget(PageHeading(heading, page));
    // The page's index in the book is the order of the NewPage calls.
    book->addWidget(page);
    return column;
}

QLabel* PageHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("pageHeadingLabel"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #2B579A; font-size: 23px;"));
    return label;
}

QLabel* PageText(const QString& text, int pixelSize, QWidget* parent) {
    // The texts keep their Windows line breaks; a label wants plain ones.
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    auto* label = new QLabel(plain, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: #333333; font-size: %1px;").arg(pixelSize));
    // A notebook page does not ask its labels for the height their width needs; reserve it.
    label->ensurePolished();
    label->setMinimumHeight(label->heightForWidth(kTextWidth));
    return label;
}

QLabel* Picture(const QString& file, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Only the part before the first dot is kept; for example, "stamp.png" is named
    // "picture_stamp".
    label->setObjectName(QStringLiteral("picture_") + file.section(QLatin1Char('.'), 0, 0));
    // A file missing from the resources gives a null pixmap and an empty label.
    label->setPixmap(QPixmap(QStringLiteral(":/help/") + file));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QWidget* CaptionedPicture(const QString& file, const QString& caption, const QString& colour,
                          QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(Picture(file, box));
    auto* label = new QLabel(caption, box);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(colour));
    column->addWidget(label);
    return box;
}

} // namespace tilvane::ui::help
