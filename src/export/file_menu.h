#pragma once

class QAction;
class QMainWindow;

namespace FileMenu {

// Puts an action at the end of the File menu's group of printing and reports, below the
// card items' separator and above "Выход" (or the separator before the settings). False
// when the window has no such menu.
bool insertReportAction(QMainWindow* window, QAction* action);

} // namespace FileMenu
