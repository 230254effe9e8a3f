/*
 * Keeps the shop's cards as chunks of packed Windows-1251 text, fixed-size records and key blocks,
 * and answers text queries from them. Cards enter a Part as file bytes and makeCard splits them
 * into records and keys; append puts the finished chunk after the others, so a row number is a
 * chunk's first row plus a place in it. A query becomes Needles, find scans the key blocks and
 * ranks the hits, and line turns a hit back into text. Writes by append and setCard alter the
 * arrays that find reads, so the two must not overlap.
 */
#include "search_index.h"

#include "card_format.h"
#include "cp1251.h"
#include "line_scanner.h"
#include "parallel.h"
#include "search_keys.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A text of a chunk's block.
struct Ref
{
    quint32 off = 0;
    quint32 len = 0;
};

// A card's purchases are one unbroken run in the chunk's purchase array, so the first index and a
// count are enough to reach them. With purchaseCount 0, firstPurchase may equal the size of that
// array and must not be followed.
struct CardRec
{
    Ref surname, name, patronymic, homePhone, workPhone;
    // Each writing of a card into the chunk is a new version with new keys; the keys of
    // older versions stay in the key blocks, unread, until the next rebuild.
    quint32 version = 0;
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

// Day, month and year are kept as stored, for display, while dateKey serves the ordering of hits
// alone. The items form one run from firstItem, whose length comes from itemCountOf and not from
// lineCount.
struct PurchaseRec
{
    quint32 day = 0, year = 0, goods = 0; // dictionary entries
    Ref sum;
    qint32 month = 0;
    qint32 dateKey = 0;
    quint32 firstItem = 0;
    quint32 lineCount = 0; // item lines as stored; an odd last line is a name without serial
};

struct ItemRec
{
    quint32 name = 0; // dictionary entry
    Ref serial;
};

// Two stored lines make one item, rounded up so that a last name without a serial still counts: 4
// lines give 2 items, 3 lines also give 2, and 0 lines give none.
quint32 itemCountOf(const PurchaseRec& p)
{
    return (p.lineCount + 1) / 2;
}

// Byte by byte what SearchKeys does character by character, for Windows-1251 bytes;
// made from SearchKeys itself, so both sides of a comparison always agree.
struct ByteKeys
{
    std::array<char, 256> serial {}; // the byte in a serial key
    std::array<bool, 256> serialSkip {};
    std::array<char, 256> word {}; // the byte in a word key
    std::array<bool, 256> wordChar {};

    // Puts each of the 256 bytes through SearchKeys as a text of one character. A serial key that
    // comes back empty means the byte is dropped; a words key of two characters is the separating
    // blank and the character's key form, so size 2 marks a byte that belongs to a word. Where the
    // result has no single Windows-1251 byte, the byte stands for itself.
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

// The tables are built on the first call and only read afterwards. The language guarantees that a
// function's static is initialised once even when several threads arrive together, so parallel
// builders can share it.
const ByteKeys& byteKeys()
{
    static const ByteKeys keys;
    return keys;
}

unsigned char u8(char c)
{
    return static_cast<unsigned char>(c);
}

// The first place of needle in hay, or nullptr. Queries are short and the key blocks
// long: sixteen places are tried at once on their first and last byte, and only those
// that pass both are compared in full.
const char* findBytes(const char* hay, size_t n, const char* needle, size_t m)
{
    // An empty needle is found at the start, and one longer than the text nowhere. Past the next
    // check the needle has at least two bytes, which the m - 2 in the comparisons below relies on.
    if (m == 0 || m > n)
        return m == 0 ? hay : nullptr;
    if (m == 1)
        return static_cast<const char*>(std::memchr(hay, needle[0], n));
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[m - 1]);
    // The second load begins m - 1 bytes further on, so the bound covers its whole sixteen bytes.
    // With n = 20 and m = 3 only the block at 0 is tried here, and the loop after it takes the
    // places 16 and 17.
    for (; i + m - 1 + 16 <= n; i += 16) {
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + m - 1));
        unsigned mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(first, f), _mm_cmpeq_epi8(last, l))));
        // Bits are taken from the lowest up, so the first full match is also the earliest in the
        // text. The first and last bytes are already known to agree, which leaves the m - 2
        // between them to compare.
        while (mask != 0) {
            const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
            if (std::memcmp(hay + i + bit + 1, needle + 1, m - 2) == 0)
                return hay + i + bit;
            mask &= mask - 1;
        }
    }
