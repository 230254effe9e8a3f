#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <compare>

// A sum of money in kopecks, exact at any size. A card may store a sum of any length (the
// sum box takes any number of digits), so neither a stored sum nor a total of many is ever
// cut to fit or left to wrap: within qint64 the kopecks are a number, beyond it their
// digits.
class Money
{
public:
    // A sum as a card stores it, before it is taken for a value: blanks, a sign, whole
    // digits, then "." or "," with fraction digits. Whatever follows is no part of it.
    struct Written
    {
        bool sign = false; // a "+" or "-" stood before the digits
        bool negative = false;
        QStringView whole; // as written, leading zeros too; may be empty
        QChar separator; // null unless a fraction digit follows the "." or ","
        QStringView fraction;
        QStringView rest; // from the first character that is no part of the sum
    };
    // Blanks before the sum are passed over.
    static Written scan(QStringView text);

    Money() = default;
    static Money fromKopecks(qint64 kopecks);
    // A stored sum read as a card is opened: "0150" is 150,00, "12,50" and "12.5" are
    // 12,50, " 99.50 руб" is 99,50, "" and "сто" are 0. Fractions finer than a kopeck are
    // rounded half up, away from zero: "0,005" is 0,01, "1,999" is 2,00.
    static Money parse(QStringView stored);

    bool isNegative() const { return m_small < 0; }
    // Whole roubles of the amount without its sign, no leading zeros: "2500", "0".
    QString roubles() const;
    // Kopecks of the amount without its sign, 0..99.
    int kopecksPart() const;
    // Near enough for drawing.
    double toRoubles() const;

    // "2500,00", "-12,50"; with a separator between the thousands: "2 500,00".
    QString toString(QChar groupSeparator = QChar()) const;

    Money& operator+=(const Money& other);
    friend Money operator+(Money a, const Money& b)
    {
        a += b;
        return a;
    }
    friend bool operator==(const Money&, const Money&) = default;
    friend std::strong_ordering operator<=>(const Money& a, const Money& b);

private:
    Money(bool negative, QByteArray digits);

    // The kopecks when m_digits is empty; beyond qint64, -1 or 1 for the sign.
    qint64 m_small = 0;
    // The kopecks without sign as decimal digits, no leading zeros; only beyond qint64.
    QByteArray m_digits;
};
