#pragma once

#include <QDate>
#include <QStringView>

// A purchase's date as a card stores it: day text, 0-based month, year text.
namespace PurchaseDate {

// yyyymmdd, or 0 when day, month or year cannot be read as one day of the calendar:
// day and year whole numbers (blanks around them allowed, at most 2 and 4 digits).
// Read without QDate, as reports take it for every purchase of the shop.
int dayKey(QStringView day, int month, QStringView year);

// The same as a date; invalid when it cannot be read.
QDate date(QStringView day, int month, QStringView year);

} // namespace PurchaseDate
