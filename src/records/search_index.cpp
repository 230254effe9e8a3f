/*
 * Keeps the cards' texts packed in chunks and searches them by serial number, phone, name and
 * goods. Cards are added to a Part, whose chunk append() takes over whole; records point into the
 * chunk's text block, where search keys lie beside the texts. find() brings the query into the
 * same key forms, as typed and in the other keyboard layout, scans the cards and ranks the hits;
 * line() and forEachPurchase() turn records back into strings. A row is a card's place across the
 * chunks, so parts must be appended in row order.
 */
#include "search_index.h"

#include "cp1251.h"
#include "search_keys.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace {

// A text of a chunk's block.
struct Ref
{
    // An offset stays good when the text block grows and moves, which a pointer would not. Its 32
    // bits bound the size of one chunk's text.
    quint32 off = 0;
    quint32 len = 0;
};

// The card's purchases are the purchaseCount records from firstPurchase on, so they must lie
// together in the chunk.
struct CardRec
{
    Ref surname, name, patronymic, homePhone, workPhone;
    Ref nameKey, homeKey, workKey;
    quint32 firstPurchase = 0;
    quint32 purchaseCount = 0;
};

// Texts that repeat (goods, item names, days, years) are entries of the chunk's
// dictionary, with their word key beside them.
struct DictEntry
{
    Ref text;
    Ref key;
};

struct PurchaseRec
{
    quint32 day = 0, year = 0, tovar = 0; // dictionary entries
    Ref summa;
    qint32 month = 0;
    // Serves the ranking only; the date shown to the user is built from the stored texts.
    qint32 dateKey = 0;
    quint32 firstItem = 0;
    quint32 lineCount = 0; // item lines as stored; an odd last line is a name without serial
};

struct ItemRec
{
    quint32 name = 0; // dictionary entry
    // Both stay empty for an item whose name was the odd last line.
    Ref serial;
    Ref serialKey;
};

quint32 itemCountOf(const PurchaseRec& p)
{
    // Lines go in pairs of name and serial, rounded up: 3 lines make 2 items, the second without a
    // serial.
    return (p.lineCount + 1) / 2;
}

// Reads at most nine digits after any blanks, so the value cannot overflow: "2005 г." gives 2005,
// and a text that does not begin with a digit gives 0.
qint64 leadingNumber(QStringView s)
{
    qint64 v = 0;
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    const qsizetype start = i;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9' && i - start < 9)
        v = v * 10 + (s[i++].unicode() - u'0');
    return v;
}

// Newest first needs one number per purchase: year, month, day.
qint32 dateKeyOf(const TovarCls& p)
{
    // Day "15", month 5 and year "2005" give 20050615. The caps keep a mistyped day out of the
    // month's digits and the whole within 32 bits: the largest key is 999991299. A month outside
    // 0..11 counts as 0.
    const qint64 year = std::min<qint64>(leadingNumber(p.God), 99999);
    const int month = p.Mesac >= 0 && p.Mesac <= 11 ? p.Mesac + 1 : 0;
    const qint64 day = std::min<qint64>(leadingNumber(p.Day), 99);
    return static_cast<qint32>(year * 10000 + month * 100 + day);
}

QString twoDigits(QStringView s)
{
    // "5" becomes "05"; an empty or longer text stays as it is.
    return s.size() == 1 ? QLatin1Char('0') + s.toString() : s.toString();
}

std::string_view needleOf(const QByteArray& b)
{
    // The view borrows the array's bytes, so the array must outlive it.
    return std::string_view(b.constData(), static_cast<size_t>(b.size()));
}

// The query in the forms the stored keys are in; a form that has no Windows-1251 bytes
// can match nothing and stays empty.
struct Needles
{
    QByteArray serial;
    QByteArray phone;
    bool phoneQuery = false;
    QByteArray phoneAsSeven; // "8..." read as "7...", for the start of an 11-digit number
    std::vector<QByteArray> words; // each with its leading blank
    bool serialOk = false;
    bool wordsOk = false;

