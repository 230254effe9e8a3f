/*
 * Builds a printed page as a rich text document and sends it to a printer. The printer's page
 * layout has to be set before a writer is constructed, because the constructor takes the page size
 * from it. The content calls then append at one shared cursor, in the order they are made, and
 * print() comes last, shortening the page first if the layout asks for that. Table and coupon both
 * move the cursor back to the document's end, so that what follows lands after them.
 */
#include "page_writer.h"

#include "ui_fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPrinter>
#include <QTextTable>
#include <cmath>

void PageWriter::setUpPrinter(QPrinter& printer, const PageLayout& layout, const QString& docName)
{
    const qreal m = layout.marginMm;
    printer.setPageLayout(
        QPageLayout(layout.size, QPageLayout::Portrait, QMarginsF(m, m, m, m), QPageLayout::Millimeter));
    printer.setDocName(docName);
}

PageWriter::PageWriter(QPrinter& printer, const PageLayout& layout)
    : m_layout(layout)
{
    // Text is measured at the printer's resolution, which keeps the layout in the same device
    // pixels as the page size below and the arithmetic in fitPageToContent(). The layout holds on
    // to this pointer, so the printer must stay alive while the document is laid out.
    m_doc.documentLayout()->setPaintDevice(&printer);
    m_doc.setPageSize(printer.pageRect(QPrinter::DevicePixel).size());
    // The printer's page rectangle already leaves out the margins; a document margin would be
    // added to them.
    m_doc.setDocumentMargin(0);
    QFont font(UiFonts::family());
    font.setPointSizeF(layout.bodyPt);
    m_doc.setDefaultFont(font);
    m_cursor = QTextCursor(&m_doc);
}

void PageWriter::line(const QString& text, bool bold, Qt::Alignment align, qreal points)
{
    QTextBlockFormat block;
    block.setAlignment(align);
    // A line with its own size gets a gap of half that size, so 14 points leave 7; zero or less
    // means the body size and the usual gap.
    block.setBottomMargin(points > 0 ? points / 2 : m_layout.lineGapPt);
    QTextCharFormat chars;
    chars.setFontPointSize(points > 0 ? points : m_layout.bodyPt);
    chars.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    // A new document or frame already holds one empty block. The first line takes it over, as
    // inserting another would leave a blank line above.
    if (m_first)
        m_cursor.setBlockFormat(block);
    else
        m_cursor.insertBlock(block);
    // Gives the block itself the font too, so an empty text still takes a line of the right
    // height.
    m_cursor.setBlockCharFormat(chars);
    m_cursor.insertText(text, chars);
    m_first = false;
}

void PageWriter::pageBreak()
{
    // Marks the block the cursor stands in rather than adding one; after a table or coupon that is
    // the block behind it.
    QTextBlockFormat block = m_cursor.blockFormat();
    block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    m_cursor.setBlockFormat(block);
}

void PageWriter::table(const QStringList& headings,
                       const std::vector<qreal>& widths,
                       const std::vector<QStringList>& rows)
{
    const int columns = static_cast<int>(headings.size());
    QTextTableFormat format;
    // The heading row is repeated on each page the table runs on to.
    format.setHeaderRowCount(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorder(0.5);
    format.setCellSpacing(0);
    format.setCellPadding(m_layout.bodyPt / 4);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QList<QTextLength> constraints;
    for (const qreal w : widths)
        constraints.append(QTextLength(QTextLength::PercentageLength, w));
    format.setColumnWidthConstraints(constraints);
    format.setTopMargin(m_layout.bodyPt / 2);
    format.setBottomMargin(m_layout.bodyPt / 2);
    QTextTable* table = m_cursor.insertTable(static_cast<int>(rows.size()) + 1, columns, format);

    QTextCharFormat heading;
    heading.setFontPointSize(m_layout.bodyPt);
    heading.setFontWeight(QFont::Bold);
    QTextCharFormat body;
    body.setFontPointSize(m_layout.bodyPt);
    for (int c = 0; c < columns; ++c)
        table->cellAt(0, c).firstCursorPosition().insertText(headings[c], heading);
    for (size_t i = 0; i < rows.size(); ++i) {
        // value() gives an empty string past the end, so a short row leaves blank cells; entries
        // beyond the headings are not printed.
        for (int c = 0; c < columns; ++c)
            table->cellAt(static_cast<int>(i) + 1, c).firstCursorPosition().insertText(rows[i].value(c), body);
    }
    m_cursor.movePosition(QTextCursor::End);
}

void PageWriter::coupon(const QStringList& lines)
{
    QTextFrameFormat frame;
    frame.setBorderStyle(QTextFrameFormat::BorderStyle_Dashed);
    frame.setBorder(0.5);
    frame.setPadding(m_layout.bodyPt / 2);
    frame.setTopMargin(m_layout.bodyPt);
    m_cursor.insertFrame(frame);
    // The cursor is now inside the frame, whose empty block the first coupon line must reuse.
    m_first = true;
    for (qsizetype i = 0; i < lines.size(); ++i)
        line(lines[i], i == 0);
    m_cursor.movePosition(QTextCursor::End);
}

void PageWriter::fitPageToContent(QPrinter& printer)
{
    const QPageLayout longest(m_layout.size, QPageLayout::Portrait,
                              QMarginsF(m_layout.marginMm, m_layout.marginMm, m_layout.marginMm, m_layout.marginMm),
                              QPageLayout::Millimeter);
    // Measuring starts from the full page, so an earlier, shorter fit cannot affect the page
    // count.
    printer.setPageLayout(longest);
    m_doc.setPageSize(printer.pageRect(QPrinter::DevicePixel).size());
    // Content that needs several pages keeps the full page length.
    if (m_doc.pageCount() != 1)
        return;
    const QRectF last = m_doc.documentLayout()->blockBoundingRect(m_doc.lastBlock());
    // Pixels to millimetres: a bottom edge at 2400 with 600 dots per inch is 101.6 mm. With 5 mm
    // margins that makes 111.6, rounded up to 112, and the page becomes 113 mm long.
    const qreal contentMm = last.bottom() / printer.resolution() * 25.4;
    // A whole millimetre more, so that rounding never pushes the last line over.
    const qreal lengthMm = std::ceil(contentMm + 2 * m_layout.marginMm) + 1;
    const QSizeF full = m_layout.size.size(QPageSize::Millimeter);
    if (lengthMm >= full.height())
        return;
    QPageLayout fitted = longest;
    // An exact match keeps the computed length from being replaced by a standard size close to it.
    fitted.setPageSize(
        QPageSize(QSizeF(full.width(), lengthMm), QPageSize::Millimeter, m_layout.size.name(), QPageSize::ExactMatch));
    printer.setPageLayout(fitted);
    // The printable area has changed with the paper, so the document must take the new size before
    // it is printed.
    m_doc.setPageSize(printer.pageRect(QPrinter::DevicePixel).size());
}

void PageWriter::print(QPrinter& printer)
{
    if (m_layout.fitsContent)
        fitPageToContent(printer);
    m_doc.print(&printer);
}
