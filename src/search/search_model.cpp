#include "search_model.h"

#include "search_texts.h"

#include <QFont>
#include <iterator>

namespace {
constexpr int kColumnCount = static_cast<int>(std::size(SearchTexts::kColumns));
}

SearchModel::SearchModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int SearchModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int SearchModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant SearchModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& r = m_rows[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return r.line.buyer;
        case 1:
            return r.line.phone;
        case 2:
            return r.line.date;
        case 3:
            return r.line.goods;
        case 4:
            return r.line.item;
        case 5:
            return r.line.serial;
        default:
            return {};
        }
    case Qt::FontRole:
        if (r.hit.otherLayout) {
            QFont italic;
            italic.setItalic(true);
            return italic;
        }
        return {};
    case Qt::ToolTipRole:
        if (r.hit.otherLayout)
            return QString(QString::fromUtf16(SearchTexts::kOtherLayout) + m_switched);
        return {};
    default:
        return {};
    }
}

QVariant SearchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf16(SearchTexts::kColumns[section]);
}

void SearchModel::show(const SearchIndex& index, const SearchIndex::Found& found, const QString& switchedQuery)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(found.hits.size());
    for (const SearchIndex::Hit& h : found.hits)
        m_rows.push_back({h, index.line(h)});
    m_switched = switchedQuery;
    endResetModel();
}
