#include "card_format.h"
#include "cp1251.h"
#include "line_scanner.h"
#include "search_chunk.h"
#include "search_index.h"
#include "search_keys.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>

using namespace SearchRecords;
using Chunk = SearchIndex::Chunk;

namespace {

// Byte by byte what SearchKeys does character by character, for Windows-1251 bytes;
// made from SearchKeys itself, so both sides of a comparison always agree.
struct ByteKeys
{
    std::array<char, 256> serial {}; // the byte in a serial key
    std::array<bool, 256> serialSkip {};
    std::array<char, 256> word {}; // the byte in a word key
    std::array<bool, 256> wordChar {};

    ByteKeys()
    {
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const QString c = Cp1251::decode(QByteArrayView(&byte, 1));
            const QString s = SearchKeys::serialKey(c);
            serialSkip[static_cast<size_t>(b)] = s.isEmpty();
            serial[static_cast<size_t>(b)] = s.size() == 1 && Cp1251::canEncode(s) ? Cp1251::encode(s).at(0) : byte;
            const QString w = SearchKeys::wordsKey(c);
            wordChar[static_cast<size_t>(b)] = w.size() == 2;
            word[static_cast<size_t>(b)] = w.size() == 2 && Cp1251::canEncode(w) ? Cp1251::encode(w).at(1) : byte;
        }
    }
};

const ByteKeys& byteKeys()
{
    static const ByteKeys keys;
    return keys;
}

unsigned char u8(char c)
{
    return static_cast<unsigned char>(c);
}

void appendSerialKey(std::string& out, std::string_view text)
{
    const ByteKeys& k = byteKeys();
    const size_t start = out.size();
    out.resize(start + text.size());
    char* to = out.data() + start;
    for (const char c : text) {
        *to = k.serial[u8(c)];
        to += k.serialSkip[u8(c)] ? 0 : 1;
    }
    out.resize(static_cast<size_t>(to - out.data()));
}

// Appends the words of text, each after one blank.
void appendWordsKey(std::string& out, std::string_view text)
{
    const ByteKeys& k = byteKeys();
    bool inWord = false;
    for (const char c : text) {
        if (!k.wordChar[u8(c)]) {
            inWord = false;
            continue;
        }
        if (!inWord)
            out.push_back(' ');
        inWord = true;
        out.push_back(k.word[u8(c)]);
    }
}

void appendPhoneKey(std::string& out, std::string_view text)
{
    const size_t start = out.size();
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            out.push_back(c);
    }
    if (out.size() - start == 11 && out[start] == '8')
        out[start] = '7';
}

qint64 leadingNumber(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    const size_t start = i;
    qint64 v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 9)
        v = v * 10 + (s[i++] - '0');
    return v;
}

// Newest first needs one number per purchase: year, month, day.
qint32 dateKeyOf(std::string_view day, int month, std::string_view year)
{
    const qint64 y = std::min<qint64>(leadingNumber(year), 99999);
    const qint64 m = month >= 0 && month <= 11 ? month + 1 : 0;
    const qint64 d = std::min<qint64>(leadingNumber(day), 99);
    return static_cast<qint32>(y * 10000 + m * 100 + d);
}

// A number line read as the whole-file reader reads it. Its digits, blanks and signs are
// ASCII, so the bytes can stand for the characters; a long line is decoded whole.
template <class F>
auto onNumberLine(std::string_view line, F read)
{
    std::array<char16_t, 64> wide; // only the first line.size() are set and read
    if (line.size() > wide.size())
        return read(QStringView(Cp1251::decode(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())))));
    for (size_t i = 0; i < line.size(); ++i)
        wide[i] = u8(line[i]) < 0x80 ? static_cast<char16_t>(line[i]) : u'\xFFFD';
    return read(QStringView(wide.data(), static_cast<qsizetype>(line.size())));
}

