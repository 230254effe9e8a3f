#pragma once

#include "search_window.h"

struct Shop;
class WindowHost;

// Puts search into the main window: Правка -> "Поиск" (EditFound, Ctrl+F), and the
// progress of the card reading as a permanent label of the status bar.
void installSearch(WindowHost& host, Shop& shop, SearchWindow::OpenPurchase open);
