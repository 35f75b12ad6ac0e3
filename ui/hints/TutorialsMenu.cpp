/*
 * Creates the Tutorials menu, owned by `owner`, and fills the struct with pointers to its actions
 * so the window can connect them. The actions come in groups split by separators: online tutorial,
 * the two sample images, the troubleshooter check item, the "show hints" check item, six hint
 * pages, then Cancel. Their handlers and the checked state of the two check items are left to the
 * caller.
 */
#include "TutorialsMenu.h"

#include "ui/commands/MainMenus.h"

#include <QAction>
#include <QMenu>

namespace tilvane::ui {

namespace {
// Sets each action's object name so it can be found by name.
QAction* Item(QMenu* menu, const QString& name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}
} // namespace

TutorialsMenu::TutorialsMenu(QWidget* owner) {
    tutorialsMenu = new QMenu(owner);
    tutorialsMenu->setObjectName(QStringLiteral("tutorialsMenu"));
    tutorialsMenu->setStyleSheet(FlatMenuStyle());
    QMenu* m = tutorialsMenu;
    onlineTutorialAction = Item(m, QStringLiteral("onlineTutorialAction"),
                                QStringLiteral("Launch online tutorial page"));
    m->addSeparator();
    sample1Action = Item(m, QStringLiteral("sample1Action"), QStringLiteral("Load sample image 1"));
    sample2Action = Item(m, QStringLiteral("sample2Action"), QStringLiteral("Load sample image 2"));
    m->addSeparator();
    troubleshooterAction = Item(m, QStringLiteral("troubleshooterAction"),
                                QStringLiteral("Show quick troubleshooter"));
    troubleshooterAction->setCheckable(true);
    m->addSeparator();
    showHintsAction =
        Item(m, QStringLiteral("showHintsAction"), QStringLiteral("Show hints on startup"));
    showHintsAction->setCheckable(true);
    m->addSeparator();
    // Must have at least as many entries as `captions`, because the loop below runs over
    // captions.size() and indexes this array with the same i.
    const char* const names[] = {"hintImproveAction", "hintAddSplitAction", "hintRotateAction",
                                 "hintRealignAction", "hintBrowseAction",   "hintHotkeysAction"};
    const QStringList captions = {QStringLiteral("How to improve accuracy"),
                                  QStringLiteral("How to add a split manually"),
                                  QStringLiteral("How to fine rotate a split"),
                                  QStringLiteral("How to quickly realign a split"),
                                  QStringLiteral("How to select output folder"),
                                  QStringLiteral("List of hotkeys")};
    // Fills hintPages in HintPage order, so item i opens hints page i (0 to 5); the samples page
    // has no item.
    for (int i = 0; i < captions.size(); ++i)
        hintPages << Item(m, QString::fromLatin1(names[i]), captions[i]);
    m->addSeparator();
    // Not stored: choosing it only closes the menu.
    Item(m, QStringLiteral("tutorialsCancelAction"), QStringLiteral("Cancel"));
}

} // namespace tilvane::ui
