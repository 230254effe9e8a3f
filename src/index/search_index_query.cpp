#include "cp1251.h"
#include "parallel.h"
#include "search_chunk.h"
#include "search_index.h"
#include "search_keys.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace SearchRecords;
using Chunk = SearchIndex::Chunk;
using Hit = SearchIndex::Hit;
using Kind = SearchIndex::Kind;
using NameField = SearchIndex::NameField;

namespace {

// The first place of needle in hay, or nullptr. Queries are short and the key blocks
// long: sixteen places are tried at once on their first and last byte, and only those
// that pass both are compared in full.
const char* findBytes(const char* hay, size_t n, const char* needle, size_t m)
{
    if (m == 0 || m > n)
        return m == 0 ? hay : nullptr;
    if (m == 1)
        return static_cast<const char*>(std::memchr(hay, needle[0], n));
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[m - 1]);
    for (; i + m - 1 + 16 <= n; i += 16) {
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + m - 1));
        unsigned mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(first, f), _mm_cmpeq_epi8(last, l))));
        while (mask != 0) {
            const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
            if (std::memcmp(hay + i + bit + 1, needle + 1, m - 2) == 0)
                return hay + i + bit;
            mask &= mask - 1;
        }
    }
#endif
    for (; i + m <= n; ++i) {
        if (hay[i] == needle[0] && hay[i + m - 1] == needle[m - 1] && std::memcmp(hay + i + 1, needle + 1, m - 2) == 0)
            return hay + i;
    }
    return nullptr;
}

bool contains(std::string_view hay, std::string_view needle)
{
    return findBytes(hay.data(), hay.size(), needle.data(), needle.size()) != nullptr;
}

// Calls found(entry, exact, place) once for every key of the block holding the needle, with
// the needle's first place in the key.
template <class F>
void scanKeys(const KeyBlock& block, std::string_view needle, F found)
{
    if (needle.empty() || block.starts.empty())
        return;
    const std::string& bytes = block.bytes;
    const std::vector<quint32>& starts = block.starts;
    const char* base = bytes.data();
    size_t pos = 0;
    while (pos + needle.size() <= bytes.size()) {
        const char* hit = findBytes(base + pos, bytes.size() - pos, needle.data(), needle.size());
        if (!hit)
            return;
        const size_t at = static_cast<size_t>(hit - base);
        const size_t entry =
            static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
        const std::string_view k = block.key(entry);
        found(entry, at == starts[entry] && k.size() == needle.size(), at - starts[entry]);
        pos = starts[entry] + k.size() + 1;
    }
}

// Calls found(entry) for every key of the block that starts with the needle.
template <class F>
void scanKeyStarts(const KeyBlock& block, std::string_view needle, F found)
{
    const std::string& bytes = block.bytes;
    const std::vector<quint32>& starts = block.starts;
    std::string withEnd;
    withEnd.reserve(needle.size() + 1);
    withEnd.push_back('\n');
    withEnd.append(needle);
    const char* base = bytes.data();
    size_t pos = 0;
    while (pos + withEnd.size() <= bytes.size()) {
        const char* hit = findBytes(base + pos, bytes.size() - pos, withEnd.data(), withEnd.size());
        if (!hit)
            return;
        const size_t at = static_cast<size_t>(hit - base) + 1;
        const size_t entry = static_cast<size_t>(std::lower_bound(starts.begin(), starts.end(), at) - starts.begin());
        found(entry);
        pos = at;
    }
}

constexpr size_t kMaxWords = 32;
// Below this many cards per thread a thread costs more than it saves.
constexpr int kCardsPerSearchThread = 8192;
constexpr size_t kMaxSearchThreads = 8;

// The query in the forms the stored keys are in; a form that has no Windows-1251 bytes
// can match nothing and stays empty.
struct Needles
{
    QByteArray serial;
    QByteArray phone; // inside any phone key
    bool phoneQuery = false;
    QByteArray phoneStartOfEleven;
    QByteArray phoneStartOfTen;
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
            const SearchKeys::PhoneNeedles p = SearchKeys::phoneNeedles(query);
            phone = p.anywhere.toLatin1();
            phoneStartOfEleven = p.startOfEleven.toLatin1();
            phoneStartOfTen = p.startOfTen.toLatin1();
        }
        const QStringList ws = SearchKeys::queryWords(query);
        wordsOk = !ws.isEmpty();
        for (const QString& w : ws) {
            if (!Cp1251::canEncode(w)) {
                wordsOk = false;
                break;
            }
            if (words.size() < kMaxWords)
                words.push_back(QByteArray(" ") + Cp1251::encode(w));
        }
        if (!wordsOk)
            words.clear();
    }
    quint32 allWords() const { return words.size() >= 32 ? ~0u : (1u << words.size()) - 1; }
};

