#include "menu_groups.h"

#include <QAction>
#include <QMenu>

MenuGroups::MenuGroups(QWidget* window, QMenu* file, QAction* exit, QMenu* edit, QMenu* help)
    : m_window(window)
    , m_file(file)
    , m_exit(exit)
    , m_edit(edit)
    , m_help(help)
    , m_outputEnd(exit)
{
}

void MenuGroups::add(MenuGroup group, QAction* action)
{
    switch (group) {
    case MenuGroup::FileOutput:
        m_file->insertAction(m_outputEnd, action);
        break;
    case MenuGroup::FileSettings:
        // The separators come with the first item, so a menu without settings has none.
        if (!m_settingsEnd) {
            m_outputEnd = m_file->insertSeparator(m_exit);
            m_outputEnd->setObjectName(QStringLiteral("FileSettingsSep"));
            m_settingsEnd = m_file->insertSeparator(m_exit);
            m_settingsEnd->setObjectName(QStringLiteral("FileExitSep"));
        }
        m_file->insertAction(m_settingsEnd, action);
        break;
    case MenuGroup::Edit:
        m_edit->addAction(action);
        break;
    case MenuGroup::Help:
        m_help->addAction(action);
        break;
    }
    // A menu item's shortcut works while its menu is closed only if the window has it too.
    m_window->addAction(action);
}
