#pragma once

#include <QString>
#include <QStringList>

// One recorded purchase of a card. Items are a flat list of lines, name and serial
// number alternating.
struct Purchase
{
    QString day;
    int month = 0; // 0-based, as stored
    QString year;
    QString goods;
    QString sum; // as stored
    QStringList items;

    int itemLineCount() const { return static_cast<int>(items.size()); }
    void addItemLine(const QString& text) { items.append(text); }
    QString itemLine(int index) const { return items.value(index); }
    void clearItems() { items.clear(); }
    const QStringList& itemLines() const { return items; }

    bool operator==(const Purchase&) const = default;
};

// The new purchase being entered on the panel, parked while a recorded one is shown:
// the buyer it is for and the purchase itself.
struct PendingPurchase : Purchase
{
    QString surname;
    QString homePhone;
    QString workPhone;
};

// " 3 Телевизор": the line of purchase number (1-based) in the purchase list.
QString purchaseLine(int number, const QString& goods);