    explicit Needles(QStringView query)
    {
        const QString s = SearchKeys::serialKey(query);
        serialOk = !s.isEmpty() && Cp1251::canEncode(s);
        if (serialOk)
            serial = Cp1251::encode(s);
        phoneQuery = SearchKeys::isPhoneQuery(query);
        if (phoneQuery) {
            phone = SearchKeys::phoneKey(query).toLatin1();
            // A key of "8916" also yields "7916", which find() compares with the start of a number
            // only.
            if (phone.startsWith('8'))
                phoneAsSeven = QByteArray("7") + phone.mid(1);
        }
        const QStringList ws = SearchKeys::queryWords(query);
        wordsOk = !ws.isEmpty();
        for (const QString& w : ws) {
            // Every word has to match, so a single word without Windows-1251 bytes rules out the
            // whole word search; the words gathered so far are dropped below.
            if (!Cp1251::canEncode(w)) {
                wordsOk = false;
                break;
            }
            // The blank in front ties the match to the start of a word, as a plain substring
            // search would also hit the middle of one.
            words.push_back(QByteArray(" ") + Cp1251::encode(w));
        }
        if (!wordsOk)
            words.clear();
    }
};

} // namespace

// One text block with the records that point into it. References are offsets and indexes within
// the same chunk, so a chunk can pass from a Part to the index without being rewritten.
struct SearchIndex::Chunk
{
    std::string text;
    std::vector<CardRec> cards;
    std::vector<PurchaseRec> purchases;
    std::vector<ItemRec> items;
    std::vector<DictEntry> dict;
    // Text to dictionary entry; made again when needed after the chunk was finished.
    QHash<QByteArray, quint32> intern;
    // False once finish() has dropped the map. entry() must then refill it from `dict` before a
    // lookup, or a text already there would be entered twice.
    bool internValid = true;

    // The view is good only until the next put(), which may move the block.
    std::string_view view(Ref r) const { return std::string_view(text).substr(r.off, r.len); }
    QString string(Ref r) const { return Cp1251::decode(QByteArrayView(text.data() + r.off, r.len)); }

    // Does not look for an equal text already stored; texts that repeat go through entry()
    // instead.
    Ref put(const QByteArray& bytes)
    {
        Ref r {static_cast<quint32>(text.size()), static_cast<quint32>(bytes.size())};
        text.append(bytes.constData(), static_cast<size_t>(bytes.size()));
        return r;
    }
    Ref put(const QString& s) { return put(Cp1251::encode(s)); }
    // The key beside its text; a key equal to its text is the text itself.
    Ref putKey(Ref textRef, const QString& key)
    {
        const QByteArray bytes = Cp1251::encode(key);
        // The comparison is over before put() appends, so the view is not used after the block may
        // have moved.
        if (view(textRef) == needleOf(bytes))
            return textRef;
        return put(bytes);
    }

    quint32 entry(const QString& s, bool withKey)
    {
        if (!internValid) {
            intern.clear();
            // Each key is a copy of the bytes, so the map does not depend on where the block lies.
            for (quint32 i = 0; i < dict.size(); ++i)
                intern.insert(QByteArray(text.data() + dict[i].text.off, dict[i].text.len), i);
            internValid = true;
        }
        const QByteArray bytes = Cp1251::encode(s);
        const auto found = intern.constFind(bytes);
        if (found != intern.cend())
            return found.value();
        DictEntry e;
        e.text = put(bytes);
        e.key = withKey ? putKey(e.text, SearchKeys::wordsKey(s)) : Ref {};
        const auto id = static_cast<quint32>(dict.size());
        dict.push_back(e);
        intern.insert(bytes, id);
        return id;
    }