// Lines as every reader takes them.
void splitLines(std::string_view bytes, std::vector<std::string_view>& out)
{
    out.clear();
    LineScanner lines(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    while (lines.next())
        out.push_back(bytes.substr(static_cast<size_t>(lines.start()), static_cast<size_t>(lines.length())));
}

// A text line as opening the card shows it: a line too long for any box is cut there too,
// so that search never finds what the opened card does not hold. Each byte is one
// character, so the cut falls at the same place.
std::string_view shown(std::string_view line)
{
    return line.substr(0, std::min(line.size(), static_cast<size_t>(CardFile::kLongestLine)));
}

bool isBlankLine(std::string_view line)
{
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

bool isPlainSum(std::string_view s)
{
    if (s.empty() || (s[0] == '0' && s.size() > 1))
        return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Ref put(Chunk& c, std::string_view bytes)
{
    Ref r {static_cast<quint32>(c.text.size()), static_cast<quint32>(bytes.size())};
    c.text.append(bytes);
    return r;
}

quint32 dictEntry(Chunk& c, std::string_view s, bool withKey)
{
    if (!c.internValid) {
        c.intern.clear();
        for (quint32 i = 0; i < c.dict.size(); ++i)
            c.intern.emplace(std::string(c.view(c.dict[i].text)), i);
        c.internValid = true;
    }
    const auto keyOf = [&c](std::string_view text) {
        std::string key;
        appendWordsKey(key, text);
        return put(c, key);
    };
    if (const auto found = c.intern.find(s); found != c.intern.end()) {
        // First met as a day, a year or a sum, which are searched without a key.
        DictEntry& e = c.dict[found->second];
        if (withKey && e.key.len == 0)
            e.key = keyOf(s);
        return found->second;
    }
    DictEntry e;
    e.text = put(c, s);
    if (withKey)
        e.key = keyOf(s);
    const auto id = static_cast<quint32>(c.dict.size());
    c.dict.push_back(e);
    c.intern.emplace(std::string(s), id);
    return id;
}

// The sum as opening the card shows it.
Ref putSum(Chunk& c, std::string_view summa)
{
    if (isPlainSum(summa))
        return put(c, summa);
    const QString shown =
        CardFile::normaliseSumma(Cp1251::decode(QByteArrayView(summa.data(), static_cast<qsizetype>(summa.size()))));
    return put(c, viewOf(Cp1251::encode(shown)));
}

// One purchase record from lines[pos] on, its items with it; pos ends past the record.
PurchaseRec putPurchase(Chunk& c, size_t& pos)
{
    const std::vector<std::string_view>& lines = c.lines;
    const size_t count = lines.size();
    PurchaseRec p;
    const std::string_view day = shown(lines[pos++]);
    p.month = pos < count ? onNumberLine(lines[pos++], CardFile::purchaseMonthOf) : 0;
    const std::string_view year = pos < count ? shown(lines[pos++]) : std::string_view();
    const std::string_view tovar = pos < count ? shown(lines[pos++]) : std::string_view();
    const std::string_view summa = pos < count ? lines[pos++] : std::string_view();
    p.sum = putSum(c, summa);
    p.day = dictEntry(c, day, false);
    p.year = dictEntry(c, year, false);
    p.goods = dictEntry(c, tovar, true);
    p.dateKey = dateKeyOf(day, p.month, year);
    p.firstItem = static_cast<quint32>(c.items.size());
    qint64 n = pos < count ? onNumberLine(lines[pos++], CardFile::itemCountOf) : 0;
    n = std::clamp<qint64>(n, 0, static_cast<qint64>(count - pos));
    p.lineCount = static_cast<quint32>(n);
    for (qint64 k = 0; k < n; k += 2) {
        ItemRec item;
        item.name = dictEntry(c, shown(lines[pos]), true);
        c.serials.begin();
        if (k + 1 < n) {
            const std::string_view serial = shown(lines[pos + 1]);
            item.serial = put(c, serial);
            appendSerialKey(c.serials.bytes, serial);
        }
        c.items.push_back(item);
        pos += static_cast<size_t>(std::min<qint64>(2, n - k));
    }
    return p;
}

// The card as opening it reads it: eight card lines, then purchase records until the
// lines run out.
CardRec makeCard(Chunk& c, std::string_view bytes, quint32 owner)
{
    splitLines(bytes, c.lines);
    const auto line = [&](size_t i) { return i < c.lines.size() ? shown(c.lines[i]) : std::string_view(); };
    CardRec card;
    CardLines lines;
    bool apart = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i] = put(c, line(i));
        apart = apart || lines[i].len >= CardRec::kLongLine;
    }
    if (apart) {
        card.linesAt = static_cast<quint32>(c.longLines.size());
        card.lengths[0] = CardRec::kLongLine;
        c.longLines.push_back(lines);
    } else {
        card.linesAt = lines[0].off;
        for (size_t i = 0; i < lines.size(); ++i)
            card.lengths[i] = static_cast<quint16>(lines[i].len);
    }
    const auto version = static_cast<quint32>(c.names.starts.size());
    card.version = version;
    // A card written again owns two versions; only then is a table of owners kept.
    if (!c.versionOwner.empty() || owner != version) {
        if (c.versionOwner.empty()) {
            c.versionOwner.resize(version);
            std::iota(c.versionOwner.begin(), c.versionOwner.end(), 0u);
        }
        c.versionOwner.push_back(owner);
    }
    c.names.begin();
    for (size_t i = 0; i < 3; ++i) {
        if (i > 0)
            c.names.bytes.push_back(kNameFieldEnd);
        appendWordsKey(c.names.bytes, line(i));
    }
    c.phones.begin();
    appendPhoneKey(c.phones.bytes, line(3));
    c.phones.begin();
    appendPhoneKey(c.phones.bytes, line(4));

    card.firstPurchase = static_cast<quint32>(c.purchases.size());
    // Empty or blank lines at the end are no purchase, as opening the card takes them.
    size_t filled = c.lines.size();
    while (filled > 8 && isBlankLine(c.lines[filled - 1]))
        --filled;
    size_t pos = 8;
    while (pos < filled)
        c.purchases.push_back(putPurchase(c, pos));
    card.purchaseCount = static_cast<quint32>(c.purchases.size() - card.firstPurchase);
    return card;
}

void addCardTo(Chunk& c, std::string_view bytes)
{
    c.cards.push_back(makeCard(c, bytes, static_cast<quint32>(c.cards.size())));
}

// Gives back what only building needed, and the spare room of every vector.
void finishChunk(Chunk& c)
{
    if (c.finished)
        return;
    c.finished = true;
    c.intern = {};
    c.internValid = false;
    c.lines = {};
    c.text.shrink_to_fit();
    c.cards.shrink_to_fit();
    c.purchases.shrink_to_fit();
    c.items.shrink_to_fit();
    c.dict.shrink_to_fit();
    c.versionOwner.shrink_to_fit();
    c.longLines.shrink_to_fit();
    c.serials.shrink();
    c.names.shrink();
    c.phones.shrink();
}

QByteArray bytesOf(const CardData& card)
{
    return CardFile::encodeCard(card.card, card.purchases);
}

} // namespace

