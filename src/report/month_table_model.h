#pragma once

#include "sales_report.h"

#include <QAbstractTableModel>

// The report's table per month, as printed: the months with a sale, then the total.
class MonthTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Month, Purchases, Items, Sum, ColumnCount };

    explicit MonthTableModel(QObject* parent = nullptr);

    void setReport(const SalesReport& report);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row
    {
        QString name;
        SalesFigures figures;
    };
    std::vector<Row> m_rows;
};
