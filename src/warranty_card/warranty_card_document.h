#pragma once

#include "settings_values.h"
#include "warranty_card.h"

class QPrinter;

namespace WarrantyCardDocument {

// A талон is a sheet to keep: on a till roll's setting it goes on A5.
ReceiptPaper paperFor(ReceiptPaper receiptPaper);

// The page size and margins of the paper, A4 or A5.
void setUpPrinter(QPrinter& printer, ReceiptPaper paper);

// Lays the талон out on the printer's pages and prints it: the sale, the conditions, the
// seller's signature, then the tear-off coupons.
void print(const WarrantyCard& card, ReceiptPaper paper, QPrinter& printer);

} // namespace WarrantyCardDocument
