/*
 * Turns a stored day, 0-based month and year into one integer that sorts by date, or into a QDate.
 * dayKey does the checking with plain arithmetic, and date only takes its key apart, so both
 * accept the same input. A key of 0 means unreadable and becomes an invalid QDate.
 */
#include "purchase_date.h"

namespace {

// A whole number of at most `maxDigits` digits, blanks around it allowed; -1 otherwise.
int smallNumber(QStringView text, int maxDigits)
{
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p != end && (*p == u' ' || *p == u'\t'))
        ++p;
    const char16_t* const start = p;
    int value = 0;
    while (p != end && *p >= u'0' && *p <= u'9') {
        // Leading zeros count too, so "007" is refused as a day; the limit also keeps value from
        // overflowing.
        if (p - start >= maxDigits)
            return -1;
        value = value * 10 + (*p - u'0');
        ++p;
    }
    if (p == start)
        return -1;
    while (p != end && (*p == u' ' || *p == u'\t'))
        ++p;
    return p == end ? value : -1;
}

// The month is 1-based here and must be 1..12, as it indexes the table.
int daysIn(int month, int year)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

} // namespace

namespace PurchaseDate {

int dayKey(QStringView day, int month, QStringView year)
{
    if (month < 0 || month > 11)
        return 0;
    const int d = smallNumber(day, 2);
    const int y = smallNumber(year, 4);
    if (d < 1 || y < 1 || d > daysIn(month + 1, y))
        return 0;
    // Day "5", month 0, year "2024" give 20240105; year "24" stays the year 24.
    return y * 10000 + (month + 1) * 100 + d;
}

QDate date(QStringView day, int month, QStringView year)
{
    const int key = dayKey(day, month, year);
    return key ? QDate(key / 10000, key / 100 % 100, key % 100) : QDate();
}

} // namespace PurchaseDate
