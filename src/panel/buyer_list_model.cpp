#include "buyer_list_model.h"

#include "buyer_index.h"

BuyerListModel::BuyerListModel(const BuyerIndex& index, QObject* parent)
    : QAbstractListModel(parent)
    , m_index(index)
{
}

int BuyerListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant BuyerListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_count || index.row() >= m_index.viewCount())
        return {};
    return m_index.viewLine(index.row());
}

bool BuyerListModel::refill(int count)
{
    count = count < 0 ? 0 : count;
    // The list lays out every line again on a reset, and on any change of data too (some
    // 60 ms at a million lines), though its lines are all one size, taken from the first.
    // With as many lines and the same first one, a repaint shows them all as they are now.
    const QString first = count > 0 ? m_index.viewLine(0) : QString();
    if (count == m_count && count > 0 && first == m_first)
        return false;
    beginResetModel();
    m_count = count;
    m_first = first;
    endResetModel();
    return true;
}
