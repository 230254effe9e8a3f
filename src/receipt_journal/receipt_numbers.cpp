/*
 * Turns a purchase into the sale record by which the journal knows it, and looks up the number
 * given to that record.
 */
#include "receipt_numbers.h"

#include <QDir>

namespace ReceiptNumbers {

QString journalPath(const QString& bazaDir)
{
    return QDir::cleanPath(bazaDir + QStringLiteral("/../") + QString::fromUtf16(ReceiptJournal::kFileName));
}

QString saleDate(const Purchase& purchase)
{
    // The stored month counts from 0: day "5", month 5 and year "2005" give "05.06.2005".
    return purchase.day.trimmed().rightJustified(2, u'0') + u'.' +
        QString::number(purchase.month + 1).rightJustified(2, u'0') + u'.' + purchase.year.trimmed();
}

ReceiptSale saleOf(const Purchase& purchase)
{
    return {.date = saleDate(purchase),
            .sum = purchase.sum,
            .goods = purchase.goods,
            .items = purchase.itemLines(),
            .occurrence = 1};
}

ReceiptSale saleAt(const CardData& card, size_t index)
{
    ReceiptSale sale = saleOf(card.purchases.at(index));
    sale.occurrence = 0;
    // The purchase at `index` counts itself, so a lone one gets 1 and the second of two equal ones
    // gets 2.
    for (size_t i = 0; i <= index; ++i)
        if (card.purchases[i] == card.purchases[index])
            ++sale.occurrence;
    return sale;
}

std::optional<qint64> find(const ReceiptJournal::Read& journal, const QString& cardFile, const ReceiptSale& sale)
{
    if (const ReceiptEntry* entry = ReceiptJournal::find(journal.entries, cardFile, sale))
        return entry->number;
    return std::nullopt;
}

} // namespace ReceiptNumbers
