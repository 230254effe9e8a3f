#pragma once

#include "search_window.h"

class QMainWindow;
struct Shop;
class IndexLoader;

// Puts search into the main window: Правка -> "Поиск" (the window's action EditFound)
// made visible with Ctrl+F, and the progress of the card reading as a permanent label
// of the status bar.
void installSearch(QMainWindow& window, Shop& shop, IndexLoader& loader, SearchWindow::OpenPurchase open);
