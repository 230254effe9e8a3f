/*
 * Serves a list of goods figures to a Qt view as a flat, read-only table and keeps that list
 * physically sorted. Both setGoods() and sort() go through sortRows(), which reads the remembered
 * column and direction, so new goods arrive in the order chosen last. Because the vector itself is
 * reordered, a row number is a direct index into it.
 */
#include "goods_table_model.h"

#include "collation.h"
#include "report_texts.h"

#include <algorithm>
#include <compare>

GoodsTableModel::GoodsTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void GoodsTableModel::setGoods(std::vector<SalesReport::Goods> goods)
{
    beginResetModel();
    m_goods = std::move(goods);
    // Sorted inside the reset, so views never read the goods in the order they were handed over.
    sortRows();
    endResetModel();
}

int GoodsTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_goods.size());
}

int GoodsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant GoodsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const SalesReport::Goods& g = m_goods[static_cast<size_t>(index.row())];
    if (role == Qt::TextAlignmentRole)
        return index.column() == Name ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                      : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Name:
        return g.name;
    case Purchases:
        return QString::number(g.figures.purchases);
    case Items:
        return QString::number(g.figures.items);
    case Sum:
        return Sales::formatMoney(g.figures.sum, true);
    default:
        return {};
    }
}

QVariant GoodsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Indexed by section, so the order must match the Column enum.
    static const char16_t* const names[] = {ReportTexts::kGoods, ReportTexts::kPurchases, ReportTexts::kItems,
                                            ReportTexts::kSum};
    return section >= 0 && section < ColumnCount ? QString::fromUtf16(names[section]) : QString();
}

void GoodsTableModel::sort(int column, Qt::SortOrder order)
{
    // A column outside the table, such as -1, leaves the present order as it is.
    if (column < 0 || column >= ColumnCount)
        return;
    // The two layout signals must enclose the reordering, so that views know their rows have moved
    // and fetch them again.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_sortColumn = column;
    m_order = order;
    sortRows();
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void GoodsTableModel::sortRows()
{
    // The goods box's order, so names read in the same order here.
    // Equal figures fall back to the name, so the order never depends on the order met.
    auto names = [](const SalesReport::Goods& a, const SalesReport::Goods& b) {
        return Collation::compare(a.name, b.name) < 0;
    };
    // The figures must stay integers: a floating-point one would compare as std::partial_ordering,
    // which does not convert to the std::strong_ordering used below.
    auto byFigure = [this](const SalesReport::Goods& a, const SalesReport::Goods& b) {
        switch (m_sortColumn) {
        case Purchases:
            return a.figures.purchases <=> b.figures.purchases;
        case Items:
            return a.figures.items <=> b.figures.items;
        default:
            return a.figures.sum <=> b.figures.sum;
        }
    };
    const bool descending = m_order == Qt::DescendingOrder;
    std::stable_sort(m_goods.begin(), m_goods.end(), [&](const SalesReport::Goods& a, const SalesReport::Goods& b) {
        // Descending swaps the arguments instead of negating the result. Negation would call two
        // equal names less than each other, which breaks the strict ordering std::stable_sort
        // requires.
        if (m_sortColumn == Name)
            return descending ? names(b, a) : names(a, b);
        const std::strong_ordering order = byFigure(a, b);
        if (order != 0)
            return descending ? order > 0 : order < 0;
        // Ties read in ascending name order in both directions: with two goods at sum 500, sorting
        // by sum either way puts the same one first.
        return names(a, b);
    });
}