    // Appends the card's texts, purchases and items to the chunk, but leaves the card's own record
    // to the caller: addCard() adds it at the end, setCard() writes it over an old one.
    CardRec makeCard(const CardData& data)
    {
        CardRec c;
        const CardFields& f = data.card;
        c.surname = put(f.surname);
        c.name = put(f.name);
        c.patronymic = put(f.patronymic);
        c.homePhone = put(f.homePhone);
        c.workPhone = put(f.workPhone);
        // One key for all three names lets the query's words fall on different parts of the name,
        // in whatever order they were typed.
        const QString fullName = f.surname + QLatin1Char(' ') + f.name + QLatin1Char(' ') + f.patronymic;
        c.nameKey = put(SearchKeys::wordsKey(fullName));
        c.homeKey = putKey(c.homePhone, SearchKeys::phoneKey(f.homePhone));
        c.workKey = putKey(c.workPhone, SearchKeys::phoneKey(f.workPhone));
        // Taken before the loop, which adds nothing but this card's purchases; that keeps them in
        // one run.
        c.firstPurchase = static_cast<quint32>(purchases.size());
        c.purchaseCount = static_cast<quint32>(data.purchases.size());
        for (const TovarCls& t : data.purchases) {
            PurchaseRec p;
            p.day = entry(t.Day, false);
            p.year = entry(t.God, false);
            p.tovar = entry(t.Tovar, true);
            p.summa = put(t.Summa);
            p.month = t.Mesac;
            p.dateKey = dateKeyOf(t);
            p.firstItem = static_cast<quint32>(items.size());
            const QStringList& lines = t.itemLines();
            p.lineCount = static_cast<quint32>(lines.size());
            // Each step takes a name and its serial. With 3 lines, i is 0 and then 2, and the last
            // name finds no line after it.
            for (qsizetype i = 0; i < lines.size(); i += 2) {
                ItemRec item;
                item.name = entry(lines.at(i), true);
                if (i + 1 < lines.size()) {
                    const QString& serial = lines.at(i + 1);
                    item.serial = put(serial);
                    item.serialKey = putKey(item.serial, SearchKeys::serialKey(serial));
                }
                items.push_back(item);
            }
            purchases.push_back(p);
        }
        return c;
    }

    // Gives back the map and the spare capacity. The chunk can still take cards afterwards, as
    // entry() makes the map again, and a second call does no harm.
    void finish()
    {
        intern = QHash<QByteArray, quint32>();
        internValid = false;
        text.shrink_to_fit();
        cards.shrink_to_fit();
        purchases.shrink_to_fit();
        items.shrink_to_fit();
        dict.shrink_to_fit();
    }
};

SearchIndex::Part::Part()
    : m_chunk(std::make_unique<Chunk>())
{
}
// Defaulted here and not in the class, because destroying the owned chunk needs the whole Chunk
// type.
SearchIndex::Part::~Part() = default;
SearchIndex::Part::Part(Part&&) noexcept = default;
SearchIndex::Part& SearchIndex::Part::operator=(Part&&) noexcept = default;

void SearchIndex::Part::addCard(const CardData& card)
{
    m_chunk->cards.push_back(m_chunk->makeCard(card));
}

int SearchIndex::Part::cardCount() const
{
    return static_cast<int>(m_chunk->cards.size());
}

SearchIndex::SearchIndex() = default;
SearchIndex::~SearchIndex() = default;
SearchIndex::SearchIndex(SearchIndex&&) noexcept = default;
SearchIndex& SearchIndex::operator=(SearchIndex&&) noexcept = default;

void SearchIndex::append(Part&& part)
{
    // Passing over an empty part keeps the first rows strictly rising, which the search in
    // chunkOf() relies on.
    if (!part.m_chunk || part.m_chunk->cards.empty())
        return;
    part.m_chunk->finish();
    // The count before the new cards is their first row: after two chunks of 1024 cards the third
    // starts at 2048.
    m_firstRows.push_back(m_cardCount);
    m_cardCount += static_cast<int>(part.m_chunk->cards.size());
    m_chunks.push_back(std::move(part.m_chunk));
    // The part gets a new chunk, so it can be filled again.
    part.m_chunk = std::make_unique<Chunk>();
}

SearchIndex::Chunk* SearchIndex::chunkOf(int row, int& local)
{
    // Shares the const lookup; const is taken off only for a chunk that this non-const index owns.
    return const_cast<Chunk*>(std::as_const(*this).chunkOf(row, local));
}

const SearchIndex::Chunk* SearchIndex::chunkOf(int row, int& local) const
{
    if (row < 0 || row >= m_cardCount)
        return nullptr;
    // Finds the first chunk that starts after the row and steps back one. With starts 0, 1024 and
    // 2048, row 1500 lands in the second chunk at place 476. The range check above makes the step
    // back valid, as the first start is 0.
    const auto at = std::upper_bound(m_firstRows.begin(), m_firstRows.end(), row) - 1;
    const size_t k = static_cast<size_t>(at - m_firstRows.begin());
    local = row - *at;
    return m_chunks[k].get();
}

