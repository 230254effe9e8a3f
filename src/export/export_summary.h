#pragma once

#include "card_reading.h"
#include "purchase_export.h"

#include <QString>

// The closing message of an export: what was written, when the cards were read, and which
// cards were left out and why, so that a short file is never taken for the whole shop.
namespace ExportSummary {

// Names shown for each reason at most; the rest are counted.
constexpr int kNamesShown = 5;

QString text(const PurchaseExport::Counts& counts, const CardReading& reading);

} // namespace ExportSummary
