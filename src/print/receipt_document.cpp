#include "receipt_document.h"

#include "receipt_texts.h"
#include "ui_fonts.h"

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
};

PaperLayout layoutFor(ReceiptPaper paper)
{
    switch (paper) {
    case ReceiptPaper::A5:
        return {QPageSize(QPageSize::A5), 10, 9, 11};
    case ReceiptPaper::Roll80:
        // A till roll has no page length of its own; 200 mm keeps a receipt of a few items
        // on one piece and tears a long one where a page would end.
        return {QPageSize(QSizeF(80, 200), QPageSize::Millimeter, QStringLiteral("Roll 80 mm")), 4, 8, 9};
    case ReceiptPaper::A4:
        break;
    }
    return {QPageSize(QPageSize::A4), 15, 10, 13};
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
        block.setBottomMargin(points > 0 ? points / 2 : 0);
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

    void table(const std::vector<std::pair<QString, QString>>& items)
    {
        QTextTableFormat format;
        format.setHeaderRowCount(1);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorder(0.5);
        format.setCellSpacing(0);
        format.setCellPadding(m_layout.bodyPt / 4);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        format.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 9),
                                          QTextLength(QTextLength::PercentageLength, 51),
                                          QTextLength(QTextLength::PercentageLength, 40)});
        format.setTopMargin(m_layout.bodyPt / 2);
        format.setBottomMargin(m_layout.bodyPt / 2);
        QTextTable* table = m_cursor.insertTable(static_cast<int>(items.size()) + 1, 3, format);

        QTextCharFormat heading;
        heading.setFontPointSize(m_layout.bodyPt);
        heading.setFontWeight(QFont::Bold);
        QTextCharFormat body;
        body.setFontPointSize(m_layout.bodyPt);
        const QString headings[] = {s(ReceiptTexts::kColumnNumber), s(ReceiptTexts::kColumnItem),
                                    s(ReceiptTexts::kColumnSerial)};
        for (int c = 0; c < 3; ++c)
            table->cellAt(0, c).firstCursorPosition().insertText(headings[c], heading);
        for (size_t i = 0; i < items.size(); ++i) {
            const int row = static_cast<int>(i) + 1;
            table->cellAt(row, 0).firstCursorPosition().insertText(QString::number(row), body);
            table->cellAt(row, 1).firstCursorPosition().insertText(items[i].first, body);
            table->cellAt(row, 2).firstCursorPosition().insertText(items[i].second, body);
        }
        m_cursor.movePosition(QTextCursor::End);
    }

private:
    QTextCursor m_cursor;
    const PaperLayout& m_layout;
    bool m_first = true;
};

} // namespace

namespace ReceiptDocument {

void setUpPrinter(QPrinter& printer, ReceiptPaper paper)
{
    const PaperLayout layout = layoutFor(paper);
    const qreal m = layout.marginMm;
    printer.setPageLayout(
        QPageLayout(layout.size, QPageLayout::Portrait, QMarginsF(m, m, m, m), QPageLayout::Millimeter));
    printer.setDocName(s(ReceiptTexts::kPreviewTitle));
}

void print(const Receipt& receipt, ReceiptPaper paper, QPrinter& printer)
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
    for (qsizetype i = 0; i < receipt.shop.size(); ++i)
        w.line(receipt.shop[i], i == 0);
    if (!receipt.shop.isEmpty())
        w.gap();
    w.line(receipt.title, true, Qt::AlignHCenter, layout.titlePt);
    w.line(receipt.buyer);
    if (!receipt.buyerPhone.isEmpty())
        w.line(receipt.buyerPhone);
    w.line(receipt.goods);
    w.line(receipt.sum);
    if (!receipt.items.empty())
        w.table(receipt.items);
    else
        w.gap();
    w.line(receipt.total, true);
    w.line(receipt.words);
    w.gap();
    w.line(s(ReceiptTexts::kSeller));
    w.gap();
    w.line(s(ReceiptTexts::kWarranty));

    doc.print(&printer);
}

} // namespace ReceiptDocument