SearchIndex::Part::Part()
    : m_chunk(std::make_unique<Chunk>())
{
}
SearchIndex::Part::~Part() = default;
SearchIndex::Part::Part(Part&&) noexcept = default;
SearchIndex::Part& SearchIndex::Part::operator=(Part&&) noexcept = default;

void SearchIndex::Part::addCard(const CardData& card)
{
    addCardTo(*m_chunk, viewOf(bytesOf(card)));
}

void SearchIndex::Part::addCardBytes(QByteArrayView bytes)
{
    addCardTo(*m_chunk, viewOf(bytes));
}

void SearchIndex::Part::finish()
{
    finishChunk(*m_chunk);
}

int SearchIndex::Part::cardCount() const
{
    return static_cast<int>(m_chunk->cards.size());
}

SearchIndex::PreparedCard::PreparedCard() = default;
SearchIndex::PreparedCard::~PreparedCard() = default;
SearchIndex::PreparedCard::PreparedCard(const PreparedCard&) = default;
SearchIndex::PreparedCard& SearchIndex::PreparedCard::operator=(const PreparedCard&) = default;
SearchIndex::PreparedCard::PreparedCard(PreparedCard&&) noexcept = default;
SearchIndex::PreparedCard& SearchIndex::PreparedCard::operator=(PreparedCard&&) noexcept = default;

