#pragma once

#include "window_host.h"

class QAction;
class QMenu;
class QWidget;

// The main window's menu groups, placed around the window's own items.
class MenuGroups
{
public:
    // `exit` is the last item of `file`; `window` takes the shortcuts.
    MenuGroups(QWidget* window, QMenu* file, QAction* exit, QMenu* edit, QMenu* help);

    void add(MenuGroup group, QAction* action);

private:
    QWidget* m_window;
    QMenu* m_file;
    QAction* m_exit;
    QMenu* m_edit;
    QMenu* m_help;
    // Where FileOutput ends: "Выход", or the separator above the settings once they are there.
    QAction* m_outputEnd;
    // The separator below the settings, once they are there.
    QAction* m_settingsEnd = nullptr;
};
