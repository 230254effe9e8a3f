/*
 * Turns a finished sales report into display rows for a Qt view. setReport() copies the month
 * titles and figures into a flat list, and the other methods answer from that list alone, so the
 * report need not outlive the call. Numbers are kept as figures and become text only when data()
 * is asked for a cell.
 */
#include "month_table_model.h"

#include "report_texts.h"

MonthTableModel::MonthTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void MonthTableModel::setReport(const SalesReport& report)
{
    beginResetModel();
    m_rows.clear();
    for (const SalesReport::Month& m : report.months) {
        // Months without a purchase get no row, so a row number is not an index into
        // report.months.
        if (m.figures.purchases > 0)
            m_rows.push_back({SalesReport::monthTitle(m), m.figures});
    }
    // Added unconditionally and taken from the report, not summed here: a report without purchases
    // still shows this one row.
    m_rows.push_back({QString::fromUtf16(ReportTexts::kTotal), report.total});
    endResetModel();
}

int MonthTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int MonthTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MonthTableModel::data(const QModelIndex& index, int role) const
{
    // Also covers the time before the first setReport(), when there are no rows at all.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& row = m_rows[static_cast<size_t>(index.row())];
    if (role == Qt::TextAlignmentRole)
        return index.column() == Month ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                       : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Month:
        return row.name;
    case Purchases:
        return QString::number(row.figures.purchases);
    case Items:
        return QString::number(row.figures.items);
    case Sum:
        return Sales::formatMoney(row.figures.sum, true);
    default:
        return {};
    }
}

QVariant MonthTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and other roles, such as fonts, keep Qt's defaults.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Must follow the order of the Column enum, which supplies the index.
    static const char16_t* const names[] = {ReportTexts::kMonth, ReportTexts::kPurchases, ReportTexts::kItems,
                                            ReportTexts::kSum};
    return section >= 0 && section < ColumnCount ? QString::fromUtf16(names[section]) : QString();
}
