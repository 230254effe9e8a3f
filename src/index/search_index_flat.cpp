/*
 * Writes the search index out as one flat run of bytes and reads it back without building the
 * cards again. The bytes are a tag, two counts, the rows of the cards held apart, then each chunk
 * after its length, the runs first. Writing adds up the sizes beforehand, since a length stands
 * ahead of its chunk. Reading splits the bytes by those lengths, loads the chunks on several
 * threads and checks each one's references before the index takes it, because the queries follow
 * offsets and indexes without checking them.
 */
#include "flat_bytes.h"
#include "parallel.h"
#include "processors.h"
#include "search_chunk.h"
#include "search_index.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>

using namespace SearchRecords;
using Chunk = SearchIndex::Chunk;

namespace {

constexpr quint64 kFlatTag = 0x33584C4654484353ull; // "SCHTFLX3"

// The records travel as raw memory, so their sizes are part of the format: a field that changes a
// size stops the build here. One that only changes meaning passes these checks, and then only a
// different tag keeps old bytes from being read as new.
static_assert(std::is_trivially_copyable_v<CardRec> && sizeof(CardRec) == 28);
static_assert(std::is_trivially_copyable_v<CardLines> && sizeof(CardLines) == 40);
static_assert(std::is_trivially_copyable_v<PurchaseRec> && sizeof(PurchaseRec) == 36);
static_assert(std::is_trivially_copyable_v<ItemRec> && sizeof(ItemRec) == 12);
static_assert(std::is_trivially_copyable_v<DictEntry> && sizeof(DictEntry) == 16);

void putBlock(QByteArray& out, const KeyBlock& block)
{
    FlatBytes::putArray(out, block.bytes);
    FlatBytes::putArray(out, block.starts);
}

// The order of the arrays is the format: loadChunk reads them in this same order, and chunkSize
// must count the same ones.
void putChunk(QByteArray& out, const Chunk& c)
{
    FlatBytes::putArray(out, c.text);
    FlatBytes::putArray(out, c.cards);
    FlatBytes::putArray(out, c.purchases);
    FlatBytes::putArray(out, c.items);
    FlatBytes::putArray(out, c.dict);
    putBlock(out, c.serials);
    putBlock(out, c.names);
    putBlock(out, c.phones);
    FlatBytes::putArray(out, c.versionOwner);
    FlatBytes::putArray(out, c.longLines);
}

// Subtracts instead of adding off and len, whose 32-bit sum could wrap round to a small number.
// With size 12, a Ref at 10 of length 5 fails, as 5 > 12 - 10.
bool fits(Ref r, size_t size)
{
    return r.off <= size && r.len <= size - r.off;
}

// Every key after a line feed and none inside one, as KeyBlock::begin lays them: the
// queries find keys by those line feeds.
bool blockHolds(const KeyBlock& b, size_t entries)
{
    if (b.starts.size() != entries)
        return false;
    size_t feeds = 0;
    for (const char *p = b.bytes.data(), *end = p + b.bytes.size();
         (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr; ++p)
        ++feeds;
    if (feeds != entries)
        return false;
    quint32 last = 0;
    for (const quint32 s : b.starts) {
        // Starting from last = 0 also refuses a start of 0, so s - 1 is a valid place. Rising
        // starts that each follow a feed, as many as there are feeds, leave no feed inside a key:
        // "\nabc\nde" has the starts 1 and 5.
        if (s <= last || s > b.bytes.size() || b.bytes[s - 1] != '\n')
            return false;
        last = s;
    }
    return true;
}

// Whether every count and place of the chunk points inside it, so no query can read past
// an array or a text.
bool chunkHolds(const Chunk& c)
{
    const size_t text = c.text.size();
    // Without a table of owners each card has one version, numbered as the card is; rewritten
    // cards add versions, so there may be more versions than cards but not fewer.
    const size_t versions = c.versionOwner.empty() ? c.cards.size() : c.versionOwner.size();
    if (c.cards.empty() || versions < c.cards.size())
        return false;
    for (const DictEntry& d : c.dict) {
        if (!fits(d.text, text) || !fits(d.key, text))
            return false;
    }
    for (const CardRec& card : c.cards) {
        // Must come before linesOf below, as linesAt is an index into longLines for a card with
        // lines apart and otherwise an offset into the text, where the five lines lie end to end.
        if (card.linesApart() ? card.linesAt >= c.longLines.size()
                              : quint64(card.linesAt) + card.lengths[0] + card.lengths[1] + card.lengths[2] +
                        card.lengths[3] + card.lengths[4] >
                    text)
            return false;
        for (const Ref r : c.linesOf(card)) {
            if (!fits(r, text))
                return false;
        }
        if (card.version >= versions ||
            quint64(card.firstPurchase) + card.purchaseCount > static_cast<quint64>(c.purchases.size()))
            return false;
    }
    for (const PurchaseRec& p : c.purchases) {
        // Two lines make one item and an odd last line makes one too, so 5 lines need 3 items. The
        // sum is taken in 64 bits so that it can't wrap.
        if (p.day >= c.dict.size() || p.year >= c.dict.size() || p.goods >= c.dict.size() || !fits(p.sum, text) ||
            quint64(p.firstItem) + (quint64(p.lineCount) + 1) / 2 > static_cast<quint64>(c.items.size()))
            return false;
    }
    for (const ItemRec& item : c.items) {
        if (item.name >= c.dict.size() || !fits(item.serial, text))
            return false;
    }
    for (const quint32 owner : c.versionOwner) {
        if (owner >= c.cards.size())
            return false;
    }
    // Each version has one name key and two phone keys, which is why phoneMatches halves an entry
    // to get its version.
    return blockHolds(c.serials, c.items.size()) && blockHolds(c.names, versions) && blockHolds(c.phones, 2 * versions);
}

bool getBlock(FlatBytes::Reader& in, KeyBlock& block)
{
    return in.getArray(block.bytes) && in.getArray(block.starts);
}

// The single reads go unchecked because ok() answers for them at the end; chunkHolds runs only
// once the arrays are complete and no byte is left over.
bool loadChunk(QByteArrayView bytes, Chunk& c)
{
    FlatBytes::Reader in(bytes);
    in.getArray(c.text);
    in.getArray(c.cards);
    in.getArray(c.purchases);
    in.getArray(c.items);
    in.getArray(c.dict);
    getBlock(in, c.serials);
    getBlock(in, c.names);
    getBlock(in, c.phones);
    in.getArray(c.versionOwner);
    in.getArray(c.longLines);
    // As a chunk is once built: what only building needs is made again when a card is set.
    c.finished = true;
    // Makes dictEntry fill its lookup map from dict before it next adds or looks up a text.
    c.internValid = false;
    return in.ok() && in.atEnd() && chunkHolds(c);
}

} // namespace

namespace {

// A count of 8 bytes, then the elements rounded up to a multiple of 8: 13 chars take 8 + 16 = 24
// bytes, an empty array 8.
template <class T>
size_t arraySize(const T& v)
{
    return 8 + (v.size() * sizeof(v[0]) + 7) / 8 * 8;
}

size_t chunkSize(const Chunk& c)
{
    const auto block = [](const KeyBlock& b) { return arraySize(b.bytes) + arraySize(b.starts); };
    return arraySize(c.text) + arraySize(c.cards) + arraySize(c.purchases) + arraySize(c.items) + arraySize(c.dict) +
        block(c.serials) + block(c.names) + block(c.phones) + arraySize(c.versionOwner) + arraySize(c.longLines);
}

} // namespace

// Must agree with writeFlat byte for byte; a card apart costs 8 bytes more than a run, for its
// row.
qsizetype SearchIndex::flatSize() const
{
    size_t total = 8 + 8 + 8; // the tag and the two counts
    for (const auto& chunk : m_chunks)
        total += 8 + chunkSize(*chunk);
    for (const auto& [row, chunk] : m_apart)
        total += 8 + 8 + chunkSize(*chunk);
    return static_cast<qsizetype>(total);
}

void SearchIndex::appendFlat(QByteArray& out) const
{
    // Padding goes first because flatSize doesn't count it.
    FlatBytes::pad(out);
    out.reserve(out.size() + flatSize());
    writeFlat([&out](QByteArrayView piece) { out.append(piece); });
}

// The sink gets the head, then one piece per chunk, so no more than one chunk is held in flat form
// at a time. The buffer is reused, so a sink must use or copy a piece before it returns.
void SearchIndex::writeFlat(const std::function<void(QByteArrayView)>& sink) const
{
    QByteArray piece;
    FlatBytes::put(piece, kFlatTag);
    FlatBytes::put(piece, static_cast<quint64>(m_chunks.size()));
    FlatBytes::put(piece, static_cast<quint64>(m_apart.size()));
    std::vector<const Chunk*> all;
    all.reserve(m_chunks.size() + m_apart.size());
    for (const auto& chunk : m_chunks)
        all.push_back(chunk.get());
    for (const auto& [row, chunk] : m_apart) {
        FlatBytes::put(piece, static_cast<quint64>(row));
        all.push_back(chunk.get());
    }
    sink(piece);
    // Each chunk after its length, so the loader can hand the chunks to threads at once.
    for (const Chunk* chunk : all) {
        piece.clear();
        FlatBytes::put(piece, static_cast<quint64>(chunkSize(*chunk)));
        putChunk(piece, *chunk);
        sink(piece);
    }
}

// Replaces the whole index, and leaves it empty whenever it returns false. done is called from the
// loading threads, possibly several at once, with the bytes of each part that was read, sound or
// not.
bool SearchIndex::loadFlat(QByteArrayView bytes, const std::function<void(QByteArrayView)>& done)
{
    *this = SearchIndex();
    FlatBytes::Reader in(bytes);
    const auto tag = in.get<quint64>();
    const auto count = in.get<quint64>();
    const auto apartCount = in.get<quint64>();
    // A run takes at least 8 bytes and a card apart 16, for row and length, so the counts are held
    // against the bytes left before they size any vector: 80 bytes allow at most 10 runs.
    if (!in.ok() || tag != kFlatTag || count > in.left() / 8 || apartCount > in.left() / 16)
        return false;
    std::vector<quint64> apartRows(static_cast<size_t>(apartCount));
    for (quint64& row : apartRows)
        row = in.get<quint64>();
    std::vector<QByteArrayView> parts;
    parts.reserve(static_cast<size_t>(count + apartCount));
    for (quint64 k = 0; k < count + apartCount; ++k) {
        const auto length = in.get<quint64>();
        if (!in.ok() || length > in.left() || length % 8 != 0)
            return false;
        parts.push_back(in.bytes(static_cast<size_t>(length)));
    }
    if (!in.ok() || !in.atEnd())
        return false;
    std::vector<std::unique_ptr<Chunk>> chunks(parts.size());
    std::atomic<size_t> next {0};
    std::atomic<bool> sound {true};
    const unsigned threads = static_cast<unsigned>(std::clamp<size_t>(parts.size(), 1, Platform::usableProcessors()));
    Parallel::run(threads, [&](unsigned) {
        // Each thread takes the next number not yet taken and fills only that slot, so the chunks
        // keep their order whichever thread finishes first. One bad chunk stops further ones from
        // being started.
        for (size_t k = next.fetch_add(1); k < parts.size() && sound; k = next.fetch_add(1)) {
            chunks[k] = std::make_unique<Chunk>();
            if (!loadChunk(parts[k], *chunks[k]))
                sound = false;
            if (done)
                done(parts[k]);
        }
    });
    // Has to come before the chunks are used, since slots skipped after a failure are still null.
    if (!sound)
        return false;
    for (size_t k = 0; k < static_cast<size_t>(count); ++k) {
        const auto cards = static_cast<qint64>(chunks[k]->cards.size());
        if (m_cardCount + cards > std::numeric_limits<int>::max()) {
            *this = SearchIndex();
            return false;
        }
        // Runs of 100 and 50 cards get the first rows 0 and 100, the ascending order that runOf
        // searches by halving.
        m_firstRows.push_back(m_cardCount);
        m_cardCount += static_cast<int>(cards);
        m_chunks.push_back(std::move(chunks[k]));
    }
    // Each card apart is one card, of a row the runs hold, named once and in order.
    for (size_t a = 0; a < apartRows.size(); ++a) {
        std::unique_ptr<Chunk>& chunk = chunks[static_cast<size_t>(count) + a];
        const bool inOrder = a == 0 || apartRows[a] > apartRows[a - 1];
        // chunkOf reads card 0 of a chunk apart, hence exactly one card; forEachPurchase walks
        // these rows in step with the runs, hence none past the last row.
        if (!inOrder || apartRows[a] >= static_cast<quint64>(m_cardCount) || chunk->cards.size() != 1) {
            *this = SearchIndex();
            return false;
        }
        m_apart.emplace_hint(m_apart.end(), static_cast<int>(apartRows[a]), std::move(chunk));
    }
    return true;
}
