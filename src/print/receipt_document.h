#pragma once

#include "receipt.h"
#include "settings_values.h"

class QPrinter;

namespace ReceiptDocument {

// The page size and margins of the paper setting.
void setUpPrinter(QPrinter& printer, ReceiptPaper paper);

// Lays the receipt out on the printer's pages, in the type sizes of the paper setting, and
// prints it. A long item table goes on over the next pages with its heading repeated.
void print(const Receipt& receipt, ReceiptPaper paper, QPrinter& printer);

} // namespace ReceiptDocument
