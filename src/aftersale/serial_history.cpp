/*
 * Replays a card's purchases and after-sale records in order to tell what became of one serial
 * number, and turns the outcome into the warranty column's text. stateOf() does the replay,
 * statusOf() the wording, and the functions on the search index fetch the card and join the two.
 * An index hit names one purchase, which selects the story to tell when the same serial number was
 * sold more than once. Nothing is kept between calls.
 */
#include "serial_history.h"

#include "after_sale_record.h"
#include "after_sale_texts.h"
#include "purchase_date.h"

#include <QHash>
#include <optional>

namespace AfterSale {

namespace {

QString keyOf(QStringView serial)
{
    return serial.trimmed().toString().toCaseFolded();
}

QString dayText(const QDate& d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

SerialState stateOf(const std::vector<Purchase>& purchases, QStringView serial, int at)
{
    const QString key = keyOf(serial);
    SerialState s;
    // The goods each serial number was last sold as, for the item given in its place.
    QHash<QString, QString> soldAs;
    // Sold at place 0, returned at 2, sold again at 5: with `at` 0 the second sale gives false and
    // the loop ends on Returned; with `at` 5 or -1 it wipes the first story, repair days included.
    const auto begin = [&](int i, const QDate& since, const QString& goods) {
        // A later sale of the same serial begins another story.
        if (at >= 0 && s.begun >= 0 && i > at)
            return false;
        s = SerialState();
        s.state = SerialState::State::Out;
        s.begun = i;
        s.since = since;
        s.goods = goods;
        return true;
    };
    for (int i = 0; i < static_cast<int>(purchases.size()); ++i) {
        const Purchase& p = purchases[static_cast<size_t>(i)];
        const QDate date = PurchaseDate::date(p.day, p.month, p.year);
        const std::optional<Record> r = read(p);
        if (!r) {
            bool sold = false;
            // Item lines alternate name and serial number, so the odd places are the serial
            // numbers. The loop runs on after a match, because a later exchange may look up any of
            // them in soldAs.
            for (qsizetype k = 1; k < p.items.size(); k += 2) {
                const QString itemKey = keyOf(p.items[k]);
                soldAs.insert(itemKey, p.goods);
                sold = sold || itemKey == key;
            }
            if (sold && !begin(i, date, p.goods))
                return s;
            continue;
        }
        if (r->kind == Kind::Exchange) {
            // Carries the sale's goods name along a chain of exchanges, since the warranty term is
            // looked up by it: SN1 sold as «Телевизор», exchanged for SN2 and that for SN3, leaves
            // SN3 a «Телевизор». The record's item name serves when no earlier sale is known.
            const QString goods = soldAs.value(keyOf(r->serial), r->item);
            soldAs.insert(keyOf(r->newSerial), goods);
            if (keyOf(r->newSerial) == key && !begin(i, date, goods))
                return s;
        }
        // A record with no sale before it has no story to change.
        if (keyOf(r->serial) != key || s.begun < 0)
            continue;
        switch (r->kind) {
        case Kind::Return:
            s.state = SerialState::State::Returned;
            s.at = date;
            break;
        case Kind::Exchange:
            s.state = SerialState::State::Exchanged;
            s.at = date;
            break;
        case Kind::RepairIn:
            // A second intake without a release keeps the first day.
            if (s.state == SerialState::State::Out) {
                s.state = SerialState::State::InRepair;
                s.at = date;
            }
            break;
        case Kind::RepairOut:
            if (s.state == SerialState::State::InRepair) {
                // In on 10.12 and out on 24.12 adds 14 days; an unreadable date or a release
                // before the intake adds none, yet still ends the repair.
                if (s.at.isValid() && date.isValid() && s.at < date)
                    s.repairDays += static_cast<int>(s.at.daysTo(date));
                s.state = SerialState::State::Out;
                s.at = QDate();
            }
            break;
        }
    }
    return s;
}

Warranty::ItemStatus statusOf(const SerialState& state, const WarrantyTerms& terms, const QDate& today)
{
    using namespace AfterSaleTexts;
    Warranty::ItemStatus out;
    switch (state.state) {
    case SerialState::State::Returned:
        out.text = QString::fromUtf16(kReturned) + dayText(state.at);
        break;
    case SerialState::State::Exchanged:
        out.text = QString::fromUtf16(kExchanged) + dayText(state.at);
        break;
    case SerialState::State::InRepair: {
        const int days = state.at.isValid() && today.isValid() ? static_cast<int>(state.at.daysTo(today)) : 0;
        out.text = QString::fromUtf16(kInRepair).arg(dayText(state.at)).arg(days);
        break;
    }
    case SerialState::State::None:
    case SerialState::State::Out: {
        Warranty::Status s = Warranty::statusOf(state.since, terms.termOf(state.goods), today);
        // Moves the end and the days left together: 14 repair days turn 20 days left into 34.
        if (s.dated && state.repairDays > 0) {
            s.end = s.end.addDays(state.repairDays);
            s.daysLeft += state.repairDays;
        }
        out.text = Warranty::statusText(s);
        out.full = s.inWindow ? Warranty::fullStatusText(s) : out.text;
        if (state.repairDays > 0)
            out.full += QString::fromUtf16(kRepairDays).arg(state.repairDays);
        return out;
    }
    }
    out.full = out.text;
    return out;
}

std::vector<Purchase> cardPurchases(const SearchIndex& index, int row)
{
    // stateOf() numbers purchases by their place in this vector, so none may be left out or
    // reordered.
    std::vector<Purchase> out;
    index.forEachPurchaseOf(row, [&out](const IndexedPurchase& p) {
        out.push_back({p.day, p.month, p.year, p.goods, p.sum, p.itemLines});
    });
    return out;
}

Warranty::ItemStatus itemStatus(const SearchIndex& index,
                                const SearchIndex::Hit& hit,
                                const SearchIndex::Line& line,
                                const WarrantyTerms& terms,
                                const QDate& today)
{
    if (hit.purchase < 0 || hit.item < 0)
        return {};
    // A card without records keeps the plain warranty status, and is not read out for it.
    if (line.serial.isEmpty() || !index.anyGoodsStartsWith(hit.row, kMark))
        return Warranty::itemStatus(line, true, terms, today);
    const std::vector<Purchase> purchases = cardPurchases(index, hit.row);
    // Passing the hit's place makes an old sale show its own outcome, not that of a later sale of
    // the same serial number.
    return statusOf(stateOf(purchases, line.serial, hit.purchase), terms, today);
}

Warranty::ItemStatus cardItemStatus(
    const SearchIndex& index, int row, int purchase, int item, const WarrantyTerms& terms, const QDate& today)
{
    SearchIndex::Hit hit;
    hit.row = row;
    hit.purchase = purchase;
    hit.item = item;
    const SearchIndex::Line line = index.line(hit);
    // An item the index does not hold (a row or place out of reach) has no status.
    if (line.serial.isEmpty() && line.item.isEmpty())
        return {};
    return itemStatus(index, hit, line, terms, today);
}

} // namespace AfterSale
