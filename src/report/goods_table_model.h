/*
 * Declares a table model that owns its goods and sorts them in place, so goods() and the rows on
 * view share one order.
 */
#pragma once

#include "sales_report.h"

#include <QAbstractTableModel>
#include <vector>

// The report's table per goods name: name, purchases, items, sum; sortable by any column.
class GoodsTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The values double as section numbers and as indexes into the header names, so a new column
    // goes before ColumnCount and needs its name at the same position.
    enum Column { Name, Purchases, Items, Sum, ColumnCount };

    explicit GoodsTableModel(QObject* parent = nullptr);

    void setGoods(std::vector<SalesReport::Goods> goods);
    // In the order shown.
    const std::vector<SalesReport::Goods>& goods() const { return m_goods; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    void sortRows();

    std::vector<SalesReport::Goods> m_goods;
    // Until sort() is called, the largest sum comes first.
    int m_sortColumn = Sum;
    Qt::SortOrder m_order = Qt::DescendingOrder;
};
