/*
 * Lays a finished card out through PageWriter on A4 or A5. layoutFor supplies the page measures to
 * both the printer set-up and the drawing, so setUpPrinter and print must be given the same paper
 * for the two to match. print adds the parts from top to bottom and ends by sending them to the
 * printer.
 */
#include "warranty_card_document.h"

#include "page_writer.h"
#include "warranty_card_texts.h"

#include <QPageSize>
#include <QPrinter>
#include <vector>

namespace {

struct CardLayout
{
    PageLayout page;
    // Set when a page break is to come before the first coupon.
    bool couponsOwnPage;
};

CardLayout layoutFor(ReceiptPaper paper)
{
    // Body lines keep a small gap below them: the талон is read, not torn off a roll.
    if (WarrantyCardDocument::paperFor(paper) == ReceiptPaper::A5)
        // A5 holds the талон or its coupons, not both: they get a page of their own
        // rather than one cut in two.
        return {{QPageSize(QPageSize::A5), 10, 8.5, 12, 8.5 / 4}, true};
    return {{QPageSize(QPageSize::A4), 15, 10, 14, 10.0 / 4}, false};
}

QString s(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// The cells follow the order of the table headings in print; the items are numbered from 1.
std::vector<QStringList> rowsOf(const std::vector<WarrantyCard::Item>& items)
{
    std::vector<QStringList> rows;
    rows.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        rows.push_back({QString::number(i + 1), items[i].name, items[i].serial, items[i].end});
    return rows;
}

} // namespace

namespace WarrantyCardDocument {

ReceiptPaper paperFor(ReceiptPaper receiptPaper)
{
    // Every setting but A4 gives A5. Applying it twice changes nothing, so callers may pass a
    // paper already converted.
    return receiptPaper == ReceiptPaper::A4 ? ReceiptPaper::A4 : ReceiptPaper::A5;
}

void setUpPrinter(QPrinter& printer, ReceiptPaper paper)
{
    PageWriter::setUpPrinter(printer, layoutFor(paper).page, s(WarrantyCardTexts::kPreviewTitle));
}

void print(const WarrantyCard& card, ReceiptPaper paper, QPrinter& printer)
{
    const CardLayout layout = layoutFor(paper);
    PageWriter w(printer, layout.page);
    for (qsizetype i = 0; i < card.shop.size(); ++i)
        w.line(card.shop[i], i == 0);
    // Without shop lines there is no gap either, and the title opens the page.
    if (!card.shop.isEmpty())
        w.gap();
    w.line(card.title, true, Qt::AlignHCenter, layout.page.titlePt);
    w.line(card.buyer);
    w.line(card.saleDate);
    w.line(card.goods);
    using namespace WarrantyCardTexts;
    // The four widths add up to 100 and stand in the order of the headings and of the cells from
    // rowsOf; a column added or moved has to change in all three.
    w.table({s(kColumnNumber), s(kColumnItem), s(kColumnSerial), s(kColumnEnd)}, {7, 45, 30, 18}, rowsOf(card.items));
    w.line(card.conditionsTitle, true);
    for (const QString& paragraph : card.conditions)
        w.line(paragraph, false, Qt::AlignJustify);
    w.gap();
    w.line(card.seller);
    w.line(card.stamp, true);
    for (size_t i = 0; i < card.coupons.size(); ++i) {
        const QStringList& coupon = card.coupons[i];
        w.line(s(WarrantyCardTexts::kCutLine), false, Qt::AlignHCenter);
        // The cut line is already written, so on A5 it closes the card's page and the coupons
        // start on the next. Later coupons follow without a forced break.
        if (i == 0 && layout.couponsOwnPage)
            w.pageBreak();
        w.coupon(coupon);
    }

    w.print(printer);
}

} // namespace WarrantyCardDocument