// The query as typed and as typed on the other keyboard layout; the other reading is
// tried only when it differs, and never as a phone number.
struct Query
{
    Needles direct;
    QString switched;
    Needles other;
    bool anyOther = false;

    explicit Query(QStringView typed)
        : direct(typed)
        , switched(SearchKeys::switchLayout(typed))
        , other(switched != typed ? QStringView(switched) : QStringView())
    {
        anyOther = switched != typed && (other.serialOk || other.wordsOk);
    }
    bool matchesNothing() const { return !(direct.serialOk || direct.phoneQuery || direct.wordsOk) && !anyOther; }
};

// A hit with what ranks it beyond its kind.
struct Ranked
{
    Hit hit;
    qint32 dateKey;
};

int rankOf(const Hit& h)
{
    switch (h.kind) {
    case Kind::Serial:
        return h.exactSerial ? 0 : 1;
    case Kind::Phone:
        return 2;
    case Kind::Name:
        return 3 + static_cast<int>(h.field);
    case Kind::Goods:
        return 6;
    }
    return 7;
}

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

enum ItemBits : quint8 { kSerial = 1, kExact = 2, kOtherSerial = 4, kOtherExact = 8 };

// What a buyer's own fields give for every row of the buyer.
struct CardMatch
{
    bool match = false;
    Kind kind = Kind::Name;
    bool other = false;
    NameField field = NameField::Surname;
};

// What one thread fills for each chunk in turn, kept from chunk to chunk.
struct Scratch
{
    std::vector<quint8> itemBits; // by item: ItemBits
    std::vector<CardMatch> cards; // by card
    std::vector<quint32> masks; // by card: the query words its name holds
    std::vector<quint8> fields; // by card: the first name field a query word was found in
    std::vector<quint32> directGoods; // by dictionary entry: wordMasks of the query as typed
    std::vector<quint32> otherGoods; // the same for the other layout
};

// Items whose serial holds the query, in either reading.
void markSerials(const Chunk& c, const Query& q, std::vector<quint8>& itemBits)
{
    itemBits.assign(c.items.size(), 0);
    if (q.direct.serialOk)
        scanKeys(c.serials, viewOf(q.direct.serial), [&](size_t i, bool exact, size_t) {
            itemBits[i] |= static_cast<quint8>(kSerial | (exact ? kExact : 0));
        });
    if (q.anyOther && q.other.serialOk)
        scanKeys(c.serials, viewOf(q.other.serial), [&](size_t i, bool exact, size_t) {
            itemBits[i] |= static_cast<quint8>(kOtherSerial | (exact ? kOtherExact : 0));
        });
}

// Every card with a phone holding the digits, or a phone of ten or eleven digits starting
// with what the query gives for its start.
void phoneMatches(const Chunk& c, const Needles& n, std::vector<CardMatch>& cards)
{
    if (!n.phoneQuery)
        return;
    const auto phoneHit = [&](size_t entry) {
        const size_t version = entry / 2;
        if (c.live(version))
            cards[c.ownerOf(version)] = {true, Kind::Phone, false};
    };
    if (!n.phone.isEmpty())
        scanKeys(c.phones, viewOf(n.phone), [&](size_t entry, bool, size_t) { phoneHit(entry); });
    const auto startsOf = [&](const QByteArray& start, size_t keySize) {
        if (!start.isEmpty())
            scanKeyStarts(c.phones, viewOf(start), [&](size_t entry) {
                if (c.phones.key(entry).size() == keySize)
                    phoneHit(entry);
            });
    };
    startsOf(n.phoneStartOfEleven, 11);
    startsOf(n.phoneStartOfTen, 10);
}

