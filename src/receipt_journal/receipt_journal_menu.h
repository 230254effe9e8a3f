#pragma once

#include "services.h"
#include "shop.h"

class WindowHost;

// Adds Файл -> "Чеки за сегодня…" (FileReceiptsToday, Ctrl+J) to the File menu's output
// group: the receipts the journal holds for the clerk's today, from every till.
void installReceiptJournal(WindowHost& host, Shop& shop, const Services& services);
