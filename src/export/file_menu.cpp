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
    const QString separatorName = QStringLiteral("FileSepReports");
    QAction* separator = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->objectName() == separatorName)
            separator = a;
    }
    if (!separator) {
        separator = menu->insertSeparator(exit);
        separator->setObjectName(separatorName);
    }
    menu->insertAction(separator, action);
    // Shortcuts of menu items work while the menu is closed only if the window has them.
    window->addAction(action);
    return true;
}

} // namespace FileMenu
