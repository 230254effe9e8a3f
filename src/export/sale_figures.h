#pragma once

#include "indexed_purchase.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

class Money;

// Hands every purchase of the shop to a visitor, in buyer-row order: the background index
// in the program, a folder of fixture cards in tests.
using PurchaseSource = std::function<void(const PurchaseVisitor&)>;

namespace Sales {

// "2500,00"; grouped: "2 500,00" (a no-break space between thousands, for the eye only).
QString formatMoney(const Money& sum, bool grouped = false);

// The purchase's date as yyyymmdd, or 0 when day, month or year cannot be read as one.
// Read without QDate, as reports take it for every purchase of the shop.
int purchaseDayKey(QStringView day, int month, QStringView year);
inline int dayKey(const QDate& d)
{
    return d.year() * 10000 + d.month() * 100 + d.day();
}
// The same as a date; invalid when it cannot be read.
QDate purchaseDate(QStringView day, int month, QStringView year);

// Items of a purchase: name and serial number alternate, a lone name at the end counts.
inline qsizetype itemCount(const QStringList& itemLines)
{
    return (itemLines.size() + 1) / 2;
}

// Both ends included.
struct Period
{
    QDate from;
    QDate to;
    bool contains(const QDate& d) const { return d >= from && d <= to; }
    static Period yearOf(const QDate& day) { return {QDate(day.year(), 1, 1), QDate(day.year(), 12, 31)}; }
};

inline constexpr char16_t kUndated[] = u"без даты";

} // namespace Sales
