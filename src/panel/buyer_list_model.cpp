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

void BuyerListModel::refill(int count)
{
    beginResetModel();
    m_count = count < 0 ? 0 : count;
    endResetModel();
}
