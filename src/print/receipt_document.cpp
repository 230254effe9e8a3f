/*
 * Lays a finished receipt out as lines and at most one table through PageWriter and sends it to
 * the printer. layoutFor turns the paper setting into page size, margin and type sizes;
 * setUpPrinter and print both take them from there, so a caller has to pass the same paper to both
 * for the text to fit the page.
 */
#include "receipt_document.h"

#include "page_writer.h"
#include "receipt_texts.h"

#include <QPageSize>
#include <QPrinter>
#include <vector>

namespace {

PageLayout layoutFor(ReceiptPaper paper)
{
    switch (paper) {
    case ReceiptPaper::A5:
        return {QPageSize(QPageSize::A5), 10, 9, 11};
    case ReceiptPaper::Roll80:
        // A till roll has no page length of its own: the receipt is as long as it is, and
        // one longer than a metre goes on over pieces of a metre, where a driver would
        // balk at a longer page.
        return {QPageSize(QSizeF(80, 1000), QPageSize::Millimeter, QStringLiteral("Roll 80 mm")), 4, 8, 9, 0, true};
    case ReceiptPaper::A4:
        break;
    }
    // A4 leaves the switch by break, so a value outside the enumerators gets this layout too.
    return {QPageSize(QPageSize::A4), 15, 10, 13};
}

QString s(const char16_t* text)
{
    return QString::fromUtf16(text);
}

std::vector<QStringList> rowsOf(const std::vector<ReceiptItem>& items)
{
    std::vector<QStringList> rows;
    rows.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        rows.push_back({QString::number(i + 1), items[i].name, QString::number(items[i].count),
                        items[i].serials.join(s(ReceiptTexts::kSerialSeparator))});
    return rows;
}

} // namespace

namespace ReceiptDocument {

void setUpPrinter(QPrinter& printer, ReceiptPaper paper)
{
    PageWriter::setUpPrinter(printer, layoutFor(paper), s(ReceiptTexts::kPreviewTitle));
}

void print(const Receipt& receipt, ReceiptPaper paper, QPrinter& printer)
{
    const PageLayout layout = layoutFor(paper);
    PageWriter w(printer, layout);
    // The first line is bold whichever it is: the address when no shop name is set.
    for (qsizetype i = 0; i < receipt.shop.size(); ++i)
        w.line(receipt.shop[i], i == 0);
    if (!receipt.shop.isEmpty())
        w.gap();
    w.line(receipt.title, true, Qt::AlignHCenter, layout.titlePt);
    if (!receipt.seller.isEmpty())
        w.line(receipt.seller);
    w.line(receipt.buyer);
    if (!receipt.buyerPhone.isEmpty())
        w.line(receipt.buyerPhone);
    w.line(receipt.goods);
    w.line(receipt.sum);
    // The widths add up to 100 percent: 8 + 38 + 15 + 39. With no items a blank line stands
    // between sum and total.
    if (!receipt.items.empty())
        w.table({s(ReceiptTexts::kColumnNumber), s(ReceiptTexts::kColumnItem), s(ReceiptTexts::kColumnCount),
                 s(ReceiptTexts::kColumnSerial)},
                {8, 38, 15, 39}, rowsOf(receipt.items));
    else
        w.gap();
    w.line(receipt.total, true);
    w.line(receipt.words);
    w.gap();
    w.line(s(ReceiptTexts::kSeller));
    w.gap();
    w.line(s(ReceiptTexts::kWarranty));

    w.print(printer);
}

} // namespace ReceiptDocument