// Replaces the card of an existing row, or adds rows at the end; a negative row is ignored.
void SearchIndex::setCard(int row, const CardData& card)
{
    if (row < 0)
        return;
    if (row >= m_cardCount) {
        if (m_chunks.empty()) {
            m_chunks.push_back(std::make_unique<Chunk>());
            m_firstRows.push_back(0);
        }
        // New rows go into the last chunk, so no chunk's first row changes.
        Chunk& last = *m_chunks.back();
        const CardData empty;
        // Skipped rows are filled with empty cards to keep the numbering: with 5 cards, setting
        // row 7 first makes rows 5 and 6.
        while (m_cardCount < row) {
            last.cards.push_back(last.makeCard(empty));
            ++m_cardCount;
        }
        last.cards.push_back(last.makeCard(card));
        ++m_cardCount;
        return;
    }
    int local = 0;
    // Not null here, as the row was found to be within the count.
    Chunk* c = chunkOf(row, local);
    // The old records stay in the chunk unread until the next rebuild.
    c->cards[static_cast<size_t>(local)] = c->makeCard(card);
}

namespace {

bool contains(std::string_view hay, std::string_view needle)
{
    if (needle.size() > hay.size())
        return false;
    // Compares bytes by length. An empty needle would be found in any text, so find() checks
    // serialOk before it looks for a serial.
    return ::memmem(hay.data(), hay.size(), needle.data(), needle.size()) != nullptr;
}

// Carries the date beside the hit for sorting; the date is left out of the result.
struct Ranked
{
    SearchIndex::Hit hit;
    qint32 dateKey;
};

// The smaller rank comes first, and a whole serial goes before a part of one.
int rankOf(const SearchIndex::Hit& h)
{
    switch (h.kind) {
    case SearchIndex::Kind::Serial:
        return h.exactSerial ? 0 : 1;
    case SearchIndex::Kind::Phone:
        return 2;
    case SearchIndex::Kind::Name:
        return 3;
    case SearchIndex::Kind::Goods:
        return 4;
    }
    return 5;
}

// The layout outweighs the date: an old hit for the query as typed precedes a new one for the
// switched query. Within a card, the later purchase of a day comes first. Row, purchase and item
// settle the remaining ties, so the order does not depend on how the sort works.
bool better(const Ranked& a, const Ranked& b)
{
    const int ra = rankOf(a.hit);
    const int rb = rankOf(b.hit);
    if (ra != rb)
        return ra < rb;
    if (a.hit.otherLayout != b.hit.otherLayout)
        return !a.hit.otherLayout;
    if (a.dateKey != b.dateKey)
        return a.dateKey > b.dateKey;
    if (a.hit.row != b.hit.row)
        return a.hit.row < b.hit.row;
    if (a.hit.purchase != b.hit.purchase)
        return a.hit.purchase > b.hit.purchase;
    return a.hit.item < b.hit.item;
}

// All query words start words of one of the keys.
bool wordsMatch(const std::vector<QByteArray>& words, std::string_view a, std::string_view b = {})
{
    // Each word may be found in either key, one in the goods and another in the item's name. An
    // empty list would match everything, so callers check wordsOk first.
    for (const QByteArray& w : words) {
        const std::string_view n = needleOf(w);
        if (!contains(a, n) && !contains(b, n))
            return false;
    }
    return true;
}

} // namespace

