#pragma once

#include <QString>
#include <QStringView>

// A sum of money as the receipt shows it: whole roubles as decimal digits (any length,
// so no sum typed into a card overflows) and kopecks.
struct Money
{
    bool negative = false;
    QString roubles = QStringLiteral("0"); // digits, no leading zeros
    int kopecks = 0; // 0..99

    bool operator==(const Money&) const = default;
};

namespace MoneyText {

// A card's sum read the way the program reads sums ("0150" is 150, "12,50" and "12.5" are
// 12 roubles 50 kopecks, "99.50 руб" is 99,50, "" is 0). Fractions beyond kopecks are
// rounded half up.
Money parse(QStringView summa);

// "2 500,00"
QString figures(const Money& money);

// "Две тысячи пятьсот рублей 00 копеек"
QString words(const Money& money);

} // namespace MoneyText
