#pragma once

#include "search_window.h"

struct Shop;
class ClockService;
class WindowHost;

// Puts search into the main window: Правка -> "Поиск" (EditFound, Ctrl+F), and the
// progress of the card reading as a permanent label of the status bar. The warranty
// column counts from `clock`'s today. Returns the search window, for the actions on a found item.
SearchWindow* installSearch(WindowHost& host, Shop& shop, const ClockService& clock, SearchWindow::OpenPurchase open);