// Every card whose name holds all query words at word starts.
void nameMatches(const Chunk& c, const Needles& n, Scratch& s, bool other)
{
    if (!n.wordsOk)
        return;
    s.masks.assign(c.cards.size(), 0);
    s.fields.assign(c.cards.size(), static_cast<quint8>(NameField::Patronymic));
    for (size_t w = 0; w < n.words.size(); ++w) {
        scanKeys(c.names, viewOf(n.words[w]), [&](size_t version, bool, size_t place) {
            if (!c.live(version))
                return;
            const quint32 owner = c.ownerOf(version);
            s.masks[owner] |= 1u << w;
            // The first place is in the earliest field that holds the word.
            const std::string_view before = c.names.key(version).substr(0, place);
            const auto field = static_cast<quint8>(std::count(before.begin(), before.end(), kNameFieldEnd));
            s.fields[owner] = std::min(s.fields[owner], field);
        });
    }
    const quint32 all = n.allWords();
    for (size_t i = 0; i < c.cards.size(); ++i) {
        if (s.masks[i] == all && !s.cards[i].match)
            s.cards[i] = {true, Kind::Name, other, static_cast<NameField>(std::min<quint8>(s.fields[i], 2))};
    }
}

// Which query words start a word of each dictionary entry, one bit per word.
void wordMasks(const Chunk& c, const Needles& n, std::vector<quint32>& out)
{
    out.assign(c.dict.size(), 0);
    if (!n.wordsOk)
        return;
    for (size_t e = 0; e < c.dict.size(); ++e) {
        const std::string_view key = c.view(c.dict[e].key);
        quint32 mask = 0;
        for (size_t w = 0; w < n.words.size(); ++w) {
            if (contains(key, viewOf(n.words[w])))
                mask |= 1u << w;
        }
        out[e] = mask;
    }
}

// Everything of the chunk that matches, before the rows are gone through.
void markChunk(const Chunk& c, const Query& q, Scratch& s)
{
    markSerials(c, q, s.itemBits);
    s.cards.assign(c.cards.size(), CardMatch {});
    phoneMatches(c, q.direct, s.cards);
    nameMatches(c, q.direct, s, false);
    if (q.anyOther)
        nameMatches(c, q.other, s, true);
    wordMasks(c, q.direct, s.directGoods);
    if (q.anyOther)
        wordMasks(c, q.other, s.otherGoods);
}

// What goods and item names must hold between them for a row to be found by its goods:
// every word of a reading that has words, one bit per word.
struct GoodsWords
{
    bool direct = false;
    bool other = false;
    quint32 allDirect = 0;
    quint32 allOther = 0;

    explicit GoodsWords(const Query& q)
        : direct(q.direct.wordsOk)
        , other(q.anyOther && q.other.wordsOk)
        , allDirect(q.direct.allWords())
        , allOther(q.other.allWords())
    {
    }
};

// The rows of one purchase: each item by the best it is found by (its serial, then the
// buyer, then the goods and item name together), or the purchase itself when it has no
// items.
void purchaseHits(const Chunk& c,
                  GoodsWords words,
                  const Scratch& s,
                  const CardMatch& cm,
                  int row,
                  int purchase,
                  const PurchaseRec& p,
                  std::vector<Ranked>& found)
{
    const auto add = [&](int item, Kind kind, bool exact, bool otherLayout) {
        found.push_back({Hit {row, purchase, item, kind, exact, otherLayout, cm.field}, p.dateKey});
    };
    const bool directWords = words.direct;
    const bool otherWords = words.other;
    const quint32 allDirect = words.allDirect;
    const quint32 allOther = words.allOther;
    const quint32 goodsDirect = directWords ? s.directGoods[p.goods] : 0;
    const quint32 goodsOther = otherWords ? s.otherGoods[p.goods] : 0;
    const quint32 n = itemCountOf(p);
    if (n == 0) {
        if (cm.match)
            add(-1, cm.kind, false, cm.other);
        else if (directWords && goodsDirect == allDirect)
            add(-1, Kind::Goods, false, false);
        else if (otherWords && goodsOther == allOther)
            add(-1, Kind::Goods, false, true);
        return;
    }
    for (quint32 ii = 0; ii < n; ++ii) {
        const quint32 itemIndex = p.firstItem + ii;
        const ItemRec& item = c.items[itemIndex];
        const quint8 bits = s.itemBits[itemIndex];
        const int itemNo = static_cast<int>(ii);
        if (bits & kSerial) {
            add(itemNo, Kind::Serial, bits & kExact, false);
        } else if ((bits & kOtherSerial) && !cm.match) {
            // A phone or name the clerk typed rightly outranks a switched serial.
            add(itemNo, Kind::Serial, bits & kOtherExact, true);
        } else if (cm.match) {
            add(itemNo, cm.kind, false, cm.other);
        } else if (directWords && (goodsDirect | s.directGoods[item.name]) == allDirect) {
            add(itemNo, Kind::Goods, false, false);
        } else if (otherWords && (goodsOther | s.otherGoods[item.name]) == allOther) {
            add(itemNo, Kind::Goods, false, true);
        }
    }
}

