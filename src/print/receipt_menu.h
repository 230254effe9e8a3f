#pragma once

#include "declare.h"
#include "services.h"
#include "settings_values.h"

class frmForma;

// Adds Файл -> "Печать чека…" (Ctrl+P) in front of the item "FileExit". It is enabled
// while the window has a purchase to print, and opens the print preview of its receipt
// with the shop's details and paper from `settings`.
void installReceiptPrinting(frmForma& window, Declare& declare, const AppSettings& settings, const Services& services);
