#pragma once

#include "search_window.h"

class QMainWindow;
struct Declare;
class IndexLoader;

// Puts search into the main window: Правка -> "Поиск" (the window's action EditFound)
// made visible with Ctrl+F, and the progress of the card reading as a permanent label
// of the status bar.
void installSearch(QMainWindow& window, Declare& declare, IndexLoader& loader, SearchWindow::OpenPurchase open);
