#pragma once

#include "search_index.h"
#include "warranty_terms.h"

#include <QDate>
#include <QString>

namespace Warranty {

struct ItemStatus
{
    QString text; // the column
    QString full; // its tool tip
};

// The warranty column of a search result: the status of an item row from what the index
// holds, no card read; empty for a purchase without items and for a buyer without purchases.
ItemStatus itemStatus(const SearchIndex::Line& line, bool itemRow, const WarrantyTerms& terms, const QDate& today);

} // namespace Warranty
