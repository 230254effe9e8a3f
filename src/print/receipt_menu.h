#pragma once

#include "services.h"
#include "settings_values.h"
#include "shop.h"

class WindowHost;

// Adds Файл -> "Печать чека…" (FilePrint, Ctrl+P) to the File menu's output group. It is
// enabled while the window has a purchase to print, and opens the print preview of its
// receipt with the shop's details and paper from `settings`.
void installReceiptPrinting(WindowHost& host, Shop& shop, const AppSettings& settings, const Services& services);
