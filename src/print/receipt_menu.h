#pragma once

#include "shop.h"
#include "services.h"
#include "settings_values.h"

class MainWindow;

// Adds Файл -> "Печать чека…" (Ctrl+P) in front of the item "FileExit". It is enabled
// while the window has a purchase to print, and opens the print preview of its receipt
// with the shop's details and paper from `settings`.
void installReceiptPrinting(MainWindow& window, Shop& shop, const AppSettings& settings, const Services& services);
