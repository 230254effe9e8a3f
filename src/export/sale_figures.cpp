/*
 * Formats sums and reads purchase dates for the export by handing the work to Money and
 * PurchaseDate.
 */
#include "sale_figures.h"

#include "money.h"
#include "purchase_date.h"

namespace Sales {

QString formatMoney(const Money& sum, bool grouped)
{
    // Without grouping, a null character is passed as separator.
    return sum.toString(grouped ? QChar(0x00A0) : QChar());
}

int purchaseDayKey(QStringView day, int month, QStringView year)
{
    return PurchaseDate::dayKey(day, month, year);
}

QDate purchaseDate(QStringView day, int month, QStringView year)
{
    return PurchaseDate::date(day, month, year);
}

} // namespace Sales
