#pragma once

#include "search_index.h"
#include "warranty_terms.h"

#include <QAbstractTableModel>
#include <vector>

// The rows of one search, with their texts taken from the index when the search ran, so
// that a later change of the index cannot point a shown row at another purchase.
class SearchModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SearchModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The columns in their order; the warranty's last, so the others keep their places.
    enum Column { BuyerColumn, PhoneColumn, DateColumn, GoodsColumn, ItemColumn, SerialColumn, WarrantyColumn };

    // The warranty status of each item row is reckoned here, once per search, from the
    // terms and the shop's today.
    void show(const SearchIndex& index,
              const SearchIndex::Found& found,
              const QString& switchedQuery,
              const WarrantyTerms& terms,
              const QDate& today);
    const SearchIndex::Hit& hit(int row) const { return m_rows[static_cast<size_t>(row)].hit; }

private:
    struct Row
    {
        SearchIndex::Hit hit;
        SearchIndex::Line line;
        QString warranty;
        QString fullWarranty;
    };
    std::vector<Row> m_rows;
    QString m_switched;
};
