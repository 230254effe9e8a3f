#pragma once

#include "sales_report.h"

#include <QImage>
#include <QString>

class QPagedPaintDevice;

namespace ReportDocument {

// The report as printed: heading, period, totals, the chart and both tables. The goods
// come in the order given (the order the window shows).
QString html(const SalesReport& report);

// Lays the report out on the printer's pages (a PDF printer too), the chart drawn from
// `chart`.
void print(const SalesReport& report, const QImage& chart, QPagedPaintDevice* printer);

} // namespace ReportDocument