SearchIndex::Found SearchIndex::find(QStringView query, int limit) const
{
    Found out;
    const Needles direct(query);
    const QString switched = SearchKeys::switchLayout(query);
    // A query that the switch leaves unchanged is not searched a second time.
    const bool trySwitched = switched != query;
    const Needles other(switched);
    const bool anyDirect = direct.serialOk || direct.phoneQuery || direct.wordsOk;
    // The switched query counts as a serial or as words only; a phone is looked for as typed.
    const bool anyOther = trySwitched && (other.serialOk || other.wordsOk);
    if (!anyDirect && !anyOther)
        return out;

    std::vector<Ranked> found;
    for (size_t k = 0; k < m_chunks.size(); ++k) {
        const Chunk& c = *m_chunks[k];
        const int firstRow = m_firstRows[k];
        for (size_t ci = 0; ci < c.cards.size(); ++ci) {
            const CardRec& card = c.cards[ci];
            const int row = firstRow + static_cast<int>(ci);
            // What the buyer's own fields give, for every row of the buyer.
            Kind cardKind = Kind::Goods;
            bool cardMatch = false;
            bool cardOther = false;
            // The buyer is tested once per card: by phone, then name, then name in the other
            // layout. The first test that fits sets the kind for the hits below.
            if (direct.phoneQuery) {
                const std::string_view phones[] = {c.view(card.homeKey), c.view(card.workKey)};
                for (const std::string_view ph : phones) {
                    // The typed digits may stand anywhere in the number, while the form with 7
                    // must begin a key of eleven characters.
                    if (contains(ph, needleOf(direct.phone)) ||
                        (!direct.phoneAsSeven.isEmpty() && ph.size() == 11 &&
                         ph.substr(0, static_cast<size_t>(direct.phoneAsSeven.size())) ==
                             needleOf(direct.phoneAsSeven)))
                        cardMatch = true;
                }
                if (cardMatch)
                    cardKind = Kind::Phone;
            }
            if (!cardMatch && direct.wordsOk && wordsMatch(direct.words, c.view(card.nameKey))) {
                cardMatch = true;
                cardKind = Kind::Name;
            }
            if (!cardMatch && anyOther && other.wordsOk && wordsMatch(other.words, c.view(card.nameKey))) {
                cardMatch = true;
                cardKind = Kind::Name;
                cardOther = true;
            }
            const auto add = [&](int purchase, int item, Kind kind, bool exact, bool otherLayout, qint32 date) {
                found.push_back({Hit {row, purchase, item, kind, exact, otherLayout}, date});
            };
            // Such a card can be found by the buyer alone. Its date of -1 puts it after the dated
            // hits of the same rank and layout, as dateKeyOf() gives no negative value.
            if (card.purchaseCount == 0) {
                if (cardMatch)
                    add(-1, -1, cardKind, false, cardOther, -1);
                continue;
            }
            for (quint32 pi = 0; pi < card.purchaseCount; ++pi) {
                const PurchaseRec& p = c.purchases[card.firstPurchase + pi];
                const std::string_view tovarKey = c.view(c.dict[p.tovar].key);
                const quint32 n = itemCountOf(p);
                // A purchase without items gives one hit at most, with item -1.
                if (n == 0) {
                    if (cardMatch)
                        add(static_cast<int>(pi), -1, cardKind, false, cardOther, p.dateKey);
                    else if (direct.wordsOk && wordsMatch(direct.words, tovarKey))
                        add(static_cast<int>(pi), -1, Kind::Goods, false, false, p.dateKey);
                    else if (anyOther && other.wordsOk && wordsMatch(other.words, tovarKey))
                        add(static_cast<int>(pi), -1, Kind::Goods, false, true, p.dateKey);
                    continue;
                }
                // Each item gives one hit at most: the first test that fits ends the turn.
                for (quint32 ii = 0; ii < n; ++ii) {
                    const ItemRec& item = c.items[p.firstItem + ii];
                    const std::string_view serial = c.view(item.serialKey);
                    const int purchase = static_cast<int>(pi);
                    const int itemNo = static_cast<int>(ii);
                    // Comes before the buyer's match, so that an item fitting both ways gets the
                    // better rank of a serial.
                    if (direct.serialOk && contains(serial, needleOf(direct.serial))) {
                        add(purchase, itemNo, Kind::Serial, serial == needleOf(direct.serial), false, p.dateKey);
                        continue;
                    }
                    if (anyOther && other.serialOk && !cardMatch && contains(serial, needleOf(other.serial))) {
                        // A phone or name the clerk typed rightly outranks a switched serial.
                        add(purchase, itemNo, Kind::Serial, serial == needleOf(other.serial), true, p.dateKey);
                        continue;
                    }
                    // A matched buyer brings in each remaining item of the purchase, whatever its
                    // name.
                    if (cardMatch) {
                        add(purchase, itemNo, cardKind, false, cardOther, p.dateKey);
                        continue;
                    }
                    const std::string_view itemKey = c.view(c.dict[item.name].key);
                    if (direct.wordsOk && wordsMatch(direct.words, tovarKey, itemKey))
                        add(purchase, itemNo, Kind::Goods, false, false, p.dateKey);
                    else if (anyOther && other.wordsOk && wordsMatch(other.words, tovarKey, itemKey))
                        add(purchase, itemNo, Kind::Goods, false, true, p.dateKey);
                }
            }
        }
    }

    // Counted before the cut, so the caller can tell that more was found than is returned.
    out.total = static_cast<qsizetype>(found.size());
    // A negative limit counts as 0.
    const size_t keep = std::min(found.size(), static_cast<size_t>(std::max(limit, 0)));
    // Brings the best `keep` hits to the front without ordering the rest: of 5000 found with a
    // limit of 100, only 100 are then sorted.
    if (keep < found.size())
        std::nth_element(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(keep), found.end(), better);
    found.resize(keep);
    std::sort(found.begin(), found.end(), better);
    out.hits.reserve(keep);
    for (const Ranked& r : found)
        out.hits.push_back(r.hit);
    return out;
}

