#include "purchase_export.h"

#include "csv_text.h"
#include "export_texts.h"
#include "money.h"
#include "streamed_file.h"

namespace {

// Rows are handed to the file in pieces of about this size.
constexpr qsizetype kChunk = 1 << 20;

void appendFields(QByteArray& out, std::initializer_list<QStringView> fields)
{
    bool first = true;
    for (const QStringView f : fields) {
        if (!first)
            out += CsvText::kSeparator;
        first = false;
        CsvText::appendField(out, f);
    }
    out += "\r\n";
}

} // namespace

namespace PurchaseExport {

QByteArray headerRow()
{
    QStringList columns;
    for (const char16_t* c : ExportTexts::kColumns)
        columns.append(QString::fromUtf16(c));
    QByteArray out;
    CsvText::appendRow(out, columns);
    return out;
}

void appendPurchase(QByteArray& out, const BuyerEntry& buyer, const IndexedPurchase& purchase, const QDate& date)
{
    const QString when =
        date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString::fromUtf16(Sales::kUndated);
    const QString sum = Sales::formatMoney(Money::parse(purchase.sum));
    const QStringList& lines = purchase.itemLines;
    const qsizetype items = Sales::itemCount(lines);
    for (qsizetype k = 0; k < qMax<qsizetype>(items, 1); ++k) {
        const QString name = lines.value(2 * k);
        const QString serial = lines.value(2 * k + 1);
        appendFields(out,
                     {buyer.fullName, buyer.homePhone, buyer.workPhone, buyer.fileName, when, purchase.goods,
                      k == 0 ? QStringView(sum) : QStringView(), name, serial});
    }
}

Result write(const QString& path,
             const BuyerIndex& buyers,
             const PurchaseSource& source,
             const Sales::Period& period,
             const Progress& progress)
{
    Result result;
    StreamedFile file(path);
    result.error = file.open();
    if (result.error != FileError::None)
        return result;

    QByteArray out = CsvText::byteOrderMark() + headerRow();
    int lastRow = -1;
    const BuyerEntry noBuyer;
    source([&](const IndexedPurchase& p) {
        // The visit cannot be stopped early; after a cancel or a failure it only runs out.
        if (result.cancelled || result.error != FileError::None)
            return;
        if (p.row != lastRow) {
            lastRow = p.row;
            if (progress && !progress(p.row)) {
                result.cancelled = true;
                return;
            }
        }
        const QDate date = Sales::purchaseDate(p.day, p.month, p.year);
        if (date.isValid() && !period.contains(date))
            return;
        const bool known = p.row >= 0 && p.row < buyers.buyerCount();
        appendPurchase(out, known ? buyers.row(p.row) : noBuyer, p, date);
        ++result.counts.purchases;
        result.counts.items += Sales::itemCount(p.itemLines);
        if (out.size() >= kChunk) {
            if (!file.write(out))
                result.error = FileError::Other;
            out.clear();
        }
    });
    if (result.cancelled) {
        file.cancel();
        result.counts = {};
        return result;
    }
    if (result.error == FileError::None && !file.write(out))
        result.error = FileError::Other;
    const FileError committed = file.commit();
    if (result.error == FileError::None)
        result.error = committed;
    if (result.error != FileError::None)
        result.counts = {};
    return result;
}

} // namespace PurchaseExport