#endif
    // Takes the places the sixteen-wide loop could not load without passing the end, or all of
    // them where SSE2 is not available.
    for (; i + m <= n; ++i) {
        if (hay[i] == needle[0] && hay[i + m - 1] == needle[m - 1] && std::memcmp(hay + i + 1, needle + 1, m - 2) == 0)
            return hay + i;
    }
    return nullptr;
}

// Every byte is written, but the write position moves on only for bytes the key keeps, so a
// skipped one is overwritten by the next. The output is first grown by the full text length, which
// the key can't exceed, and then cut back to what was kept.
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

// Keeps the ASCII digits alone and makes the two ways of writing an 11-digit number equal: "8
// (900) 123-45-67" and "7 900 123 45 67" both become 79001234567. Numbers of any other length keep
// their first digit. Only the part added after start is looked at, since out already holds the
// earlier keys.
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

// Skips blanks and tabs, then reads at most nine digits, so the value can't overflow; it stops at
// the first other character. "12th" gives 12, and a text without leading digits gives 0.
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
    // The caps keep the fields apart and the result within 32 bits: the largest is 99999 * 10000 +
    // 1200 + 99 = 999991299. Day "5", month 2 (0-based) and year "2019" give 20190305. A month
    // outside 0..11 counts as 0, so it sorts before the known months of its year.
    const qint64 y = std::min<qint64>(leadingNumber(year), 99999);
    const int m = month >= 0 && month <= 11 ? month + 1 : 0;
    const qint64 d = std::min<qint64>(leadingNumber(day), 99);
    return static_cast<qint32>(y * 10000 + m * 100 + d);
}

// A number line read as the whole-file reader reads it. Its digits, blanks and signs are
// ASCII, so the bytes can stand for the characters; a long line is decoded whole.
template <class F>
auto onNumberLine(std::string_view line, F read)
{
    // The buffer avoids making a QString for each number line. The view handed to read points into
    // it, or into a temporary string for a long line, so read must return a value that doesn't
    // refer to its argument.
    std::array<char16_t, 64> wide; // only the first line.size() are set and read
    if (line.size() > wide.size())
        return read(QStringView(Cp1251::decode(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())))));
    // A byte above ASCII becomes the replacement character, which is neither digit, blank nor
    // sign, so the reader meets something that isn't part of a number, as it would with the
    // decoded letter.
    for (size_t i = 0; i < line.size(); ++i)
        wide[i] = u8(line[i]) < 0x80 ? static_cast<char16_t>(line[i]) : u'\xFFFD';
    return read(QStringView(wide.data(), static_cast<qsizetype>(line.size())));
}

// Lines as every reader takes them.
void splitLines(std::string_view bytes, std::vector<std::string_view>& out)
{
    // The views point into the caller's bytes and are good only as long as those are. The vector
    // is cleared but keeps its capacity, which saves an allocation for each card.
    out.clear();
    LineScanner lines(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    while (lines.next())
        out.push_back(bytes.substr(static_cast<size_t>(lines.start()), static_cast<size_t>(lines.length())));
}

// Tells which sums may be stored as they are, sparing the decoding and normalising of the rest.
// "0" and "1500" pass; an empty sum, "007" and "1 500" don't.
bool isPlainSum(std::string_view s)
{
    if (s.empty() || (s[0] == '0' && s.size() > 1))
        return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct TextHash
{
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view> {}(s); }
};

// A key block: keys one after another, each after a line feed, which no key holds.
struct KeyBlock
{
    std::string bytes;
    std::vector<quint32> starts; // where each key begins

    // The line feed goes in before the start is noted, so starts points at the key's first byte.
    // The caller then appends the key itself; appending nothing leaves a valid empty key that
    // still takes up an entry number.
    void begin()
    {
        bytes.push_back('\n');
        starts.push_back(static_cast<quint32>(bytes.size()));
    }
    std::string_view key(size_t entry) const
    {
        const size_t from = starts[entry];
        // A key ends one byte before the next key's start, because the line feed lies between
        // them; the last key runs to the end of the block.
        const size_t to = entry + 1 < starts.size() ? starts[entry + 1] - 1 : bytes.size();
        return std::string_view(bytes).substr(from, to - from);
    }
    // Calls found(entry, exact) once for every key holding the needle.
    template <class F>
    void scan(std::string_view needle, F found) const
    {
        if (needle.empty() || starts.empty())
            return;
        const char* base = bytes.data();
        // Searches the block as one long text and works out afterwards which key was hit. No
        // needle holds a line feed, so a hit can't run across two keys.
        size_t pos = 0;
        while (pos + needle.size() <= bytes.size()) {
            const char* hit = findBytes(base + pos, bytes.size() - pos, needle.data(), needle.size());
            if (!hit)
                return;
            const size_t at = static_cast<size_t>(hit - base);
            // The key hit is the last one starting at or before the hit. In "\nAB\nCAB" the starts
            // are 1 and 4: the needle "AB" hits at 1, entry 0, exactly, and then at 5, entry 1,
            // not exactly since that key starts at 4.
            const size_t entry =
                static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
            const std::string_view k = key(entry);
            found(entry, at == starts[entry] && k.size() == needle.size());
            // Goes on after this key's line feed, so a key holding the needle twice is reported
            // once. After the last key this is one past the end, which the loop's condition
            // catches.
            pos = starts[entry] + k.size() + 1;
        }
    }
    // Calls found(entry) for every key that starts with the needle.
    template <class F>
    void scanStarts(std::string_view needle, F found) const
    {
        // Putting the line feed before the needle ties the match to a key's beginning, so a plain
        // byte search does the work without looking at each key.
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
            // The byte after the line feed is itself an entry of starts, so lower_bound finds it
            // exactly. Searching again from there passes over the line feed just used.
            const size_t at = static_cast<size_t>(hit - base) + 1;
            const size_t entry =
                static_cast<size_t>(std::lower_bound(starts.begin(), starts.end(), at) - starts.begin());
            found(entry);
            pos = at;
        }
    }
    void shrink()
    {
        bytes.shrink_to_fit();
        starts.shrink_to_fit();
    }
};