// The hits of every row of the chunk, in row order.
void chunkHits(const Chunk& c, int firstRow, const Query& q, const Scratch& s, std::vector<Ranked>& found)
{
    const GoodsWords words(q);
    for (size_t ci = 0; ci < c.cards.size(); ++ci) {
        const CardRec& card = c.cards[ci];
        const CardMatch& cm = s.cards[ci];
        const int row = firstRow + static_cast<int>(ci);
        if (card.purchaseCount == 0) {
            if (cm.match)
                found.push_back({Hit {row, -1, -1, cm.kind, false, cm.other, cm.field}, -1});
            continue;
        }
        for (quint32 pi = 0; pi < card.purchaseCount; ++pi)
            purchaseHits(c, words, s, cm, row, static_cast<int>(pi), c.purchases[card.firstPurchase + pi], found);
    }
}

// A big index is searched on several threads, each over its own run of chunks.
unsigned searchThreads(int cardCount, size_t chunks)
{
    if (cardCount < kCardsPerSearchThread * 2)
        return 1;
    return static_cast<unsigned>(
        std::min<size_t>({chunks, static_cast<size_t>(cardCount / kCardsPerSearchThread),
                          std::max(1u, std::thread::hardware_concurrency()), kMaxSearchThreads}));
}

// The first `keep` by rank, in no particular order.
void keepBest(std::vector<Ranked>& found, size_t keep)
{
    if (found.size() > keep) {
        std::nth_element(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(keep), found.end(), better);
        found.resize(keep);
    }
}

} // namespace

SearchIndex::Found SearchIndex::find(QStringView query, int limit) const
{
    Found out;
    const Query q(query);
    if (q.matchesNothing())
        return out;

    const auto scanChunks = [&](size_t from, size_t to, std::vector<Ranked>& found) {
        Scratch scratch;
        for (size_t k = from; k < to; ++k) {
            const Chunk& c = *m_chunks[k];
            markChunk(c, q, scratch);
            chunkHits(c, m_firstRows[k], q, scratch, found);
        }
    };

    // The order of the results comes from ranking, not from which thread found them. Each
    // thread keeps its best `keep` only, so that a query matching half the shop does not
    // gather it all in one place. Shared out by rows, not chunks: chunks differ in size.
    const size_t chunks = m_chunks.size();
    const unsigned threads = searchThreads(m_cardCount, chunks);
    const size_t keep = static_cast<size_t>(std::max(limit, 0));
    std::vector<std::vector<Ranked>> parts(threads);
    std::vector<size_t> totals(threads, 0);
    const auto chunkFrom = [&](unsigned t) {
        const auto row = static_cast<int>(static_cast<qint64>(m_cardCount) * t / threads);
        return static_cast<size_t>(std::lower_bound(m_firstRows.begin(), m_firstRows.end(), row) - m_firstRows.begin());
    };
    Parallel::run(threads, [&](unsigned t) {
        std::vector<Ranked>& mine = parts[t];
        scanChunks(chunkFrom(t), t + 1 == threads ? chunks : chunkFrom(t + 1), mine);
        // The cards apart are few and big: each goes to a thread in turn.
        Scratch scratch;
        unsigned turn = 0;
        for (const auto& [row, c] : m_apart) {
            if (turn++ % threads != t)
                continue;
            markChunk(*c, q, scratch);
            chunkHits(*c, row, q, scratch, mine);
        }
        totals[t] = mine.size();
        keepBest(mine, keep);
    });

    std::vector<Ranked> found = std::move(parts[0]);
    for (size_t t = 1; t < parts.size(); ++t)
        found.insert(found.end(), parts[t].begin(), parts[t].end());
    for (const size_t n : totals)
        out.total += static_cast<qsizetype>(n);
    keepBest(found, keep);
    std::sort(found.begin(), found.end(), better);
    out.hits.reserve(found.size());
    for (const Ranked& r : found)
        out.hits.push_back(r.hit);
    return out;
}

