#include "report_document.h"

#include "report_texts.h"
#include "user_texts.h"

#include <QPagedPaintDevice>
#include <QTextDocument>
#include <QUrl>

namespace {

using UserTexts::text;

// The text is escaped, so a goods name holding < or & prints as written instead of being read as
// markup.
QString cell(const QString& s, bool number)
{
    return (number ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>")) + s.toHtmlEscaped() +
        QStringLiteral("</td>");
}

QString figuresRow(const QString& first, const SalesFigures& f)
{
    return QStringLiteral("<tr>") + cell(first, false) + cell(QString::number(f.purchases), true) +
        cell(QString::number(f.items), true) + cell(Sales::formatMoney(f.sum, true), true) + QStringLiteral("</tr>");
}

QString headingRow(const char16_t* first)
{
    QString out = QStringLiteral("<tr>");
    // The order of these captions must match the order of the cells in figuresRow.
    for (const char16_t* h : {first, ReportTexts::kPurchases, ReportTexts::kItems, ReportTexts::kSum})
        out += QStringLiteral("<th>") + text(h) + QStringLiteral("</th>");
    return out + QStringLiteral("</tr>");
}

const QString kTable = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">");

} // namespace

namespace ReportDocument {

QString html(const SalesReport& report)
{
    // Each chained arg call fills the lowest marker still left, so purchases, items and sum must
    // follow in that order.
    QString out = QStringLiteral("<html><body><h2>") + text(ReportTexts::kTitle) + QStringLiteral("</h2><p>") +
        text(ReportTexts::kPeriodRange)
            .arg(report.period.from.toString(QStringLiteral("dd.MM.yyyy")),
                 report.period.to.toString(QStringLiteral("dd.MM.yyyy"))) +
        QStringLiteral("</p><p>") +
        text(ReportTexts::kTotals)
            .arg(report.total.purchases)
            .arg(report.total.items)
            .arg(Sales::formatMoney(report.total.sum, true)) +
        (report.afterSaleLine().isEmpty() ? QString() : QStringLiteral("<br>") + report.afterSaleLine()) +
        (report.undated > 0 ? QStringLiteral("<br>") + text(ReportTexts::kUndated).arg(report.undated) : QString()) +
        QStringLiteral("</p>");
    // Only the width is given, so the height follows the image's proportions: a chart of 720 by
    // 320 comes out about 284 high.
    out += QStringLiteral("<p><img src=\"report://chart\" width=\"640\"></p>");

    out += kTable + headingRow(ReportTexts::kMonth);
    for (const SalesReport::Month& m : report.months) {
        if (m.figures.purchases == 0)
            continue;
        out += figuresRow(SalesReport::monthTitle(m), m.figures);
    }
    out += figuresRow(text(ReportTexts::kTotal), report.total) + QStringLiteral("</table><br>");

    out += kTable + headingRow(ReportTexts::kGoods);
    for (const SalesReport::Goods& g : report.goods)
        out += figuresRow(g.name, g.figures);
    out += QStringLiteral("</table></body></html>");
    return out;
}

void print(const SalesReport& report, const QImage& chart, QPagedPaintDevice* printer)
{
    QTextDocument doc;
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("report://chart")), chart);
    doc.setHtml(html(report));
    doc.print(printer);
}

} // namespace ReportDocument
