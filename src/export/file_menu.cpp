#include "file_menu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

namespace FileMenu {

bool insertReportAction(QMainWindow* window, QAction* action)
{
    auto* menu = window->findChild<QMenu*>(QStringLiteral("File"));
    QAction* exit = window->findChild<QAction*>(QStringLiteral("FileExit"));
    if (!menu || !exit || !menu->actions().contains(exit))
        return false;
    // The group that opens after the card items' separator (the receipt, the export, the
    // report) ends at the next separator or at "Выход": the action joins it at its end,
    // whichever other module has put its items in the menu already.
    const QList<QAction*> actions = menu->actions();
    QAction* before = exit;
    bool inGroup = false;
    for (QAction* a : actions) {
        if (a == exit)
            break;
        if (inGroup && a->isSeparator()) {
            before = a;
            break;
        }
        if (a->objectName() == QStringLiteral("FileSep"))
            inGroup = true;
    }
    menu->insertAction(before, action);
    // Shortcuts of menu items work while the menu is closed only if the window has them.
    window->addAction(action);
    return true;
}

} // namespace FileMenu
