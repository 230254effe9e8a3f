#pragma once

#include "buyer_index.h"
#include "file_error.h"
#include "indexed_purchase.h"
#include "sale_figures.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>

// The accountant's file: one row per item of every purchase in a period, with the buyer,
// phones, card file, date, goods and sum. The sum stands on a purchase's first row only,
// so a column total is the takings; a purchase without items is one row. A CSV table, or
// a book for Excel whose cells keep their kinds: phones and serial numbers as text (a
// leading zero stays), sums as numbers, dates as dates, the heading row frozen.
namespace PurchaseExport {

enum class Format { Csv, Xlsx };
// A name ending in ".xlsx", in any case, is a book; any other a CSV table.
Format formatOf(const QString& path);

struct Counts
{
    qint64 purchases = 0;
    qint64 items = 0;
};

struct Result
{
    FileError error = FileError::None;
    bool cancelled = false;
    // A book holds only so many rows; the error is then FileError::Other.
    bool tooManyRows = false;
    Counts counts;
};

QByteArray headerRow();
// A purchase whose date cannot be read has "без даты" for its date: it cannot be placed in
// the period, and dropping it would lose takings from the books unseen.
void appendPurchase(QByteArray& out, const BuyerEntry& buyer, const IndexedPurchase& purchase, const QDate& date);

// Called as the visit reaches another buyer row; false cancels.
using Progress = std::function<bool(int row)>;

// Writes the file, in the format its name says, through a temporary one renamed at the
// end, so a cancel or a failure leaves nothing half-written (and an older file of that
// name untouched).
Result write(const QString& path,
             const BuyerIndex& buyers,
             const PurchaseSource& source,
             const Sales::Period& period,
             const Progress& progress = {});

} // namespace PurchaseExport
