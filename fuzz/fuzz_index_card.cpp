// The index reads every card file on its own, faster than opening a card does: whatever
// the bytes, it must not crash and must find the buyer and the purchases opening the card
// shows.
#include "card_format.h"
#include "search_index.h"

#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

QStringList nonEmpty(const QStringList& texts)
{
    QStringList out;
    for (const QString& text : texts) {
        if (!text.isEmpty())
            out << text;
    }
    return out;
}

QString describe(const QString& day,
                 int month,
                 const QString& year,
                 const QString& goods,
                 const QString& sum,
                 const QStringList& items)
{
    return day + QLatin1Char('|') + QString::number(month) + QLatin1Char('|') + year + QLatin1Char('|') + goods +
        QLatin1Char('|') + sum + QLatin1Char('|') + items.join(QLatin1Char('|')) + QLatin1Char('#') +
        QString::number(items.size());
}

// The fuzzer's inputs are shorter than the longest line a card shows, so a marker byte
// stands for a run of the byte after it: a few of them reach past the cut, at any length
// near it.
constexpr char kRunMarker = '\x7f';
constexpr qsizetype kRunLength = 16384;
constexpr qsizetype kStretchedLimit = 2 * CardFile::kLongestLine;

QByteArray stretched(QByteArrayView bytes)
{
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size() && out.size() < kStretchedLimit; ++i) {
        if (bytes[i] == kRunMarker && i + 1 < bytes.size())
            out.append(kRunLength, bytes[++i]);
        else
            out.append(bytes[i]);
    }
    return out;
}

// queryLength: how much of a text the search is asked for; a query as long as a stretched
// line costs far more than the rest of a run.
void checkCard(QByteArrayView bytes, qsizetype queryLength)
{
    const CardData card = CardFile::decode(bytes);
    QStringList opened;
    for (const Purchase& p : card.purchases)
        opened << describe(p.day, p.month, p.year, p.goods, p.sum, p.itemLines());

    // Twice in one part: the second card reads its repeated texts from the first's.
    SearchIndex index;
    SearchIndex::Part part;
    part.addCardBytes(bytes);
    part.addCardBytes(bytes);
    index.append(std::move(part));
    check(index.cardCount() == 2);
    QStringList indexed[2];
    index.forEachPurchase([&](const IndexedPurchase& p) {
        check(p.row == 0 || p.row == 1);
        check(p.number == indexed[p.row].size());
        indexed[p.row] << describe(p.day, p.month, p.year, p.goods, p.sum, p.itemLines);
    });
    check(indexed[0] == opened);
    check(indexed[1] == opened);

    // The buyer's lines too, as the search window and the buyer list show them.
    const CardFields& f = card.card;
    const SearchIndex::Line buyer = index.line(SearchIndex::Hit {});
    check(buyer.buyer == nonEmpty({f.surname, f.name, f.patronymic}).join(QLatin1Char(' ')));
    check(buyer.phone == nonEmpty({f.homePhone, f.workPhone}).join(QStringLiteral(", ")));
    const IndexFields listed = CardFile::decodeIndexFields(bytes);
    check(listed.surname == f.surname && listed.name == f.name && listed.patronymic == f.patronymic &&
          listed.homePhone == f.homePhone && listed.workPhone == f.workPhone);

    // What the card holds is searched for, and every hit shows a line of this card.
    const QString query = (card.purchases.empty() ? card.card.surname : card.purchases.front().goods).left(queryLength);
    const SearchIndex::Found found = index.find(query, 50);
    check(found.total >= static_cast<qsizetype>(found.hits.size()) && found.hits.size() <= 50);
    for (const SearchIndex::Hit& hit : found.hits) {
        check(hit.row == 0 || hit.row == 1);
        check(hit.purchase < static_cast<int>(card.purchases.size()));
        (void)index.line(hit);
    }

    // The card as the program writes it again reads the same in the index.
    CardData rewritten = card;
    index.setCard(1, rewritten);
    QStringList again;
    index.forEachPurchase([&](const IndexedPurchase& p) {
        if (p.row == 1)
            again << describe(p.day, p.month, p.year, p.goods, p.sum, p.itemLines);
    });
    check(again == opened);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    checkCard(bytes, bytes.size());
    if (bytes.contains(kRunMarker))
        checkCard(stretched(bytes), 256);
    return 0;
}
