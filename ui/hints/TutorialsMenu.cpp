#include "TutorialsMenu.h"

#include "ui/commands/MainMenus.h"

#include <QAction>
#include <QMenu>

namespace tilvane::ui {

namespace {
QAction* Item(QMenu* menu, const QString& name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}
} // namespace

TutorialsMenu::TutorialsMenu(QWidget* owner) {
    pmTutorials = new QMenu(owner);
    pmTutorials->setObjectName(QStringLiteral("pmTutorials"));
    pmTutorials->setStyleSheet(FlatMenuStyle());
    QMenu* m = pmTutorials;
    mnuOnlineTutorial =
        Item(m, QStringLiteral("mnuOnlineTutorial"), QStringLiteral("Launch online tutorial page"));
    m->addSeparator();
    mnuSample1 = Item(m, QStringLiteral("mnuSample1"), QStringLiteral("Load sample image 1"));
    mnuSample2 = Item(m, QStringLiteral("mnuSample2"), QStringLiteral("Load sample image 2"));
    m->addSeparator();
    mnuTrouble = Item(m, QStringLiteral("mnuTrouble"), QStringLiteral("Show quick troubleshooter"));
    mnuTrouble->setCheckable(true);
    m->addSeparator();
    mnuShowHints = Item(m, QStringLiteral("mnuShowHints"), QStringLiteral("Show hints on startup"));
    mnuShowHints->setCheckable(true);
    m->addSeparator();
    const char* const names[] = {"mnuHintImprove", "mnuHintAddSplit", "mnuHintRotate",
                                 "mnuHintRealign", "mnuHintBrowse",   "mnuHintHotkeys"};
    const QStringList captions = {QStringLiteral("How to improve accuracy"),
                                  QStringLiteral("How to add a split manually"),
                                  QStringLiteral("How to fine rotate a split"),
                                  QStringLiteral("How to quickly realign a split"),
                                  QStringLiteral("How to select output folder"),
                                  QStringLiteral("List of hotkeys")};
    for (int i = 0; i < captions.size(); ++i)
        hintPages << Item(m, QString::fromLatin1(names[i]), captions[i]);
    m->addSeparator();
    Item(m, QStringLiteral("mnuTutorialsCancel"), QStringLiteral("Cancel"));
}

} // namespace tilvane::ui
