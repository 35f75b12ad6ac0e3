/*
 * Gives a dialog the shared progress-window appearance with fixed pixel geometry and style sheets,
 * places the caption and bar inside the outline, and centres the window. ApplyProgressLook must
 * run first, since CentreProgressWindow reads the window's size.
 */
#include "ui/progress/ProgressLook.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace tilvane::ui {

QFrame* ApplyProgressLook(QDialog& window) {
    window.setFixedSize(492, 97);
    // The selector is scoped by the dialog's own object name, so its children keep their own
    // background.
    window.setStyleSheet(
        QStringLiteral("QDialog#%1 { background: #2B579A; }").arg(window.objectName()));
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(17);
    window.setFont(font);

    auto* shape = new QFrame(&window);
    shape->setObjectName(QStringLiteral("outline"));
    // The inset is 8 on the left, top and bottom: 8 + 477 + 7 = 492 and 8 + 81 + 8 = 97.
    shape->setGeometry(8, 8, 477, 81);
    shape->setStyleSheet(
        QStringLiteral("QFrame#outline { border: 5px solid white; background: transparent; }"));
    return shape;
}

void PlaceProgressCaption(QLabel& caption, int width) {
    caption.setObjectName(QStringLiteral("progressLabel"));
    caption.setGeometry(19, 20, width, 24);
    caption.setStyleSheet(QStringLiteral("color: white;"));
}

void PlaceProgressBar(QProgressBar& bar, int width) {
    bar.setObjectName(QStringLiteral("progressBar"));
    bar.setGeometry(19, 49, width, 28);
    bar.setRange(0, 100);
    bar.setTextVisible(false);
    bar.setStyleSheet(QStringLiteral("QProgressBar { border: none; background: #2B579A; }"
                                     "QProgressBar::chunk { background: white; }"));
}

void CentreProgressWindow(QDialog& window) {
    const QWidget* owner = window.parentWidget();
    if (owner && owner->isVisible()) {
        const QPoint centre = owner->mapToGlobal(owner->rect().center());
        // Half the size is taken off the parent's global centre, so a centre at (600, 400) puts
        // the 492 x 97 window at (354, 352).
        window.move(centre.x() - window.width() / 2, centre.y() - window.height() / 2);
    } else if (const QScreen* screen = QApplication::primaryScreen()) {
        window.move(screen->availableGeometry().center() - window.rect().center());
    }
}

} // namespace tilvane::ui
