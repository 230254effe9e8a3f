#include "item_status.h"

namespace Warranty {

QString itemStatus(const SearchIndex::Line& line, bool itemRow, const WarrantyTerms& terms, const QDate& today)
{
    if (!itemRow)
        return QString();
    return statusText(statusOf(line.day, line.month, line.year, terms.termOf(line.goods), today));
}

} // namespace Warranty
