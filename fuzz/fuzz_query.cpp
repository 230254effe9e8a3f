// The clerk types anything into the search box, pasted text too: a query must never crash,
// and fewer hits asked for are the first of more.
#include "card_format.h"
#include "cp1251.h"
#include "search_index.h"
#include "search_keys.h"

#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    // An abort ends the run, so the fuzzer keeps the input that led here; unlike assert, it works
    // in builds with NDEBUG too.
    if (!ok)
        std::abort();
}

// Item lines go in pairs, a name and then its serial, so each purchase holds two items in four
// lines.
CardData cardOf(const QString& surname, const QString& phone, const QString& goods, const QString& serial, int day)
{
    CardData c;
    c.card.surname = surname;
    c.card.name = QStringLiteral("Иван");
    c.card.homePhone = phone;
    c.card.workPhone = QStringLiteral("555-12-34");
    Purchase p;
    p.day = QString::number(day);
    // The remainder keeps the month within 0 to 11: day 20 gives month 8.
    p.month = day % 12;
    p.year = QStringLiteral("2006");
    p.goods = goods;
    p.sum = QStringLiteral("100");
    p.addItemLine(goods);
    p.addItemLine(serial);
    p.addItemLine(QStringLiteral("Пульт"));
    p.addItemLine(serial + QStringLiteral("-P"));
    // Two purchases alike but for the day, so whatever matches in one matches in the other; the
    // bound on hit.purchase below rests on this count.
    c.purchases = {p, p};
    c.purchases.back().day = QString::number(day + 1);
    return c;
}

const SearchIndex& shop()
{
    // Built at the first call and constant afterwards, so a result depends on the input alone and
    // a failing one can be replayed.
    static const SearchIndex index = [] {
        SearchIndex i;
        SearchIndex::Part part;
        part.addCard(cardOf(QStringLiteral("Петров"), QStringLiteral("8 (912) 123-45-67"), QStringLiteral("Телевизор"),
                            QStringLiteral("SN-123/A"), 1));
        part.addCard(cardOf(QStringLiteral("Семёнова"), QStringLiteral("+7 912 765-43-21"),
                            QStringLiteral("Стиральная машина"), QStringLiteral("WM-500.1"), 5));
        // An empty card between filled ones: the search has to pass over a row with no texts and
        // no purchases.
        part.addCard(CardData {});
        part.addCard(cardOf(QStringLiteral("Ёлкин"), QStringLiteral("111"), QStringLiteral("Утюг"),
                            QStringLiteral("АВ777К"), 20));
        i.append(std::move(part));
        return i;
    }();
    return index;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the limit, 0 to 15: a byte of 35 gives 3. Zero asks for no hits, yet
    // the total must still be full.
    const int limit = data[0] % 16;
    // The return above keeps size - 1 from wrapping around; a single byte leaves an empty query,
    // which is searched as well.
    const QByteArrayView rest(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    // Typed text, and the same bytes as Windows-1251 (every byte a character).
    for (const QString& query : {QString::fromUtf8(rest), Cp1251::decode(rest)}) {
        (void)SearchKeys::switchLayout(query);
        const SearchIndex& index = shop();
        const SearchIndex::Found all = index.find(query, 500);
        const SearchIndex::Found few = index.find(query, limit);
        // Holds only while no query can hit more than 500 times, so adding many cards to shop()
        // means raising that limit.
        check(all.total == static_cast<qsizetype>(all.hits.size()));
        check(few.total == all.total);
        // With limit 3 and ten matches, few holds three hits while its total stays ten.
        check(few.hits.size() == std::min<size_t>(static_cast<size_t>(limit), all.hits.size()));
        for (size_t k = 0; k < few.hits.size(); ++k) {
            const SearchIndex::Hit& a = few.hits[k];
            const SearchIndex::Hit& b = all.hits[k];
            check(a.row == b.row && a.purchase == b.purchase && a.item == b.item && a.kind == b.kind &&
                  a.exactSerial == b.exactSerial && a.otherLayout == b.otherLayout);
        }
        for (const SearchIndex::Hit& hit : all.hits) {
            check(hit.row >= 0 && hit.row < index.cardCount());
            check(hit.purchase >= -1 && hit.purchase < 2);
            (void)index.line(hit);
        }
    }
    return 0;
}
