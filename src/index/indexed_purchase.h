#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// One recorded purchase of one card, as the background index hands it to whoever needs
// every purchase of the shop (search, export, reports).
struct IndexedPurchase
{
    int row = 0; // the buyer's row in the buyer index
    int number = 0; // the purchase's place in its card, 0-based
    QString day;
    int month = 0; // 0-based, as stored; may lie outside 0..11 in a damaged card
    QString year;
    QString goods;
    QString sum; // as stored
    QStringList itemLines; // name and serial number alternating
};

// Visits purchases in row order, and within a card in file order.
using PurchaseVisitor = std::function<void(const IndexedPurchase&)>;
