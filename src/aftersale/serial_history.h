#pragma once

#include "item_status.h"
#include "purchase.h"
#include "search_index.h"
#include "warranty_terms.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <vector>

// Where a sold item stands, read from the purchases and after-sale records of the card
// that sold it, in file order: a sale of a serial number begins its story, a return or an
// exchange ends it, a repair adds its days to the warranty, and the item given in an
// exchange begins a story of its own on the exchange's day.
namespace AfterSale {

struct SerialState
{
    enum class State {
        None, // no sale of the serial number in the card
        Out, // with the buyer
        InRepair,
        Returned,
        Exchanged,
    };
    State state = State::None;
    // The purchase or exchange that began the story, -1 for none.
    int begun = -1;
    // The day the warranty counts from: the sale's, or the exchange's for an item given
    // in exchange; invalid when the date cannot be read.
    QDate since;
    // The goods name the warranty period is looked up by: the sale's.
    QString goods;
    // Days of repair that ended, added to the warranty.
    int repairDays = 0;
    // Returned, exchanged, or taken in for repair on this day.
    QDate at;
};

// The story that the purchase `at` (0-based place in the card) belongs to, up to the next
// sale of the same serial number; `at` -1: the last story in the card. Serial numbers are
// compared without blanks at either end and without regard to case.
SerialState stateOf(const std::vector<Purchase>& purchases, QStringView serial, int at = -1);

// The warranty column's text: «возвращён 03.07.2026», «в ремонте с 10.12.2026 (14 дн.)»,
// or the warranty's status counted with the repairs.
Warranty::ItemStatus statusOf(const SerialState& state, const WarrantyTerms& terms, const QDate& today);

// The purchases of one card as the index holds them.
std::vector<Purchase> cardPurchases(const SearchIndex& index, int row);

// The status of an item of a search result, from the index alone.
Warranty::ItemStatus itemStatus(const SearchIndex& index,
                                const SearchIndex::Hit& hit,
                                const SearchIndex::Line& line,
                                const WarrantyTerms& terms,
                                const QDate& today);

// The same for an item of a purchase of a row's card (0-based places).
Warranty::ItemStatus cardItemStatus(
    const SearchIndex& index, int row, int purchase, int item, const WarrantyTerms& terms, const QDate& today);

} // namespace AfterSale
