#pragma once

#include "services.h"
#include "settings_values.h"
#include "shop.h"

class WindowHost;

// Adds Файл -> "Гарантийный талон…" (FileWarrantyCard, Ctrl+G) to the File menu's output
// group, below the receipt. It is enabled while the window has a purchase to print, and
// opens the print preview of its талон with the shop's details, paper and conditions from
// `settings` and the periods of Garantiya.ini.
void installWarrantyCardPrinting(WindowHost& host, Shop& shop, const AppSettings& settings, const Services& services);
