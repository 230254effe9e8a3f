#pragma once

class QMainWindow;
class QStatusBar;

// Gives the window its status bar ("StatusBar") under the client area. A message shown
// there without a timeout stays until the clerk's next key press or click in the window,
// so a confirmation is read before it goes and never outlives the action it confirms.
// Permanent widgets of the bar stay.
QStatusBar* installStatusBar(QMainWindow* window);
