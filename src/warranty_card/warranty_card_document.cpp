#include "warranty_card_document.h"

#include "ui_fonts.h"
#include "warranty_card_texts.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace {

struct PaperLayout
{
    QPageSize size;
    qreal marginMm;
    qreal bodyPt;
    qreal titlePt;
    bool couponsOwnPage;
};

PaperLayout layoutFor(ReceiptPaper paper)
{
    if (WarrantyCardDocument::paperFor(paper) == ReceiptPaper::A5)
        // A5 holds the талон or its coupons, not both: they get a page of their own
        // rather than one cut in two.
        return {QPageSize(QPageSize::A5), 10, 8.5, 12, true};
    return {QPageSize(QPageSize::A4), 15, 10, 14, false};
}

QString s(const char16_t* text)
{
    return QString::fromUtf16(text);
}

class Writer
{
public:
    Writer(QTextDocument& doc, const PaperLayout& layout)
        : m_cursor(&doc)
        , m_layout(layout)
    {
    }

    void line(const QString& text, bool bold = false, Qt::Alignment align = Qt::AlignLeft, qreal points = 0)
    {
        QTextBlockFormat block;
        block.setAlignment(align);
        block.setBottomMargin(points > 0 ? points / 2 : m_layout.bodyPt / 4);
        QTextCharFormat chars;
        chars.setFontPointSize(points > 0 ? points : m_layout.bodyPt);
        chars.setFontWeight(bold ? QFont::Bold : QFont::Normal);
        if (m_first)
            m_cursor.setBlockFormat(block);
        else
            m_cursor.insertBlock(block);
        m_cursor.setBlockCharFormat(chars);
        m_cursor.insertText(text, chars);
        m_first = false;
    }

    void gap() { line(QString()); }

    void pageBreak()
    {
        QTextBlockFormat block = m_cursor.blockFormat();
        block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        m_cursor.setBlockFormat(block);
    }

    void table(const std::vector<WarrantyCard::Item>& items)
    {
        QTextTableFormat format;
        format.setHeaderRowCount(1);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorder(0.5);
        format.setCellSpacing(0);
        format.setCellPadding(m_layout.bodyPt / 4);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        format.setColumnWidthConstraints(
            {QTextLength(QTextLength::PercentageLength, 7), QTextLength(QTextLength::PercentageLength, 45),
             QTextLength(QTextLength::PercentageLength, 30), QTextLength(QTextLength::PercentageLength, 18)});
        format.setTopMargin(m_layout.bodyPt / 2);
        format.setBottomMargin(m_layout.bodyPt / 2);
        QTextTable* table = m_cursor.insertTable(static_cast<int>(items.size()) + 1, 4, format);

        QTextCharFormat heading;
        heading.setFontPointSize(m_layout.bodyPt);
        heading.setFontWeight(QFont::Bold);
        QTextCharFormat body;
        body.setFontPointSize(m_layout.bodyPt);
        using namespace WarrantyCardTexts;
        const QString headings[] = {s(kColumnNumber), s(kColumnItem), s(kColumnSerial), s(kColumnEnd)};
        for (int c = 0; c < 4; ++c)
            table->cellAt(0, c).firstCursorPosition().insertText(headings[c], heading);
        for (size_t i = 0; i < items.size(); ++i) {
            const int row = static_cast<int>(i) + 1;
            table->cellAt(row, 0).firstCursorPosition().insertText(QString::number(row), body);
            table->cellAt(row, 1).firstCursorPosition().insertText(items[i].name, body);
            table->cellAt(row, 2).firstCursorPosition().insertText(items[i].serial, body);
            table->cellAt(row, 3).firstCursorPosition().insertText(items[i].end, body);
        }
        m_cursor.movePosition(QTextCursor::End);
    }

    // A coupon in a dashed frame: where to cut.
    void coupon(const QStringList& lines)
    {
        QTextFrameFormat frame;
        frame.setBorderStyle(QTextFrameFormat::BorderStyle_Dashed);
        frame.setBorder(0.5);
        frame.setPadding(m_layout.bodyPt / 2);
        frame.setTopMargin(m_layout.bodyPt);
        m_cursor.insertFrame(frame);
        m_first = true;
        for (qsizetype i = 0; i < lines.size(); ++i)
            line(lines[i], i == 0);
        m_cursor.movePosition(QTextCursor::End);
    }

private:
    QTextCursor m_cursor;
    const PaperLayout& m_layout;
    bool m_first = true;
};

} // namespace

namespace WarrantyCardDocument {

ReceiptPaper paperFor(ReceiptPaper receiptPaper)
{
    return receiptPaper == ReceiptPaper::A4 ? ReceiptPaper::A4 : ReceiptPaper::A5;
}

void setUpPrinter(QPrinter& printer, ReceiptPaper paper)
{
    const PaperLayout layout = layoutFor(paper);
    const qreal m = layout.marginMm;
    printer.setPageLayout(
        QPageLayout(layout.size, QPageLayout::Portrait, QMarginsF(m, m, m, m), QPageLayout::Millimeter));
    printer.setDocName(s(WarrantyCardTexts::kPreviewTitle));
}

void print(const WarrantyCard& card, ReceiptPaper paper, QPrinter& printer)
{
    const PaperLayout layout = layoutFor(paper);
    QTextDocument doc;
    // Laid out at the printer's resolution on its page, so the pages of the preview and
    // of the paper break at the same lines.
    doc.documentLayout()->setPaintDevice(&printer);
    doc.setPageSize(printer.pageRect(QPrinter::DevicePixel).size());
    doc.setDocumentMargin(0);
    QFont font(UiFonts::family());
    font.setPointSizeF(layout.bodyPt);
    doc.setDefaultFont(font);

    Writer w(doc, layout);
    for (qsizetype i = 0; i < card.shop.size(); ++i)
        w.line(card.shop[i], i == 0);
    if (!card.shop.isEmpty())
        w.gap();
    w.line(card.title, true, Qt::AlignHCenter, layout.titlePt);
    w.line(card.buyer);
    w.line(card.saleDate);
    w.line(card.goods);
    w.table(card.items);
    w.line(card.conditionsTitle, true);
    for (const QString& paragraph : card.conditions)
        w.line(paragraph, false, Qt::AlignJustify);
    w.gap();
    w.line(card.seller);
    w.line(card.stamp, true);
    for (size_t i = 0; i < card.coupons.size(); ++i) {
        const QStringList& coupon = card.coupons[i];
        w.line(s(WarrantyCardTexts::kCutLine), false, Qt::AlignHCenter);
        if (i == 0 && layout.couponsOwnPage)
            w.pageBreak();
        w.coupon(coupon);
    }

    doc.print(&printer);
}

} // namespace WarrantyCardDocument
