#include "purchase_export.h"

#include "after_sale_record.h"
#include "card_folder.h"
#include "csv_text.h"
#include "export_texts.h"
#include "money.h"
#include "safe_file.h"
#include "streamed_file.h"
#include "xlsx_sheet.h"

#include <QTemporaryDir>
#include <memory>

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

QStringList columnTitles()
{
    QStringList columns;
    for (const char16_t* c : ExportTexts::kColumns)
        columns.append(QString::fromUtf16(c));
    return columns;
}

// Where the rows of the export go, on their way into the file.
class RowSink
{
public:
    virtual ~RowSink() = default;
    // The heading row.
    virtual bool start() = 0;
    virtual bool add(const BuyerEntry& buyer, const IndexedPurchase& purchase, const QDate& date) = 0;
    // After the last row: what is still held goes into the file.
    virtual bool finish() = 0;
    // Why the last call failed, when it was not the file.
    virtual bool tooManyRows() const { return false; }
};

class CsvSink : public RowSink
{
public:
    explicit CsvSink(StreamedFile& file)
        : m_file(file)
    {
    }
    bool start() override
    {
        m_out = CsvText::byteOrderMark() + PurchaseExport::headerRow();
        return true;
    }
    bool add(const BuyerEntry& buyer, const IndexedPurchase& purchase, const QDate& date) override
    {
        PurchaseExport::appendPurchase(m_out, buyer, purchase, date);
        if (m_out.size() < kChunk)
            return true;
        return flush();
    }
    bool finish() override { return flush(); }

private:
    bool flush()
    {
        const bool written = m_file.write(m_out);
        m_out.clear();
        return written;
    }

    StreamedFile& m_file;
    QByteArray m_out;
};

// The book is made in a scratch folder of its own and, once the library says it is
// whole, copied into the file, which replaces the target only when that is done.
class XlsxSink : public RowSink
{
public:
    explicit XlsxSink(StreamedFile& file)
        : m_file(file)
    {
    }
    bool start() override
    {
        if (!m_scratch.isValid())
            return false;
        m_sheet =
            std::make_unique<XlsxSheet>(bookPath(), m_scratch.path(), QString::fromUtf16(ExportTexts::kSheetName));
        static constexpr double kWidths[] = {34, 16, 16, 13, 11, 24, 12, 24, 18};
        static_assert(std::size(kWidths) == std::size(ExportTexts::kColumns));
        const QStringList columns = columnTitles();
        for (int c = 0; c < columns.size(); ++c) {
            m_sheet->setColumnWidth(c, kWidths[c]);
            m_sheet->heading(0, c, columns[c]);
        }
        m_sheet->freezeTopRow();
        return m_sheet->ok();
    }
    bool add(const BuyerEntry& buyer, const IndexedPurchase& purchase, const QDate& date) override
    {
        const QStringList& lines = purchase.itemLines;
        const qsizetype items = Sales::itemCount(lines);
        for (qsizetype k = 0; k < qMax<qsizetype>(items, 1); ++k) {
            if (m_row >= XlsxSheet::kMaxRows) {
                m_tooManyRows = true;
                return false;
            }
            XlsxSheet& s = *m_sheet;
            s.text(m_row, 0, buyer.fullName);
            s.text(m_row, 1, buyer.homePhone);
            s.text(m_row, 2, buyer.workPhone);
            s.text(m_row, 3, CardFolder::shownName(buyer.fileName));
            if (date.isValid())
                s.date(m_row, 4, date);
            else
                s.text(m_row, 4, QString::fromUtf16(Sales::kUndated));
            s.text(m_row, 5, AfterSale::shownGoods(purchase.goods, purchase.sum, lines));
            if (k == 0)
                s.money(m_row, 6, Money::parse(purchase.sum).toRoubles());
            s.text(m_row, 7, lines.value(2 * k));
            s.text(m_row, 8, lines.value(2 * k + 1));
            ++m_row;
            if (!s.ok())
                return false;
        }
        return true;
    }
    bool finish() override
    {
        if (!m_sheet->close())
            return false;
        const ReadResult book = SafeFile::readAll(bookPath());
        return book.error == FileError::None && !book.data.isEmpty() && m_file.write(book.data);
    }
    bool tooManyRows() const override { return m_tooManyRows; }

private:
    QString bookPath() const { return m_scratch.filePath(QStringLiteral("book.xlsx")); }

    StreamedFile& m_file;
    QTemporaryDir m_scratch;
    std::unique_ptr<XlsxSheet> m_sheet;
    int m_row = 1;
    bool m_tooManyRows = false;
};

} // namespace

namespace PurchaseExport {

Format formatOf(const QString& path)
{
    return path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) ? Format::Xlsx : Format::Csv;
}

QByteArray headerRow()
{
    QByteArray out;
    CsvText::appendRow(out, columnTitles());
    return out;
}

void appendPurchase(QByteArray& out, const BuyerEntry& buyer, const IndexedPurchase& purchase, const QDate& date)
{
    const QString when =
        date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString::fromUtf16(Sales::kUndated);
    const QString sum = Sales::formatMoney(Money::parse(purchase.sum));
    const QString shownFile = CardFolder::shownName(buyer.fileName);
    const QStringList& lines = purchase.itemLines;
    // A return, exchange or repair by its kind; a refund is a negative sum as stored.
    const QString goods = AfterSale::shownGoods(purchase.goods, purchase.sum, lines);
    const qsizetype items = Sales::itemCount(lines);
    for (qsizetype k = 0; k < qMax<qsizetype>(items, 1); ++k) {
        const QString name = lines.value(2 * k);
        const QString serial = lines.value(2 * k + 1);
        appendFields(out,
                     {buyer.fullName, buyer.homePhone, buyer.workPhone, shownFile, when, goods,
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

    std::unique_ptr<RowSink> sink;
    if (formatOf(path) == Format::Xlsx)
        sink = std::make_unique<XlsxSink>(file);
    else
        sink = std::make_unique<CsvSink>(file);
    if (!sink->start())
        result.error = FileError::Other;
    int lastRow = -1;
    const BuyerEntry noBuyer;
    // A row's texts are copied out of the index once for all its purchases, which come together.
    BuyerEntry buyer;
    int buyerRow = -1;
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
        if (known && p.row != buyerRow) {
            buyer = buyers.row(p.row);
            buyerRow = p.row;
        }
        if (!sink->add(known ? buyer : noBuyer, p, date)) {
            result.error = FileError::Other;
            return;
        }
        ++result.counts.purchases;
        result.counts.items += Sales::itemCount(p.itemLines);
    });
    if (result.cancelled) {
        file.cancel();
        result.counts = {};
        return result;
    }
    if (result.error == FileError::None && !sink->finish())
        result.error = FileError::Other;
    result.tooManyRows = sink->tooManyRows();
    // A failure of the rows, not of the file, must not let the file be put in place.
    if (result.error == FileError::None)
        result.error = file.commit();
    else
        file.cancel();
    if (result.error != FileError::None)
        result.counts = {};
    return result;
}

} // namespace PurchaseExport
