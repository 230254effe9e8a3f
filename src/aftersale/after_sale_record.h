#pragma once

#include "purchase.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// What happened to a sold item after the sale, kept in the buyer's card as an ordinary
// purchase record, so every reader of cards still reads the card: the goods name is one of
// four fixed forms (after_sale_texts.h), the item lines name the item and its serial number,
// and the date is the day it happened. The sale it belongs to is the last one before it in
// the same card that sold that serial number.
//
//   return      goods «¤Возврат¤», sum the refund as a negative sum, items: name, serial
//   exchange    goods «¤Обмен¤», sum 0, items: the old item, then the one given instead
//   repair in   goods «¤Приём в ремонт¤», or that, a blank and the fault; sum 0, one item
//   repair out  goods «¤Выдача из ремонта¤», sum 0, one item
//
// Anything else is an ordinary purchase, and a record is written so that reading it back
// gives it again whole, the sum included after the card's reading normalises it.
namespace AfterSale {

enum class Kind { Return, Exchange, RepairIn, RepairOut };

// The first character of every record's goods name.
inline constexpr char16_t kMark = u'¤';

struct Record
{
    Kind kind = Kind::Return;
    // The day it happened, as a card stores a date.
    QString day;
    int month = 0; // 0-based
    QString year;
    QString item;
    QString serial;
    // An exchange: what the buyer took instead.
    QString newItem;
    QString newSerial;
    // A return: the sum given back, as stored ("-2500"); the other kinds store "0".
    QString refund;
    // Repair in: the fault as the buyer told it; may be empty.
    QString fault;

    bool operator==(const Record&) const = default;
};

std::optional<Record> read(QStringView goods, QStringView sum, const QStringList& itemLines);
std::optional<Record> read(const Purchase& purchase);
bool isRecord(QStringView goods);
Purchase write(const Record& record);

// The refund as a return stores it, from the sum typed (digits, "." or ","): "2500" gives
// "-2500". Empty when what was typed is no sum above zero.
QString storedRefund(QStringView typed);

// «Возврат: Телевизор SN123», «Обмен: Телевизор SN123 на SN456».
QString describe(const Record& record);
// The goods name as a table shows it: a record by its kind («Возврат», «Приём в ремонт: нет
// звука»), any other purchase by its goods name.
QString shownGoods(QStringView goods, QStringView sum, const QStringList& itemLines);
// The line of purchase number (1-based) in the purchase list: a record as what it is,
// any other purchase as " 3 Телевизор".
QString listLine(int number, const Purchase& purchase);

} // namespace AfterSale
