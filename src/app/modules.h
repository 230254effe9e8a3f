#pragma once

#include "services.h"
#include "settings_values.h"

struct Shop;
class WindowHost;

// Plugs the receipt, the export, the report, the settings and the warranty terms into the
// main window, in the order their items stand in the File menu. The settings live for the
// whole run in `settings`; `shop` and `settings` must outlive the window.
void installModules(WindowHost& host, Shop& shop, AppSettings& settings, const Services& services);
