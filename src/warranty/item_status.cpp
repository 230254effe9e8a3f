#include "item_status.h"

namespace Warranty {

ItemStatus itemStatus(const SearchIndex::Line& line, bool itemRow, const WarrantyTerms& terms, const QDate& today)
{
    if (!itemRow)
        return {};
    const Status s = statusOf(line.day, line.month, line.year, terms.termOf(line.goods), today);
    ItemStatus out;
    out.text = statusText(s);
    // The same text shared unless the window adds to it.
    out.full = s.inWindow ? fullStatusText(s) : out.text;
    return out;
}

} // namespace Warranty