SearchIndex::PreparedCard SearchIndex::prepareCard(const CardData& card)
{
    auto chunk = std::make_shared<Chunk>();
    const QByteArray bytes = bytesOf(card);
    addCardTo(*chunk, viewOf(bytes));
    // The lines point into the bytes, which go now.
    finishChunk(*chunk);
    PreparedCard out;
    out.m_chunk = std::move(chunk);
    return out;
}

SearchIndex::SearchIndex() = default;
SearchIndex::~SearchIndex() = default;
SearchIndex::SearchIndex(SearchIndex&&) noexcept = default;
SearchIndex& SearchIndex::operator=(SearchIndex&&) noexcept = default;

void SearchIndex::append(Part&& part)
{
    if (!part.m_chunk || part.m_chunk->cards.empty())
        return;
    finishChunk(*part.m_chunk);
    m_firstRows.push_back(m_cardCount);
    m_cardCount += static_cast<int>(part.m_chunk->cards.size());
    m_chunks.push_back(std::move(part.m_chunk));
    part.m_chunk = std::make_unique<Chunk>();
}

SearchIndex::Chunk* SearchIndex::runOf(int row, int& local)
{
    if (row < 0 || row >= m_cardCount)
        return nullptr;
    const auto at = std::upper_bound(m_firstRows.begin(), m_firstRows.end(), row) - 1;
    const size_t k = static_cast<size_t>(at - m_firstRows.begin());
    local = row - *at;
    return m_chunks[k].get();
}

const SearchIndex::Chunk* SearchIndex::chunkOf(int row, int& local) const
{
    if (!m_apart.empty()) {
        if (const auto it = m_apart.find(row); it != m_apart.end()) {
            local = 0;
            return it->second.get();
        }
    }
    return const_cast<SearchIndex*>(this)->runOf(row, local);
}

void SearchIndex::setCard(int row, const CardData& card)
{
    if (row < 0)
        return;
    const QByteArray bytes = bytesOf(card);
    if (row >= m_cardCount) {
        if (m_chunks.empty()) {
            m_chunks.push_back(std::make_unique<Chunk>());
            m_firstRows.push_back(0);
        }
        Chunk& last = *m_chunks.back();
        while (m_cardCount < row) {
            addCardTo(last, std::string_view());
            ++m_cardCount;
        }
        addCardTo(last, viewOf(bytes));
        ++m_cardCount;
        return;
    }
    // A card small again goes back into its run.
    if (!m_apart.empty())
        m_apart.erase(row);
    int local = 0;
    Chunk* c = runOf(row, local);
    // The old records stay in the chunk unread until the next rebuild.
    c->cards[static_cast<size_t>(local)] = makeCard(*c, viewOf(bytes), static_cast<quint32>(local));
}

SearchIndex::PreparedCard SearchIndex::setPreparedCard(int row, PreparedCard&& card)
{
    PreparedCard old;
    if (row < 0 || card.isEmpty())
        return old;
    if (row >= m_cardCount) {
        if (m_chunks.empty()) {
            m_chunks.push_back(std::make_unique<Chunk>());
            m_firstRows.push_back(0);
        }
        Chunk& last = *m_chunks.back();
        while (m_cardCount <= row) {
            addCardTo(last, std::string_view());
            ++m_cardCount;
        }
    } else if (!m_apart.contains(row)) {
        // Its records in the run are left unread, as a rewrite leaves them; the empty card
        // in their place matches nothing.
        int local = 0;
        Chunk* c = runOf(row, local);
        c->cards[static_cast<size_t>(local)] = makeCard(*c, std::string_view(), static_cast<quint32>(local));
    }
    std::shared_ptr<const Chunk>& slot = m_apart[row];
    old.m_chunk = std::exchange(slot, std::move(card.m_chunk));
    return old;
}
