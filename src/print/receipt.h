#pragma once

#include "card_data.h"
#include "money.h"
#include "purchase.h"
#include "settings_values.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// The lines of one sales receipt, ready to be laid out on paper. Qt Core only.
struct Receipt
{
    QStringList shop; // the shop's name first, then address, ИНН, phone as set
    QString title; // "Товарный чек № 5-2 от 3 января 2006 г."
    QString buyer; // "Покупатель: Петров Иван Сергеевич"
    QString buyerPhone; // empty when the card has no phone
    QString goods; // "Товар: Телевизор"
    QString sum; // "Сумма: 2 500,00 руб."
    std::vector<std::pair<QString, QString>> items; // name, serial number
    QString total; // "Итого: 2 500,00 руб."
    QString words; // "Две тысячи пятьсот рублей 00 копеек"
};

namespace ReceiptText {

// "5" for 00000005.dat; a name that is not digits keeps its base name.
QString cardNumber(const QString& fileName);

// "3 января 2006"; a month outside the list is written as its number.
QString date(const QString& day, int month, const QString& year);

// The shop's name, then its address, ИНН and phone, each where set.
QStringList shopLines(const AppSettings& shop);

// purchaseNumber is 1-based, the purchase's place in its card. A return is a «Возврат»
// document naming the sale it undoes, found among `card`'s purchases before it, with the
// goods of that sale and the refund as a sum to pay out.
Receipt make(const AppSettings& shop,
             const CardFields& buyer,
             const QString& fileName,
             int purchaseNumber,
             const Purchase& purchase,
             const std::vector<Purchase>& card = {});

} // namespace ReceiptText
