/*
 * Keeps the open card's purchases and the panel's items in step. m_shownLine is an index into
 * m_purchases, or negative while the panel holds the new purchase, so each change to the list or
 * the panel has to keep it right. showRecorded parks a new purchase before its items are replaced,
 * and restoreParked brings it back. Lines and items passed in must exist.
 */
#include "purchase_draft.h"

namespace {

// Digits with at most one "." or ",": stored as typed, the only sums that read back as
// they were typed.
bool isStorableSum(const QString& sum)
{
    int separators = 0;
    bool digits = false;
    for (const QChar c : sum) {
        if (c >= u'0' && c <= u'9')
            digits = true;
        else if ((c == u'.' || c == u',') && ++separators == 1)
            continue;
        else
            return false;
    }
    // A lone "," gets this far without a digit and is refused, while "5," and ",5" pass. "1.2,3"
    // has already failed at its second separator.
    return digits;
}

} // namespace

std::vector<Purchase> PurchaseDraft::setPurchases(std::vector<Purchase> purchases)
{
    // After the swap the parameter holds the old purchases, ready to be handed back.
    std::swap(m_purchases, purchases);
    // The old index would point into another card's list. m_items is left alone, so the panel
    // keeps its items.
    m_shownLine = -1;
    return purchases;
}

void PurchaseDraft::appendPurchases(const std::vector<Purchase>& added)
{
    m_purchases.insert(m_purchases.end(), added.begin(), added.end());
}

bool PurchaseDraft::removePurchase(int line)
{
    m_purchases.erase(m_purchases.begin() + line);
    if (m_shownLine == line) {
        m_shownLine = -1;
        return true;
    }
    // OK must later store the edits into the purchase on the panel, not into its neighbour.
    if (line < m_shownLine)
        --m_shownLine;
    return false;
}

int PurchaseDraft::lineAfterRemoval(int line, int countBefore)
{
    return line < countBefore - 1 ? line : line - 1;
}

void PurchaseDraft::startNewPurchase()
{
    m_shownLine = -1;
    m_items.clear();
}

bool PurchaseDraft::showRecorded(int line, const PendingPurchase& onPanel)
{
    // Asked before m_shownLine changes, since that is what tells the two cases apart. Going from
    // one recorded line to another leaves m_parked as it was.
    const bool parks = showingNewPurchase();
    if (parks)
        m_parked = onPanel;
    m_shownLine = line;
    showItemsOf(purchase(line));
    return parks;
}

const PendingPurchase& PurchaseDraft::restoreParked()
{
    // m_parked is not cleared, so restoring again gives the same purchase until another is parked.
    m_shownLine = -1;
    showItemsOf(m_parked);
    return m_parked;
}

bool PurchaseDraft::recordEdits(const Purchase& typed)
{
    Purchase& shown = m_purchases[static_cast<size_t>(m_shownLine)];
    // The comparison and the stored month must be taken before the assignment overwrites the line.
    const bool goodsChanged = shown.goods != typed.goods;
    const int storedMonth = shown.month;
    shown = typed;
    if (typed.month < 0)
        shown.month = storedMonth;
    return goodsChanged;
}

PurchaseCheck PurchaseDraft::check(const QString& surname, const Purchase& typed) const
{
    // A text of blanks passes; day and year are not checked for range.
    if (showingNewPurchase() && surname.isEmpty())
        return PurchaseCheck::NoSurname;
    if (typed.day.isEmpty())
        return PurchaseCheck::NoDay;
    if (typed.year.isEmpty())
        return PurchaseCheck::NoYear;
    if (typed.goods.isEmpty())
        return PurchaseCheck::NoGoods;
    if (typed.sum.isEmpty())
        return PurchaseCheck::NoSum;
    if (!isStorableSum(typed.sum))
        return PurchaseCheck::SumNotNumber;
    return PurchaseCheck::Passed;
}

void PurchaseDraft::addItem(const QString& name, const QString& serialNumber)
{
    m_items.append(name);
    m_items.append(serialNumber);
}

bool PurchaseDraft::editItem(int item, const QString& name, const QString& serialNumber)
{
    // Names sit at even places and serial numbers right after them: item 2 has cells 4 and 5.
    const qsizetype cell = 2 * qsizetype(item);
    if (name == m_items.at(cell) && serialNumber == m_items.at(cell + 1))
        return false;
    m_items[cell] = name;
    m_items[cell + 1] = serialNumber;
    return true;
}

void PurchaseDraft::removeItem(int item)
{
    m_items.remove(2 * qsizetype(item), 2);
}

void PurchaseDraft::showItemsOf(const Purchase& purchase)
{
    // editItem reads a cell and the one after it, so the list must hold whole pairs; five stored
    // lines leave two items.
    m_items = purchase.itemLines();
    if (m_items.size() % 2 != 0)
        m_items.removeLast();
}