std::string_view needleOf(const QByteArray& b)
{
    return std::string_view(b.constData(), static_cast<size_t>(b.size()));
}

// One bit of a quint32 stands for each query word, so this can't be raised without widening the
// masks. Words beyond it are not looked for.
constexpr size_t kMaxWords = 32;
// Below this many cards per thread a thread costs more than it saves.
constexpr int kCardsPerSearchThread = 8192;
constexpr size_t kMaxSearchThreads = 8;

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

    // Prepares the forms that apply to the query; several can hold at once, and find scans for
    // each of them. A default QStringView is passed when there is no switched query.
    explicit Needles(QStringView query)
    {
        const QString s = SearchKeys::serialKey(query);
        serialOk = !s.isEmpty() && Cp1251::canEncode(s);
        if (serialOk)
            serial = Cp1251::encode(s);
        phoneQuery = SearchKeys::isPhoneQuery(query);
        if (phoneQuery) {
            phone = SearchKeys::phoneKey(query).toLatin1();
            // Stored 11-digit numbers begin with 7 instead of 8, so the start of one typed with 8
            // needs a second needle: "8900" is looked for as it stands and also as "7900".
            if (phone.startsWith('8'))
                phoneAsSeven = QByteArray("7") + phone.mid(1);
        }
        const QStringList ws = SearchKeys::queryWords(query);
        wordsOk = !ws.isEmpty();
        for (const QString& w : ws) {
            // All words have to be found for a match, so one that can't occur in the stored bytes
            // rules out the whole word search; the words already gathered are dropped below.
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
    // 32 words are a case apart because shifting a 32-bit value by 32 is undefined. Three words
    // give binary 111. No words give 0, which a mask without hits would equal, so callers check
    // wordsOk first.
    quint32 allWords() const { return words.size() >= 32 ? ~0u : (1u << words.size()) - 1; }
};

} // namespace

struct SearchIndex::Chunk
{
    std::string text;
    std::vector<CardRec> cards;
    std::vector<PurchaseRec> purchases;
    std::vector<ItemRec> items;
    std::vector<DictEntry> dict;
    KeyBlock serials; // entry i: item i
    KeyBlock names; // entry v: version v
    KeyBlock phones; // entries 2v and 2v + 1: home and work phone of version v
    std::vector<quint32> versionOwner; // the card of each version
    // Text to dictionary entry; made again when needed after the chunk was finished.
    std::unordered_map<std::string, quint32, TextHash, std::equal_to<>> intern;
    // False means intern no longer reflects dict and has to be filled from it before a lookup.
    // This lets a finished chunk do without the map until a card is written to it.
    bool internValid = true;
    bool finished = false;
    std::vector<std::string_view> lines; // scratch

    std::string_view view(Ref r) const { return std::string_view(text).substr(r.off, r.len); }
    QString string(Ref r) const { return Cp1251::decode(QByteArrayView(text.data() + r.off, r.len)); }
    // A version counts only while its card still names it. After card 3 is rewritten as version
    // 10, its old version 3 still has owner 3, but that card's version is 10, so hits on the old
    // keys are dropped.
    bool live(size_t version) const { return cards[versionOwner[version]].version == version; }

