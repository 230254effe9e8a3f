#pragma once

#include "purchase.h"

#include <QString>
#include <QStringList>
#include <vector>

// What stops OK from recording the purchase on the panel: the first check that fails, in
// the order the clerk meets the boxes.
enum class PurchaseCheck { Passed, NoSurname, NoDay, NoYear, NoGoods, NoSum, SumNotNumber };

// The purchase side of the main window without its widgets: the open card's purchases,
// one per line of the purchase list, and the items of the purchase on the panel, one per
// line of the item list, nothing beyond either list. The panel holds either the new
// purchase being entered or one recorded purchase of the card; a new purchase is parked
// here while a recorded one is shown.
class PurchaseDraft
{
public:
    // --- the open card's purchases
    int purchaseCount() const { return static_cast<int>(m_purchases.size()); }
    const std::vector<Purchase>& purchases() const { return m_purchases; }
    // line < purchaseCount().
    const Purchase& purchase(int line) const { return m_purchases[static_cast<size_t>(line)]; }
    // A card read (or a new buyer's, with none); the panel keeps what it holds.
    // Gives back the purchases it held, for the caller to free where it suits.
    std::vector<Purchase> setPurchases(std::vector<Purchase> purchases);
    // Purchases another till appended, taken in by a save: they follow the listed ones.
    void appendPurchases(const std::vector<Purchase>& added);
    // Closes the gap; a recorded purchase on the panel below it moves up with its line.
    // True when the removed purchase was the one on the panel, which then shows none.
    bool removePurchase(int line);
    // The line selected after removing `line` of `countBefore` lines: the one that took its
    // place, or the one above when the last went (-1 when none is left).
    static int lineAfterRemoval(int line, int countBefore);

    // --- what the panel shows
    bool showingNewPurchase() const { return m_shownLine < 0; }
    // The recorded purchase on the panel, -1 while the new purchase is.
    int shownLine() const { return m_shownLine; }
    // An emptied panel for the next new purchase; the parked one stays parked.
    void startNewPurchase();
    // Shows recorded purchase `line`, its items on the panel. The new purchase on the
    // panel is parked first; true when it was (a recorded purchase shown before is
    // dropped with its edits).
    bool showRecorded(int line, const PendingPurchase& onPanel);
    // Brings the parked new purchase back onto the panel, its items too, and returns it;
    // an empty one when nothing was parked.
    const PendingPurchase& restoreParked();
    // OK on a recorded purchase: what the panel holds goes into its line, except a month
    // the month list could not show (kept as stored rather than written as -1). True when
    // its goods name changed, so the list's line must be rebuilt.
    bool recordEdits(const Purchase& typed);

    // What OK checks before recording the panel's purchase; the surname is needed only by
    // a new purchase, whose buyer is found by it.
    PurchaseCheck check(const QString& surname, const Purchase& typed) const;

    // --- the items of the purchase on the panel
    int itemCount() const { return static_cast<int>(m_items.size() / 2); }
    QString itemName(int item) const { return m_items.value(2 * qsizetype(item)); }
    QString itemSerialNumber(int item) const { return m_items.value(2 * qsizetype(item) + 1); }
    // Name and serial number alternating, item after item: the lines a purchase stores.
    const QStringList& itemLines() const { return m_items; }
    void addItem(const QString& name, const QString& serialNumber);
    // True when it changed the item.
    bool editItem(int item, const QString& name, const QString& serialNumber);
    void removeItem(int item);

private:
    // The items of a purchase as the panel lists them: a last line without its partner
    // is not shown.
    void showItemsOf(const Purchase& purchase);

    std::vector<Purchase> m_purchases;
    QStringList m_items;
    int m_shownLine = -1;
    PendingPurchase m_parked;
};
