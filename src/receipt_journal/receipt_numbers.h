#pragma once

#include "card_data.h"
#include "receipt_journal.h"

#include <QDateTime>
#include <QString>
#include <optional>

// A purchase's receipt number: looked up in the shop's journal, or taken there the first
// time its receipt goes to paper or to a file.
namespace ReceiptNumbers {

// The journal beside the card folder, so that tills sharing a card folder on a server share
// its numbers too; beside the program's own Baza that is the data folder.
QString journalPath(const QString& bazaDir);

// "15.06.2005"
QString saleDate(const Purchase& purchase);

// The sale of the card's purchase at `index` (0-based, within the card), counted among
// the purchases before it that are alike in every line.
ReceiptSale saleAt(const CardData& card, size_t index);
// A purchase not found in its card: the first of its kind.
ReceiptSale saleOf(const Purchase& purchase);

// The number the sale was given, if any.
std::optional<qint64> find(const ReceiptJournal::Read& journal, const QString& cardFile, const ReceiptSale& sale);

} // namespace ReceiptNumbers
