#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

// The dates of a sale's warranty, from the day the goods were handed over and the shop's
// local today.
//
// Terms run as the civil code counts them: a term starts the day after the sale, so a
// term of months ends on the sale's day number in the last month, or on that month's last
// day where it has no such number (QDate::addMonths clamps the same way: 12 months from
// 29.02.2024 end on 28.02.2025), and a term of days ends that many days after the sale.
// The end day is the last day covered, whole. An end on a holiday is not moved.
namespace Warranty {

// Technically complex goods may be returned for any defect within 15 days; other goods
// of proper quality may be exchanged within 14. Technically complex goods are not
// exchanged for reasons of quality.
inline constexpr int kReturnDays = 15;
inline constexpr int kExchangeDays = 14;
inline constexpr int kLongestMonths = 999;

struct Term
{
    int months = 12;
    bool complex = false; // технически сложный товар
};

// The last day the warranty covers.
QDate endOf(const QDate& sold, int months);
// The last day of the return (complex goods) or exchange window.
QDate windowEndOf(const QDate& sold, bool complex);

struct Status
{
    bool dated = false; // false: the sale's date cannot be read, nothing else is set
    QDate end;
    int daysLeft = 0; // after today, up to the end; negative once expired
    bool inWindow = false; // the return or exchange window is still open today
    bool complex = false;
    int windowDaysLeft = 0; // after today
};

Status statusOf(const QDate& sold, const Term& term, const QDate& today);
// With the date as a card stores it: day text, 0-based month, year text.
Status statusOf(QStringView day, int month, QStringView year, const Term& term, const QDate& today);

// «до 15.06.2027 (ещё 173 дн.)», «истекла 15.06.2006», «без даты»; while the return or
// exchange window is open, that alone: «возврат ещё 9 дн.».
QString statusText(const Status& status);
// The same with the warranty's end also while the window is open: «возврат ещё 9 дн.; до …».
QString fullStatusText(const Status& status);

} // namespace Warranty
