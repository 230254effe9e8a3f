/*
 * Works out where a sale stands on a given day and puts it into words. statusOf does the date
 * arithmetic once and fills a Status; the text functions read only that, so both texts agree on
 * the same today. While the return or exchange window is open its text comes first, alone or
 * followed by the warranty's end.
 */
#include "warranty_rules.h"

#include "purchase_date.h"
#include "warranty_texts.h"

#include <iterator>

namespace {

// dd.MM.yyyy by hand: the search window writes one for every row it shows.
QString dayText(const QDate& d)
{
    const int y = d.year();
    // The array below has room for four year digits. An invalid date has year 0 and also goes this
    // way, giving an empty string.
    if (y < 1 || y > 9999)
        return d.toString(QStringLiteral("dd.MM.yyyy"));
    const char16_t text[] = {
        char16_t(u'0' + d.day() / 10),   char16_t(u'0' + d.day() % 10),   u'.',
        char16_t(u'0' + d.month() / 10), char16_t(u'0' + d.month() % 10), u'.',
        char16_t(u'0' + y / 1000),       char16_t(u'0' + y / 100 % 10),   char16_t(u'0' + y / 10 % 10),
        char16_t(u'0' + y % 10)};
    // The array has no closing zero, so its length of 10 is passed along.
    return QString(reinterpret_cast<const QChar*>(text), static_cast<qsizetype>(std::size(text)));
}

} // namespace

namespace Warranty {

QDate endOf(const QDate& sold, int months)
{
    return sold.addMonths(months);
}

QDate windowEndOf(const QDate& sold, bool complex)
{
    return sold.addDays(complex ? kReturnDays : kExchangeDays);
}

Status statusOf(const QDate& sold, const Term& term, const QDate& today)
{
    Status s;
    if (!sold.isValid() || !today.isValid())
        return s;
    s.dated = true;
    s.end = endOf(sold, term.months);
    // With the end on 15.06.2026, the 14th gives 1, the 15th gives 0 and the 16th gives -1.
    s.daysLeft = static_cast<int>(today.daysTo(s.end));
    s.complex = term.complex;
    // Goods sold on 01.06 can be exchanged up to 15.06, complex ones returned up to 16.06.
    const QDate windowEnd = windowEndOf(sold, term.complex);
    // A sale dated after today is a mistyped date or a wrong clock, not a window just opened.
    s.inWindow = sold <= today && today <= windowEnd;
    // Stays 0 when the window is closed, the same as on its last day, so inWindow has to be
    // checked first.
    if (s.inWindow)
        s.windowDaysLeft = static_cast<int>(today.daysTo(windowEnd));
    return s;
}

Status statusOf(QStringView day, int month, QStringView year, const Term& term, const QDate& today)
{
    return statusOf(PurchaseDate::date(day, month, year), term, today);
}

namespace {

QString warrantyText(const Status& s)
{
    using namespace WarrantyTexts;
    if (!s.dated)
        return QString::fromUtf16(kUndated);
    if (s.daysLeft < 0)
        return QString::fromUtf16(kExpired) + dayText(s.end);
    // 0 is still a covered day, so it gets its own words rather than "expired".
    if (s.daysLeft == 0)
        return QString::fromUtf16(kUntil) + dayText(s.end) + QString::fromUtf16(kLastDay);
    return QString::fromUtf16(kUntil) + dayText(s.end) + QString::fromUtf16(kDaysLeft).arg(s.daysLeft);
}

QString windowText(const Status& s)
{
    using namespace WarrantyTexts;
    if (s.windowDaysLeft == 0)
        return QString::fromUtf16(s.complex ? kReturnToday : kExchangeToday);
    return QString::fromUtf16(s.complex ? kReturnLeft : kExchangeLeft).arg(s.windowDaysLeft);
}

} // namespace

QString statusText(const Status& s)
{
    return s.dated && s.inWindow ? windowText(s) : warrantyText(s);
}

QString fullStatusText(const Status& s)
{
    if (!s.dated || !s.inWindow)
        return warrantyText(s);
    return windowText(s) + QString::fromUtf16(WarrantyTexts::kWindowThenWarranty) + warrantyText(s);
}

} // namespace Warranty
