#pragma once

#include "card_data.h"
#include "purchase.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The card file format: Windows-1251, CR LF after every line, number lines with a sign
// position and a trailing blank. Readers accept any bytes and return what they could read.
namespace CardFile {

// The longest line a card shows as it stands.
constexpr qsizetype kLongestLine = 65536;

// " 2 \r\n", "-1 \r\n"
QByteArray numberLine(int value);

QByteArray encodeCard(const CardFields& card, const std::vector<Purchase>& purchases);
QByteArray encodePurchase(const Purchase& purchase);
// The record appended by a new purchase; items are name/serial pairs, 2 * itemCount cells.
QByteArray encodePurchase(const QString& day,
                          int month,
                          const QString& year,
                          const QString& tovar,
                          const QString& summa,
                          const QStringList& itemCells,
                          int itemCount);

// Reads a whole file. Sums are normalised (normaliseSumma) as a card is opened.
CardData decode(QByteArrayView bytes);

// When `now` is `before` followed by whole, well-formed purchase records only, returns
// those records (possibly none); otherwise nothing. `before` must itself end after a whole
// card block and whole records, so the records read the same in the whole file, or be
// torn and followed first by the empty lines that complete it (linesMissingAtEnd); its
// torn record then reads with those empty items in the whole file. Used to take in
// purchases appended to an open card's file before the file is written anew.
std::optional<std::vector<Purchase>> appendedPurchases(QByteArrayView before, QByteArrayView now);

// How the whole-file reader takes the two number lines of a purchase record, for readers
// that walk the lines themselves: the month (nearest whole number) and the item count.
int purchaseMonthOf(QStringView line);
qint64 itemCountOf(QStringView line);

// How many empty lines complete a card whose card block or last record was cut short
// (an item count saying more lines than are left), so that lines appended after them
// read as a record of their own; 0 for a whole card, an empty file and a card that ends
// in empty lines. The torn record's own lines keep what they hold. Past `limit` lines
// there is no completing it, and 0 is returned too.
qsizetype linesMissingAtEnd(QByteArrayView bytes, qsizetype limit = qsizetype(1) << 20);

// Where the empty lines begin that a card ends in after its card block and whole records,
// which the reader takes for no purchase; -1 when it ends otherwise. An append cuts them
// off, or they would swallow the appended record.
qsizetype emptyLinesStart(QByteArrayView bytes);

// The first five whole lines (a missing line gives an empty field).
IndexFields decodeIndexFields(QByteArrayView head);

// The stored form of a sum read back from a file: digits-only sums lose leading zeros
// ("0150" -> "150", "" -> "0"); a sum with a fraction keeps its value and separator
// ("12,50" stays, "0012.5" -> "12.5"); anything else is the number at its start in its
// shortest form ("99.50 руб" -> "99.5", "сто" -> "0"). Read as Money::scan reads it, so
// Money::parse gives the same value for both forms.
QString normaliseSumma(QStringView line);

// "00000006.dat" for 6; only the last eight digits of a longer number.
QString fileNameFor(qint64 number);
} // namespace CardFile
