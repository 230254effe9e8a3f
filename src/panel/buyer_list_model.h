#pragma once

#include <QAbstractListModel>
#include <QString>

class BuyerIndex;

// The visible buyer lines, read from the index's alphabetical view only when the list
// paints them, so a hundred thousand buyers cost nothing until they scroll into sight.
class BuyerListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit BuyerListModel(const BuyerIndex& index, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Shows the first count lines of the view anew. True when the model was reset, which
    // takes the list's selection; false when the list need only be painted again: as many
    // lines as before, the first the same.
    bool refill(int count);

private:
    const BuyerIndex& m_index;
    // Held from one refill to the next: the index may grow before the next refill, and
    // the list must not see rows it was never told about.
    int m_count = 0;
    QString m_first; // the first line at the last reset
};
