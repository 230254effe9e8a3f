#pragma once

#include <QPageSize>
#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <vector>

class QPrinter;

// The paper a printed document of the shop is laid out for.
struct PageLayout
{
    QPageSize size;
    qreal marginMm;
    qreal bodyPt;
    qreal titlePt;
    qreal lineGapPt = 0; // below a body line
    // A roll: each page as long as what it holds, up to the page size's length; a longer
    // document goes on over pieces of that length.
    bool fitsContent = false;
};

// A printed document written line by line, laid out at the printer's resolution on its
// page, so the pages of the preview and of the paper break at the same lines.
class PageWriter
{
public:
    static void setUpPrinter(QPrinter& printer, const PageLayout& layout, const QString& docName);

    PageWriter(QPrinter& printer, const PageLayout& layout);

    void line(const QString& text, bool bold = false, Qt::Alignment align = Qt::AlignLeft, qreal points = 0);
    void gap() { line(QString()); }
    // The next line starts a page.
    void pageBreak();
    // A ruled table across the page: a bold heading row, then the rows; widths in percent.
    void table(const QStringList& headings, const std::vector<qreal>& widths, const std::vector<QStringList>& rows);
    // Lines in a dashed frame: where to cut.
    void coupon(const QStringList& lines);

    void print(QPrinter& printer);

private:
    void fitPageToContent(QPrinter& printer);

    QTextDocument m_doc;
    QTextCursor m_cursor;
    PageLayout m_layout;
    bool m_first = true;
};
