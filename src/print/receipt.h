#pragma once

#include "card_data.h"
#include "money.h"
#include "purchase.h"
#include "settings_values.h"

#include <QString>
#include <QStringList>
#include <vector>

// One line of the receipt's table: the items of one name.
struct ReceiptItem
{
    QString name;
    int count = 0;
    QStringList serials; // in the purchase's order; an item without one adds none

    bool operator==(const ReceiptItem&) const = default;
};

// The lines of one sales receipt, ready to be laid out on paper. Qt Core only.
struct Receipt
{
    QStringList shop; // the shop's name first, then address, ИНН, phone as set
    QString title; // "Товарный чек № 17 от 3 января 2006 г."
    QString seller; // "Продавец: Иванова А. П."; empty when the shop names none
    QString buyer; // "Покупатель: Петров Иван Сергеевич"
    QString buyerPhone; // empty when the card has no phone
    QString goods; // "Товар: Телевизор"
    QString sum; // "Сумма: 2 500,00 руб."
    std::vector<ReceiptItem> items; // by name, in the order each name first comes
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

// The sale a return undoes, as the return's document names it: the card's purchase that
// sold the serial, and its receipt's number (0: none was ever printed).
struct ReturnedSale
{
    Purchase sale;
    qint64 number = 0;
};

// For a return record at `place` (1-based) in `card`: the index of the sale it undoes.
std::optional<size_t> returnedSaleIndex(const std::vector<Purchase>& card, int place, const Purchase& purchase);

// "Товарный чек № 17 от 3 января 2006 г."; a receipt with no number yet (0) says it
// gets one when printed. A return names the sale it undoes.
QString title(qint64 number, const Purchase& purchase, const std::optional<ReturnedSale>& sale = {});

// The purchase's items, one line a name.
std::vector<ReceiptItem> itemsByName(const Purchase& purchase);

// `number` is the shop's receipt number, 0 while the receipt has none. A return is a
// «Возврат» document naming `sale`, with that sale's goods and the refund as a sum to pay out.
Receipt make(const AppSettings& shop,
             const CardFields& buyer,
             qint64 number,
             const Purchase& purchase,
             const std::optional<ReturnedSale>& sale = {});

} // namespace ReceiptText
