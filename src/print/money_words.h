#pragma once

#include <QString>

class Money;

// The sum in words, as a receipt spells it out.
namespace MoneyText {

// "Две тысячи пятьсот рублей 00 копеек"
QString words(const Money& money);

} // namespace MoneyText
