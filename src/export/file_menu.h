#pragma once

class QAction;
class QMainWindow;

namespace FileMenu {

// Puts an action of the reports group into the window's File menu: the group sits just
// above "Выход", closed off from it by a separator. False when the window has no such menu.
bool insertReportAction(QMainWindow* window, QAction* action);

} // namespace FileMenu
