/*
 * Feeds the results table from copies of what one search found. A call of show replaces the whole
 * set of rows inside a model reset, fetching each hit's line and warranty status once; data then
 * answers the view from those copies without going back to the index. Each row also keeps its hit,
 * so the window can open the purchase behind it.
 */
#include "search_model.h"

#include "item_status.h"
#include "search_texts.h"
#include "serial_history.h"

#include <QFont>
#include <iterator>

namespace {
constexpr int kColumnCount = static_cast<int>(std::size(SearchTexts::kColumns));
// Ties the captions to the enum by number: WarrantyColumn is 6, so there must be 7 captions. A
// column added after it breaks the sum until this line is changed too.
static_assert(kColumnCount == SearchModel::WarrantyColumn + 1);
} // namespace

SearchModel::SearchModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int SearchModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent gets 0.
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
        case BuyerColumn:
            return r.line.buyer;
        case PhoneColumn:
            return r.line.phone;
        case DateColumn:
            return r.line.date;
        case GoodsColumn:
            return r.line.goods;
        case ItemColumn:
            return r.line.item;
        case SerialColumn:
            return r.line.serial;
        case WarrantyColumn:
            return r.warranty;
        default:
            return {};
        }
    case Qt::FontRole:
        // The font does not depend on the column, so the whole row turns italic.
        if (r.hit.otherLayout) {
            QFont italic;
            italic.setItalic(true);
            return italic;
        }
        return {};
    case Qt::ToolTipRole:
        // The whole status, should the column be too narrow for it.
        if (index.column() == WarrantyColumn)
            return r.fullWarranty.isEmpty() ? QVariant() : QVariant(r.fullWarranty);
        // Reached for the other columns only, as the warranty column has returned above.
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

void SearchModel::show(const SearchIndex& index,
                       const SearchIndex::Found& found,
                       const QString& switchedQuery,
                       const WarrantyTerms& terms,
                       const QDate& today)
{
    // The reset makes the view drop its current row and selection; the caller has to set them
    // again afterwards.
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(found.hits.size());
    for (const SearchIndex::Hit& h : found.hits) {
        SearchIndex::Line line = index.line(h);
        // The status is worked out while the line is still whole, since the next statement moves
        // it into the row.
        Warranty::ItemStatus status = AfterSale::itemStatus(index, h, line, terms, today);
        m_rows.push_back({h, std::move(line), std::move(status.text), std::move(status.full)});
    }
    m_switched = switchedQuery;
    endResetModel();
}