SearchIndex::Line SearchIndex::line(const Hit& hit) const
{
    Line out;
    int local = 0;
    const Chunk* c = chunkOf(hit.row, local);
    if (!c)
        return out;
    const CardRec& card = c->cards[static_cast<size_t>(local)];
    const CardLines lines = c->linesOf(card);
    QStringList name;
    for (const Ref r : {lines[0], lines[1], lines[2]}) {
        if (r.len > 0)
            name.append(c->string(r));
    }
    out.buyer = name.join(QLatin1Char(' '));
    QStringList phones;
    for (const Ref r : {lines[3], lines[4]}) {
        if (r.len > 0)
            phones.append(c->string(r));
    }
    out.phone = phones.join(QStringLiteral(", "));
    if (hit.purchase < 0 || static_cast<quint32>(hit.purchase) >= card.purchaseCount)
        return out;
    const PurchaseRec& p = c->purchases[card.firstPurchase + static_cast<quint32>(hit.purchase)];
    const QString day = c->string(c->dict[p.day].text);
    const QString month = p.month >= 0 && p.month <= 11 ? QStringLiteral("%1").arg(p.month + 1, 2, 10, QLatin1Char('0'))
                                                        : QStringLiteral("??");
    out.day = day;
    out.month = p.month;
    out.year = c->string(c->dict[p.year].text);
    out.date =
        (day.size() == 1 ? QLatin1Char('0') + day : day) + QLatin1Char('.') + month + QLatin1Char('.') + out.year;
    out.goods = c->string(c->dict[p.goods].text);
    if (hit.item < 0 || static_cast<quint32>(hit.item) >= itemCountOf(p))
        return out;
    const ItemRec& item = c->items[p.firstItem + static_cast<quint32>(hit.item)];
    out.item = c->string(c->dict[item.name].text);
    out.serial = c->string(item.serial);
    return out;
}

namespace {

void visitCard(const SearchIndex::Chunk& c, size_t ci, int row, IndexedPurchase& out, const PurchaseVisitor& visit)
{
    const CardRec& card = c.cards[ci];
    out.row = row;
    for (quint32 pi = 0; pi < card.purchaseCount; ++pi) {
        const PurchaseRec& p = c.purchases[card.firstPurchase + pi];
        out.number = static_cast<int>(pi);
        out.day = c.string(c.dict[p.day].text);
        out.month = p.month;
        out.year = c.string(c.dict[p.year].text);
        out.goods = c.string(c.dict[p.goods].text);
        out.sum = c.string(p.sum);
        out.itemLines.clear();
        for (quint32 line = 0; line < p.lineCount; ++line) {
            const ItemRec& item = c.items[p.firstItem + line / 2];
            out.itemLines.append(line % 2 == 0 ? c.string(c.dict[item.name].text) : c.string(item.serial));
        }
        visit(out);
    }
}

} // namespace

void SearchIndex::forEachPurchase(const PurchaseVisitor& visit) const
{
    IndexedPurchase out;
    auto apart = m_apart.cbegin();
    for (size_t k = 0; k < m_chunks.size(); ++k) {
        const Chunk& c = *m_chunks[k];
        for (size_t ci = 0; ci < c.cards.size(); ++ci) {
            const int row = m_firstRows[k] + static_cast<int>(ci);
            if (apart != m_apart.cend() && apart->first == row) {
                visitCard(*apart->second, 0, row, out, visit);
                ++apart;
            } else {
                visitCard(c, ci, row, out, visit);
            }
        }
    }
}

bool SearchIndex::anyGoodsStartsWith(int row, QChar first) const
{
    int local = 0;
    const Chunk* c = chunkOf(row, local);
    if (!c || local < 0 || static_cast<size_t>(local) >= c->cards.size())
        return false;
    const QByteArray byte = Cp1251::encode(QStringView(&first, 1));
    if (byte.size() != 1)
        return false;
    const CardRec& card = c->cards[static_cast<size_t>(local)];
    for (quint32 pi = 0; pi < card.purchaseCount; ++pi) {
        const std::string_view goods = c->view(c->dict[c->purchases[card.firstPurchase + pi].goods].text);
        if (!goods.empty() && goods.front() == byte.front())
            return true;
    }
    return false;
}

void SearchIndex::forEachPurchaseOf(int row, const PurchaseVisitor& visit) const
{
    int local = 0;
    const Chunk* c = chunkOf(row, local);
    if (!c || local < 0 || static_cast<size_t>(local) >= c->cards.size())
        return;
    IndexedPurchase out;
    visitCard(*c, static_cast<size_t>(local), row, out, visit);
}