    // Gives a place by offset, not by pointer, because the text may move in memory as it grows.
    // Offsets are 32 bits wide, so a chunk's text has to stay below 4 GiB.
    Ref put(std::string_view bytes)
    {
        Ref r {static_cast<quint32>(text.size()), static_cast<quint32>(bytes.size())};
        text.append(bytes);
        return r;
    }

    quint32 entry(std::string_view s, bool withKey)
    {
        // The keys are copied out of the text rather than viewed, since the text may be moved by
        // the next put while the map is in use.
        if (!internValid) {
            intern.clear();
            for (quint32 i = 0; i < dict.size(); ++i)
                intern.emplace(std::string(view(dict[i].text)), i);
            internValid = true;
        }
        if (const auto found = intern.find(s); found != intern.end())
            return found->second;
        DictEntry e;
        e.text = put(s);
        if (withKey) {
            std::string key;
            appendWordsKey(key, s);
            e.key = put(key);
        }
        const auto id = static_cast<quint32>(dict.size());
        dict.push_back(e);
        intern.emplace(std::string(s), id);
        return id;
    }

    // The card as opening it reads it: eight card lines, then purchase records until the
    // lines run out.
    CardRec makeCard(std::string_view bytes, quint32 owner)
    {
        splitLines(bytes, lines);
        // A card cut short is still taken: lines past its end read as empty, so a text with no
        // lines makes a blank card that holds its row.
        const auto line = [&](size_t i) { return i < lines.size() ? lines[i] : std::string_view(); };
        CardRec c;
        c.surname = put(line(0));
        c.name = put(line(1));
        c.patronymic = put(line(2));
        c.homePhone = put(line(3));
        c.workPhone = put(line(4));
        // The version is the index its entries get: one in versionOwner, one in names and two in
        // phones. These must be added together for every card, even with empty fields, or later
        // hits would be credited to the wrong version.
        c.version = static_cast<quint32>(versionOwner.size());
        versionOwner.push_back(owner);
        names.begin();
        // The words of the three fields run on in one key, each after a blank, so a query may name
        // them in any order. A needle's leading blank holds it to word starts: " ab" is found in "
        // abc" but not in " cab".
        for (size_t i = 0; i < 3; ++i)
            appendWordsKey(names.bytes, line(i));
        phones.begin();
        appendPhoneKey(phones.bytes, line(3));
        phones.begin();
        appendPhoneKey(phones.bytes, line(4));

        c.firstPurchase = static_cast<quint32>(purchases.size());
        const size_t count = lines.size();
        // The two lines after the work phone are passed over here; a card of eight lines or fewer
        // has no purchases.
        size_t pos = 8;
        while (pos < count) {
            PurchaseRec p;
            const std::string_view day = lines[pos++];
            p.month = pos < count ? onNumberLine(lines[pos++], CardFile::purchaseMonthOf) : 0;
            const std::string_view year = pos < count ? lines[pos++] : std::string_view();
            const std::string_view tovar = pos < count ? lines[pos++] : std::string_view();
            const std::string_view summa = pos < count ? lines[pos++] : std::string_view();
            // The sum as opening the card shows it.
            if (isPlainSum(summa)) {
                p.sum = put(summa);
            } else {
                const QString shown = CardFile::normaliseSumma(
                    Cp1251::decode(QByteArrayView(summa.data(), static_cast<qsizetype>(summa.size()))));
                p.sum = put(needleOf(Cp1251::encode(shown)));
            }
            p.day = entry(day, false);
            p.year = entry(year, false);
            p.goods = entry(tovar, true);
            p.dateKey = dateKeyOf(day, p.month, year);
            p.firstItem = static_cast<quint32>(items.size());
            qint64 n = pos < count ? onNumberLine(lines[pos++], CardFile::itemCountOf) : 0;
            // A damaged count can neither be negative nor reach past the card's end: a stored 50
            // with 3 lines left becomes 3, and those lines are taken as items.
            n = std::clamp<qint64>(n, 0, static_cast<qint64>(count - pos));
            p.lineCount = static_cast<quint32>(n);
            for (qint64 k = 0; k < n; k += 2) {
                ItemRec item;
                item.name = entry(lines[pos], true);
                // Begun even for an item without a serial, so that serial entry i always belongs
                // to item i.
                serials.begin();
                if (k + 1 < n) {
                    item.serial = put(lines[pos + 1]);
                    appendSerialKey(serials.bytes, lines[pos + 1]);
                }
                items.push_back(item);
                // An odd count leaves one line for the last item. For n = 3 the steps are 2 and
                // then 1, which puts pos on the first line of the next purchase.
                pos += static_cast<size_t>(std::min<qint64>(2, n - k));
            }
            purchases.push_back(p);
        }
        c.purchaseCount = static_cast<quint32>(purchases.size() - c.firstPurchase);
        return c;
    }