// Fills in as much as the hit reaches: the buyer alone when there is no purchase, the date and
// goods too when there is no item. A row outside the index gives an empty line.
SearchIndex::Line SearchIndex::line(const Hit& hit) const
{
    Line out;
    int local = 0;
    const Chunk* c = chunkOf(hit.row, local);
    if (!c)
        return out;
    const CardRec& card = c->cards[static_cast<size_t>(local)];
    QStringList name;
    for (const Ref r : {card.surname, card.name, card.patronymic}) {
        // An empty part is left out, or the join would put a stray blank in its place.
        if (r.len > 0)
            name.append(c->string(r));
    }
    out.buyer = name.join(QLatin1Char(' '));
    QStringList phones;
    for (const Ref r : {card.homePhone, card.workPhone}) {
        if (r.len > 0)
            phones.append(c->string(r));
    }
    out.phone = phones.join(QStringLiteral(", "));
    // Also stops a hit found before setCard() gave the row a card with fewer purchases.
    if (hit.purchase < 0 || static_cast<quint32>(hit.purchase) >= card.purchaseCount)
        return out;
    const PurchaseRec& p = c->purchases[card.firstPurchase + static_cast<quint32>(hit.purchase)];
    const QString month =
        p.month >= 0 && p.month <= 11 ? twoDigits(QString::number(p.month + 1)) : QStringLiteral("??");
    out.date = twoDigits(c->string(c->dict[p.day].text)) + QLatin1Char('.') + month + QLatin1Char('.') +
        c->string(c->dict[p.year].text);
    out.tovar = c->string(c->dict[p.tovar].text);
    if (hit.item < 0 || static_cast<quint32>(hit.item) >= itemCountOf(p))
        return out;
    const ItemRec& item = c->items[p.firstItem + static_cast<quint32>(hit.item)];
    out.item = c->string(c->dict[item.name].text);
    out.serial = c->string(item.serial);
    return out;
}

// Visits the purchases in row order, and within a card in the order they were stored.
void SearchIndex::forEachPurchase(const PurchaseVisitor& visit) const
{
    IndexedPurchase out;
    for (size_t k = 0; k < m_chunks.size(); ++k) {
        const Chunk& c = *m_chunks[k];
        for (size_t ci = 0; ci < c.cards.size(); ++ci) {
            const CardRec& card = c.cards[ci];
            out.row = m_firstRows[k] + static_cast<int>(ci);
            for (quint32 pi = 0; pi < card.purchaseCount; ++pi) {
                const PurchaseRec& p = c.purchases[card.firstPurchase + pi];
                out.number = static_cast<int>(pi);
                out.day = c.string(c.dict[p.day].text);
                out.month = p.month;
                out.year = c.string(c.dict[p.year].text);
                out.tovar = c.string(c.dict[p.tovar].text);
                out.summa = c.string(p.summa);
                // `out` is used again for each purchase, so the lines of the one before must go
                // first.
                out.itemLines.clear();
                // Counts lines and not items, so an odd last name does not gain an empty serial: 3
                // lines give name, serial, name.
                for (quint32 line = 0; line < p.lineCount; ++line) {
                    const ItemRec& item = c.items[p.firstItem + line / 2];
                    out.itemLines.append(line % 2 == 0 ? c.string(c.dict[item.name].text) : c.string(item.serial));
                }
                visit(out);
            }
        }
    }
}