    // The owner is the place the card is about to take, so makeCard has to run before the push.
    void add(std::string_view bytes) { cards.push_back(makeCard(bytes, static_cast<quint32>(cards.size()))); }

    // Gives back the memory only building needs and trims the spare capacity of the arrays. A
    // second call does nothing. The chunk can still take cards later: entry fills the map again
    // from the dictionary.
    void finish()
    {
        if (finished)
            return;
        finished = true;
        intern = {};
        internValid = false;
        // The views left here point into bytes of the last card, which may be gone by now.
        lines = {};
        text.shrink_to_fit();
        cards.shrink_to_fit();
        purchases.shrink_to_fit();
        items.shrink_to_fit();
        dict.shrink_to_fit();
        versionOwner.shrink_to_fit();
        serials.shrink();
        names.shrink();
        phones.shrink();
    }
};

namespace {

QByteArray bytesOf(const CardData& card)
{
    return CardFile::encodeCard(card.card, card.purchases);
}

std::string_view viewOf(QByteArrayView b)
{
    return std::string_view(b.data(), static_cast<size_t>(b.size()));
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
    // The encoded bytes are a temporary that lives until the end of this statement. That is long
    // enough, as add copies what it keeps into the chunk.
    m_chunk->add(viewOf(bytesOf(card)));
}

void SearchIndex::Part::addCardBytes(QByteArrayView bytes)
{
    m_chunk->add(viewOf(bytes));
}

void SearchIndex::Part::finish()
{
    m_chunk->finish();
}

int SearchIndex::Part::cardCount() const
{
    return static_cast<int>(m_chunk->cards.size());
}

SearchIndex::SearchIndex() = default;
SearchIndex::~SearchIndex() = default;
SearchIndex::SearchIndex(SearchIndex&&) noexcept = default;
SearchIndex& SearchIndex::operator=(SearchIndex&&) noexcept = default;

// An empty part is left out, so no two chunks share a first row and a search in m_firstRows has
// one answer. The part is given a fresh chunk afterwards and can be filled again.
void SearchIndex::append(Part&& part)
{
    if (!part.m_chunk || part.m_chunk->cards.empty())
        return;
    part.m_chunk->finish();
    m_firstRows.push_back(m_cardCount);
    m_cardCount += static_cast<int>(part.m_chunk->cards.size());
    m_chunks.push_back(std::move(part.m_chunk));
    part.m_chunk = std::make_unique<Chunk>();
}

SearchIndex::Chunk* SearchIndex::chunkOf(int row, int& local)
{
    return const_cast<Chunk*>(std::as_const(*this).chunkOf(row, local));
}

const SearchIndex::Chunk* SearchIndex::chunkOf(int row, int& local) const
{
    if (row < 0 || row >= m_cardCount)
        return nullptr;
    // The chunk is the last one whose first row isn't above the row. With first rows 0, 500 and
    // 900, row 620 gives chunk 1 and local place 120. The range check above ensures that there is
    // such a chunk.
    const auto at = std::upper_bound(m_firstRows.begin(), m_firstRows.end(), row) - 1;
    const size_t k = static_cast<size_t>(at - m_firstRows.begin());
    local = row - *at;
    return m_chunks[k].get();
}

void SearchIndex::setCard(int row, const CardData& card)
{
    if (row < 0)
        return;
    const QByteArray bytes = bytesOf(card);
    // A row at or past the end extends the last chunk, which moves no first row. Rows skipped on
    // the way get blank cards: with 10 cards, writing row 12 adds blanks at 10 and 11 first.
    if (row >= m_cardCount) {
        if (m_chunks.empty()) {
            m_chunks.push_back(std::make_unique<Chunk>());
            m_firstRows.push_back(0);
        }
        Chunk& last = *m_chunks.back();
        while (m_cardCount < row) {
            last.add(std::string_view());
            ++m_cardCount;
        }
        last.add(viewOf(bytes));
        ++m_cardCount;
        return;
    }
    int local = 0;
    // The owner is counted within the chunk: if it starts at row 500, row 503 is owner 3. Storing
    // the new record under that place makes its version the live one and retires the earlier keys.
    Chunk* c = chunkOf(row, local);
    // The old records stay in the chunk unread until the next rebuild.
    c->cards[static_cast<size_t>(local)] = c->makeCard(viewOf(bytes), static_cast<quint32>(local));
}

namespace {

struct Ranked
{
    SearchIndex::Hit hit;
    qint32 dateKey;
};

// Lower comes first. Only serial hits tell exact from partial; for other kinds exactSerial has no
// influence.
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

// Kind decides first, then a query as typed before a switched one, then the newer date. Row, later
// purchase and earlier item settle the rest. As find adds at most one hit for a row, purchase and
// item, no two hits tie, and the result is the same however the threads share the work.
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

bool contains(std::string_view hay, std::string_view needle)
{
    return findBytes(hay.data(), hay.size(), needle.data(), needle.size()) != nullptr;
}

// Which query words start a word of each dictionary entry, one bit per word.
void wordMasks(const SearchIndex::Chunk& c, const Needles& n, std::vector<quint32>& out);

// Kept for each item while a chunk is scanned, so hits of the typed and of the switched query can
// stand side by side until the card's own match is known.
enum ItemBits : quint8 { kSerial = 1, kExact = 2, kOtherSerial = 4, kOtherExact = 8 };

// What a buyer's own fields give for every row of the buyer.
struct CardMatch
{
    bool match = false;
    SearchIndex::Kind kind = SearchIndex::Kind::Name;
    bool other = false;
};

} // namespace

namespace {

void wordMasks(const SearchIndex::Chunk& c, const Needles& n, std::vector<quint32>& out)
{
    // Worked out once per dictionary entry, so a goods name used by a thousand purchases is
    // compared once. The size is set even without usable words, leaving zeros.
    out.assign(c.dict.size(), 0);
    if (!n.wordsOk)
        return;
    for (size_t e = 0; e < c.dict.size(); ++e) {
        const std::string_view key = c.view(c.dict[e].key);
        quint32 mask = 0;
        for (size_t w = 0; w < n.words.size(); ++w) {
            if (contains(key, needleOf(n.words[w])))
                mask |= 1u << w;
        }
        out[e] = mask;
    }
}

// Every card whose name holds all query words at word starts.
void nameMatches(const SearchIndex::Chunk& c,
                 const Needles& n,
                 std::vector<quint32>& masks,
                 bool other,
                 std::vector<CardMatch>& cards)
{
    if (!n.wordsOk)
        return;
    // Gathers one bit per word over separate scans, since each scan visits the names for a single
    // word. Keys of replaced versions are dropped, so bits from an old name and a new one never
    // add up to a match.
    masks.assign(c.cards.size(), 0);
    for (size_t w = 0; w < n.words.size(); ++w) {
        c.names.scan(needleOf(n.words[w]), [&](size_t version, bool) {
            if (c.live(version))
                masks[c.versionOwner[version]] |= 1u << w;
        });
    }
    const quint32 all = n.allWords();
    for (size_t i = 0; i < c.cards.size(); ++i) {
        // A match already there stays: a phone hit is kept over a name, and a name found as typed
        // over one found with the switched layout. This depends on the order of the calls in find.
        if (masks[i] == all && !cards[i].match)
            cards[i] = {true, SearchIndex::Kind::Name, other};
    }
}

} // namespace

SearchIndex::Found SearchIndex::find(QStringView query, int limit) const
{
    Found out;
    const Needles direct(query);
    const QString switched = SearchKeys::switchLayout(query);
    const bool trySwitched = switched != query;
    const Needles other(trySwitched ? QStringView(switched) : QStringView());
    const bool anyDirect = direct.serialOk || direct.phoneQuery || direct.wordsOk;
    // The switched query is tried as a serial and as words, not as a phone number.
    const bool anyOther = trySwitched && (other.serialOk || other.wordsOk);
    if (!anyDirect && !anyOther)
        return out;

    // Scans the chunks from `from` up to but not including `to`. Its working arrays are its own,
    // so threads share only the index, which they read; they are reset for each chunk but keep
    // their memory.
    const auto scanChunks = [&](size_t from, size_t to, std::vector<Ranked>& found) {
        std::vector<quint8> itemBits;
        std::vector<CardMatch> cardMatch;
        std::vector<quint32> masks;
        std::vector<quint32> directGoods;
        std::vector<quint32> otherGoods;
        for (size_t k = from; k < to; ++k) {
            const Chunk& c = *m_chunks[k];
            const int firstRow = m_firstRows[k];

            itemBits.assign(c.items.size(), 0);
            if (direct.serialOk)
                c.serials.scan(needleOf(direct.serial), [&](size_t i, bool exact) {
                    itemBits[i] |= static_cast<quint8>(kSerial | (exact ? kExact : 0));
                });
            if (anyOther && other.serialOk)
                c.serials.scan(needleOf(other.serial), [&](size_t i, bool exact) {
                    itemBits[i] |= static_cast<quint8>(kOtherSerial | (exact ? kOtherExact : 0));
                });

            cardMatch.assign(c.cards.size(), CardMatch {});
            if (direct.phoneQuery) {
                const auto phoneHit = [&](size_t entry) {
                    const size_t version = entry / 2;
                    if (c.live(version))
                        cardMatch[c.versionOwner[version]] = {true, Kind::Phone, false};
                };
                c.phones.scan(needleOf(direct.phone), [&](size_t entry, bool) { phoneHit(entry); });
                if (!direct.phoneAsSeven.isEmpty())
                    c.phones.scanStarts(needleOf(direct.phoneAsSeven), [&](size_t entry) {
                        // Only keys of 11 digits had a leading 8 turned into 7, so a shorter
                        // number that happens to start with 7 is no match for the query's 8.
                        if (c.phones.key(entry).size() == 11)
                            phoneHit(entry);
                    });
            }
            nameMatches(c, direct, masks, false, cardMatch);
            if (anyOther)
                nameMatches(c, other, masks, true, cardMatch);

            wordMasks(c, direct, directGoods);
            if (anyOther)
                wordMasks(c, other, otherGoods);
            const quint32 allDirect = direct.allWords();
            const quint32 allOther = other.allWords();

            // Walks the cards and not the keys, so each purchase item is judged once with all that
            // was found for it, and the chain of conditions gives it at most one hit.
            for (size_t ci = 0; ci < c.cards.size(); ++ci) {
                const CardRec& card = c.cards[ci];
                const CardMatch& cm = cardMatch[ci];
                const int row = firstRow + static_cast<int>(ci);
                const auto add = [&](int purchase, int item, Kind kind, bool exact, bool otherLayout, qint32 date) {
                    found.push_back({Hit {row, purchase, item, kind, exact, otherLayout}, date});
                };
                // A buyer without purchases still shows up by name or phone, with -1 for purchase
                // and item. The date -1 is below any dateKey, so such a hit follows the dated ones
                // of its kind and layout.
                if (card.purchaseCount == 0) {
                    if (cm.match)
                        add(-1, -1, cm.kind, false, cm.other, -1);
                    continue;
                }
                for (quint32 pi = 0; pi < card.purchaseCount; ++pi) {
                    const PurchaseRec& p = c.purchases[card.firstPurchase + pi];
                    const int purchase = static_cast<int>(pi);
                    const quint32 tovarDirect = direct.wordsOk ? directGoods[p.goods] : 0;
                    const quint32 tovarOther = anyOther && other.wordsOk ? otherGoods[p.goods] : 0;
                    const quint32 n = itemCountOf(p);
                    if (n == 0) {
                        if (cm.match)
                            add(purchase, -1, cm.kind, false, cm.other, p.dateKey);
                        else if (direct.wordsOk && tovarDirect == allDirect)
                            add(purchase, -1, Kind::Goods, false, false, p.dateKey);
                        else if (anyOther && other.wordsOk && tovarOther == allOther)
                            add(purchase, -1, Kind::Goods, false, true, p.dateKey);
                        continue;
                    }
                    for (quint32 ii = 0; ii < n; ++ii) {
                        const quint32 itemIndex = p.firstItem + ii;
                        const ItemRec& item = c.items[itemIndex];
                        const quint8 bits = itemBits[itemIndex];
                        const int itemNo = static_cast<int>(ii);
                        if (bits & kSerial) {
                            add(purchase, itemNo, Kind::Serial, bits & kExact, false, p.dateKey);
                        } else if ((bits & kOtherSerial) && !cm.match) {
                            // A phone or name the clerk typed rightly outranks a switched serial.
                            add(purchase, itemNo, Kind::Serial, bits & kOtherExact, true, p.dateKey);
                        } else if (cm.match) {
                            add(purchase, itemNo, cm.kind, false, cm.other, p.dateKey);
                        } else if (direct.wordsOk && (tovarDirect | directGoods[item.name]) == allDirect) {
                            add(purchase, itemNo, Kind::Goods, false, false, p.dateKey);
                        } else if (anyOther && other.wordsOk && (tovarOther | otherGoods[item.name]) == allOther) {
                            add(purchase, itemNo, Kind::Goods, false, true, p.dateKey);
                        }
                    }
                }
            }
        }
    };

    // A big index is searched on several threads, each over its own run of chunks; the
    // order of the results comes from ranking, not from which thread found them.
    const size_t chunks = m_chunks.size();
    // Small indexes stay on the calling thread; from 16384 cards on, the count is the least of the
    // four limits. 100000 cards give 100000 / 8192 = 12, which is then cut to 8, or to fewer by
    // the chunks or processors at hand.
    unsigned threads = 1;
    if (m_cardCount >= kCardsPerSearchThread * 2)
        threads = static_cast<unsigned>(
            std::min<size_t>({chunks, static_cast<size_t>(m_cardCount / kCardsPerSearchThread),
                              std::max(1u, std::thread::hardware_concurrency()), kMaxSearchThreads}));
    std::vector<std::vector<Ranked>> parts(threads);
    const size_t keep = static_cast<size_t>(std::max(limit, 0));
    std::vector<size_t> totals(threads, 0);
    // Each thread keeps its best `keep` only, so that a query matching half the shop does
    // not gather it all in one place.
    // Shared out by rows, not chunks: chunks differ in size.
    const auto chunkFrom = [&](unsigned t) {
        // A thread starts at the first chunk beginning at or after its share of rows. With 60000
        // cards, 3 threads and chunks from rows 0, 30000 and 40000, the shares begin at 0, 20000
        // and 40000, so each thread gets one chunk. Neighbours use the same bound, so no chunk is
        // missed or scanned twice; a thread's run may be empty. The product is taken in 64 bits to
        // avoid overflow.
        const auto row = static_cast<int>(static_cast<qint64>(m_cardCount) * t / threads);
        return static_cast<size_t>(std::lower_bound(m_firstRows.begin(), m_firstRows.end(), row) - m_firstRows.begin());
    };
    const auto scanAndKeep = [&](unsigned t) {
        std::vector<Ranked>& mine = parts[t];
        scanChunks(chunkFrom(t), t + 1 == threads ? chunks : chunkFrom(t + 1), mine);
        // Counted before the cut, so the total covers every hit even when few are kept. A limit of
        // 0 or less keeps none and still gives the total.
        totals[t] = mine.size();
        if (mine.size() > keep) {
            // Brings the best hits to the front without ordering them, which is cheaper than
            // sorting them all. Any hit among the best overall is also among the best of its
            // thread, so nothing needed is lost.
            std::nth_element(mine.begin(), mine.begin() + static_cast<std::ptrdiff_t>(keep), mine.end(), better);
            mine.resize(keep);
        }
    };
    Parallel::run(threads, scanAndKeep);
    std::vector<Ranked> found = std::move(parts[0]);
    for (size_t t = 1; t < parts.size(); ++t)
        found.insert(found.end(), parts[t].begin(), parts[t].end());
    size_t total = 0;
    for (const size_t n : totals)
        total += n;

    out.total = static_cast<qsizetype>(total);
    if (keep < found.size()) {
        std::nth_element(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(keep), found.end(), better);
        found.resize(keep);
    }
    std::sort(found.begin(), found.end(), better);
    out.hits.reserve(found.size());
    for (const Ranked& r : found)
        out.hits.push_back(r.hit);
    return out;
}

// Fills in as much as the hit leads to: nothing for a row outside the index, buyer and phones
// alone for a purchase that isn't there, and no item or serial for a missing item. The hit holds
// positions, not text, so after a write it describes whatever is in those places now.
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
    if (hit.purchase < 0 || static_cast<quint32>(hit.purchase) >= card.purchaseCount)
        return out;
    const PurchaseRec& p = c->purchases[card.firstPurchase + static_cast<quint32>(hit.purchase)];
    const QString day = c->string(c->dict[p.day].text);
    const QString month = p.month >= 0 && p.month <= 11 ? QStringLiteral("%1").arg(p.month + 1, 2, 10, QLatin1Char('0'))
                                                        : QStringLiteral("??");
    out.day = day;
    out.month = p.month;
    out.year = c->string(c->dict[p.year].text);
    // A day of one character is padded, and a month out of range shows as question marks: day "5",
    // month 2 and year "2019" read 05.03.2019. The stored day and month are also passed on
    // unpadded.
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

// Goes through the cards' current records, so purchases of replaced versions aren't visited. One
// object is filled again for every call, so a visitor must copy what it wants to keep.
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
                out.goods = c.string(c.dict[p.goods].text);
                out.sum = c.string(p.sum);
                out.itemLines.clear();
                // Lays the items out again as the stored lines. Counting lines and not items keeps
                // an odd ending: 3 lines give name, serial, name, with no empty serial added.
                for (quint32 line = 0; line < p.lineCount; ++line) {
                    const ItemRec& item = c.items[p.firstItem + line / 2];
                    out.itemLines.append(line % 2 == 0 ? c.string(c.dict[item.name].text) : c.string(item.serial));
                }
                visit(out);
            }
        }
    }
}
