#include "index_cache.h"

#include "buyer_index.h"
#include "file_map.h"
#include "flat_bytes.h"
#include "native_path.h"
#include "parallel.h"
#include "processors.h"
#include "search_index.h"
#include "streamed_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>

namespace {

// The layout, in this machine's byte order (the file never leaves the till): a header, a
// table of where each part lies, then the parts, each on an 8-byte boundary: the folder's
// path, a record per row, the names, the rows in the order of their names, the search
// index and the buyer index. The checksum covers everything after the header.
constexpr char kMagic[8] = {'T', 'R', 'L', 'I', 'D', 'X', '\r', '\n'};

struct Header
{
    char magic[8];
    quint32 version;
    quint32 headerSize;
    quint64 count; // rows
    quint64 totalSize;
    qint64 writtenSeconds;
    qint32 writtenNanoseconds;
    quint32 parts;
    quint64 checksum;
    quint64 reserved;
};
static_assert(sizeof(Header) == IndexCache::kHeaderSize);
static_assert(sizeof(IndexCache::Card) == 40);

enum Part { Folder, Records, Names, Sorted, Search, Buyers, PartCount };

struct Place
{
    quint64 offset;
    quint64 length;
};
constexpr size_t kPartsAt = sizeof(Header);
constexpr size_t kBodyAt = kPartsAt + PartCount * sizeof(Place);

// The checksum in blocks hashed side by side: a start must not wait on one thread for it.
constexpr qsizetype kHashBlock = 1 << 20;

QByteArray folderKey(const QString& bazaDir)
{
    const QString path = QDir::cleanPath(QFileInfo(bazaDir).absoluteFilePath());
    const QByteArray key = QFile::encodeName(path);
    // A path the local encoding cannot hold (a stray byte, a lone surrogate) is told from
    // its neighbours by the platform's own spelling, which keeps every unit.
    return QFile::decodeName(key) == path ? key : Platform::encodePath(path);
}

int compareNames(std::string_view a, std::string_view b)
{
    return a.compare(b);
}

qint64 nanosecondsOf(qint64 seconds, int nanoseconds)
{
    return seconds * 1'000'000'000 + nanoseconds;
}

} // namespace

quint64 indexCacheHash(QByteArrayView bytes, quint64 seed)
{
    constexpr quint64 kMul = 0x9E3779B97F4A7C15ull;
    quint64 h = seed ^ (static_cast<quint64>(bytes.size()) * kMul);
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    for (; left >= 8; left -= 8, p += 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * kMul;
        h ^= h >> 29;
    }
    quint64 w = 0;
    std::memcpy(&w, p, static_cast<size_t>(left));
    h = (h ^ w) * kMul;
    h ^= h >> 32;
    return h;
}

namespace {

// The checksum is of the body's blocks, each hashed with its number, then of those hashes
// with the body's size.
quint64 blockSum(QByteArrayView block, size_t number)
{
    return indexCacheHash(block, static_cast<quint64>(number));
}

quint64 sumOfBlocks(const std::vector<quint64>& sums, quint64 bodySize)
{
    return indexCacheHash(QByteArrayView(reinterpret_cast<const char*>(sums.data()),
                                         static_cast<qsizetype>(sums.size() * sizeof(quint64))),
                          bodySize);
}

// As checksumOf; each block let go of once hashed, when file holds the body.
quint64 checksumIn(QByteArrayView body, const Platform::MappedFile* file)
{
    const qsizetype blocks = (body.size() + kHashBlock - 1) / kHashBlock;
    std::vector<quint64> sums(static_cast<size_t>(blocks));
    const unsigned threads = static_cast<unsigned>(std::clamp<qsizetype>(blocks / 2, 1, Platform::usableProcessors()));
    Parallel::run(threads, [&](unsigned w) {
        for (qsizetype b = w; b < blocks; b += threads) {
            const QByteArrayView block =
                body.sliced(b * kHashBlock, std::min(kHashBlock, body.size() - b * kHashBlock));
            sums[static_cast<size_t>(b)] = blockSum(block, static_cast<size_t>(b));
            if (file)
                file->release(block.data() - file->data(), block.size());
        }
    });
    return sumOfBlocks(sums, static_cast<quint64>(body.size()));
}

} // namespace

quint64 IndexCache::checksumOf(QByteArrayView body)
{
    return checksumIn(body, nullptr);
}

void IndexCache::Cards::add(std::string_view name, const Stamp& stamp, quint64 hash, bool whole)
{
    Card c;
    c.nameOffset = static_cast<quint32>(names.size());
    c.nameLength = static_cast<quint32>(name.size());
    names.append(name);
    rows.push_back(c);
    set(rows.size() - 1, stamp, hash, whole);
}

void IndexCache::Cards::set(size_t row, const Stamp& stamp, quint64 hash, bool whole)
{
    Card& c = rows[row];
    c.size = stamp.size;
    c.seconds = stamp.seconds;
    c.nanoseconds = stamp.nanoseconds;
    c.whole = whole ? 1 : 0;
    c.hash = hash;
}

std::string_view IndexCache::Cards::name(size_t row) const
{
    const Card& c = rows[row];
    return std::string_view(names).substr(c.nameOffset, c.nameLength);
}

QString IndexCache::pathFor(const QString& cacheDir, const QString& bazaDir)
{
    const QByteArray key = QCryptographicHash::hash(folderKey(bazaDir), QCryptographicHash::Sha256).toHex().left(24);
    return QDir(cacheDir).filePath(QStringLiteral("cards-") + QString::fromLatin1(key) + QStringLiteral(".index"));
}

IndexCache IndexCache::load(const QString& path, const QString& bazaDir)
{
    IndexCache out;
    // Seen in place, not read: the file beside the indexes made from it would make a start
    // nearly twice the program's size.
    auto file = std::make_shared<Platform::MappedFile>();
    if (file->open(Platform::encodePath(path)) != 0)
        return out;
    const QByteArrayView data(file->data(), file->size());
    const auto total = static_cast<quint64>(data.size());
    if (total < kBodyAt)
        return out;
    Header h;
    std::memcpy(&h, data.constData(), sizeof h);
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.version != kVersion || h.headerSize != sizeof(Header) ||
        h.totalSize != total || h.parts != PartCount)
        return out;
    if (checksumIn(data.sliced(kHeaderSize), file.get()) != h.checksum)
        return out;
    Place parts[PartCount];
    std::memcpy(parts, data.constData() + kPartsAt, sizeof parts);
    for (const Place& p : parts) {
        if (p.offset < kBodyAt || p.offset % 8 != 0 || p.offset > total || p.length > total - p.offset)
            return out;
    }
    const auto part = [&](Part k) {
        return data.sliced(static_cast<qsizetype>(parts[k].offset), static_cast<qsizetype>(parts[k].length));
    };
    if (part(Folder) != folderKey(bazaDir) || h.count > total / sizeof(Card) ||
        parts[Records].length != h.count * sizeof(Card) || parts[Sorted].length != h.count * sizeof(quint32))
        return out;
    const auto count = static_cast<size_t>(h.count);
    out.m_records = part(Records).data();
    out.m_names = std::string_view(part(Names).data(), static_cast<size_t>(parts[Names].length));
    out.m_count = count;
    out.m_sorted.resize(count);
    if (count > 0)
        std::memcpy(out.m_sorted.data(), part(Sorted).data(), count * sizeof(quint32));
    // Every name inside the names, and the names strictly ascending in the sorted order:
    // every row once, and a binary search finds each. Checked in slices side by side.
    std::atomic<bool> sound {true};
    const unsigned threads = static_cast<unsigned>(std::clamp<size_t>(count / 8192, 1, Platform::usableProcessors()));
    Parallel::run(threads, [&](unsigned w) {
        const size_t from = count * w / threads;
        const size_t to = count * (w + 1) / threads;
        for (size_t i = from; i < to && sound; ++i) {
            const Card c = out.card(i);
            if (c.nameOffset > out.m_names.size() || c.nameLength > out.m_names.size() - c.nameOffset ||
                out.m_sorted[i] >= count)
                sound = false;
        }
    });
    if (!sound)
        return out;
    Parallel::run(threads, [&](unsigned w) {
        const size_t from = std::max<size_t>(1, count * w / threads);
        const size_t to = count * (w + 1) / threads;
        for (size_t i = from; i < to && sound; ++i) {
            if (compareNames(out.name(out.m_sorted[i - 1]), out.name(out.m_sorted[i])) >= 0)
                sound = false;
        }
    });
    if (!sound)
        return out;
    out.m_writtenNs = nanosecondsOf(h.writtenSeconds, h.writtenNanoseconds);
    out.m_file = std::move(file);
    out.m_search = part(Search);
    out.m_buyers = part(Buyers);
    out.m_valid = true;
    return out;
}

namespace {

// The rows in the order of their names' bytes, as load's binary search wants them.
std::vector<quint32> sortedRows(const IndexCache::Cards& cards)
{
    const size_t count = cards.rows.size();
    // Sorted by the names' first eight bytes as one number, the rest compared only on a tie.
    struct Keyed
    {
        quint64 lead;
        quint32 row;
    };
    std::vector<Keyed> keyed(count);
    for (size_t i = 0; i < count; ++i) {
        const std::string_view name = cards.name(i);
        quint64 lead = 0;
        for (size_t k = 0; k < 8; ++k)
            lead = lead << 8 | (k < name.size() ? static_cast<unsigned char>(name[k]) : 0u);
        keyed[i] = {lead, static_cast<quint32>(i)};
    }
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        if (a.lead != b.lead)
            return a.lead < b.lead;
        return compareNames(cards.name(a.row), cards.name(b.row)) < 0;
    });
    std::vector<quint32> sorted(count);
    for (size_t i = 0; i < count; ++i)
        sorted[i] = keyed[i].row;
    return sorted;
}

// As checksumOf, of bytes handed over piece by piece.
class RunningChecksum
{
public:
    void add(QByteArrayView bytes)
    {
        while (!bytes.isEmpty()) {
            if (m_block.isEmpty() && bytes.size() >= kHashBlock) {
                close(bytes.first(kHashBlock));
                bytes = bytes.sliced(kHashBlock);
                continue;
            }
            const qsizetype take = std::min(kHashBlock - m_block.size(), bytes.size());
            m_block.append(bytes.first(take));
            bytes = bytes.sliced(take);
            if (m_block.size() == kHashBlock) {
                close(m_block);
                m_block.clear();
            }
        }
    }
    quint64 sum()
    {
        if (!m_block.isEmpty()) {
            close(m_block);
            m_block.clear();
        }
        return sumOfBlocks(m_sums, m_size);
    }

private:
    void close(QByteArrayView block)
    {
        m_sums.push_back(blockSum(block, m_sums.size()));
        m_size += static_cast<quint64>(block.size());
    }

    QByteArray m_block;
    std::vector<quint64> m_sums;
    quint64 m_size = 0;
};

// The cache's bytes in their order, to sink: the header as given, then the table of
// parts and the parts. False, having handed over only part, when the search index gave
// other than it said it would.
bool emitCache(const Header& header,
               const Place (&parts)[PartCount],
               const QByteArray& folder,
               const IndexCache::Cards& cards,
               const std::vector<quint32>& sorted,
               const SearchIndex& search,
               QByteArrayView buyersFlat,
               const std::function<void(QByteArrayView)>& sink)
{
    quint64 at = 0;
    bool inPlace = true;
    const auto put = [&](QByteArrayView bytes) {
        sink(bytes);
        at += static_cast<quint64>(bytes.size());
    };
    // Zeros up to the part's place, which is never more than a boundary away.
    const auto to = [&](Part k) {
        static constexpr char kZeros[8] {};
        inPlace = inPlace && at <= parts[k].offset && parts[k].offset - at < sizeof kZeros;
        if (inPlace)
            put(QByteArrayView(kZeros, static_cast<qsizetype>(parts[k].offset - at)));
    };
    const auto bytesOf = [](const auto& v) {
        return QByteArrayView(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size() * sizeof(v[0])));
    };
    put(QByteArrayView(reinterpret_cast<const char*>(&header), sizeof header));
    put(QByteArrayView(reinterpret_cast<const char*>(parts), sizeof parts));
    to(Folder);
    put(folder);
    to(Records);
    put(bytesOf(cards.rows));
    to(Names);
    put(QByteArrayView(cards.names.data(), static_cast<qsizetype>(cards.names.size())));
    to(Sorted);
    put(bytesOf(sorted));
    to(Search);
    search.writeFlat(put);
    if (!inPlace || at != parts[Search].offset + parts[Search].length)
        return false;
    to(Buyers);
    put(buyersFlat);
    return inPlace && at == header.totalSize;
}

// Everything but the checksum, which is of what follows the header.
struct Layout
{
    Header header {};
    Place parts[PartCount] {};
    QByteArray folder;
    std::vector<quint32> sorted;
};

Layout layoutOf(const QString& bazaDir,
                qint64 writtenNs,
                const IndexCache::Cards& cards,
                const SearchIndex& search,
                QByteArrayView buyersFlat)
{
    Layout out;
    out.folder = folderKey(bazaDir);
    out.sorted = sortedRows(cards);
    const size_t count = cards.rows.size();
    const quint64 lengths[PartCount] = {
        static_cast<quint64>(out.folder.size()),
        count * sizeof(IndexCache::Card),
        cards.names.size(),
        count * sizeof(quint32),
        static_cast<quint64>(search.flatSize()),
        static_cast<quint64>(buyersFlat.size()),
    };
    quint64 at = kBodyAt;
    for (int k = 0; k < PartCount; ++k) {
        at = (at + 7) / 8 * 8;
        out.parts[k] = {at, lengths[k]};
        at += lengths[k];
    }
    Header& h = out.header;
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.version = IndexCache::kVersion;
    h.headerSize = sizeof(Header);
    h.count = count;
    h.totalSize = at;
    h.writtenSeconds = writtenNs / 1'000'000'000;
    h.writtenNanoseconds = static_cast<qint32>(writtenNs % 1'000'000'000);
    h.parts = PartCount;
    return out;
}

// The checksum of the cache's bytes after the header: a first pass over what will be
// written, as the header that holds it comes first.
bool signLayout(Layout& l, const IndexCache::Cards& cards, const SearchIndex& search, QByteArrayView buyersFlat)
{
    RunningChecksum sum;
    quint64 skip = sizeof(Header);
    const bool whole =
        emitCache(l.header, l.parts, l.folder, cards, l.sorted, search, buyersFlat, [&](QByteArrayView bytes) {
            const auto skipped = static_cast<qsizetype>(std::min<quint64>(skip, static_cast<quint64>(bytes.size())));
            skip -= static_cast<quint64>(skipped);
            sum.add(bytes.sliced(skipped));
        });
    l.header.checksum = sum.sum();
    return whole;
}

} // namespace

QByteArray IndexCache::serialize(
    const QString& bazaDir, qint64 writtenNs, const Cards& cards, const SearchIndex& search, QByteArrayView buyersFlat)
{
    Layout l = layoutOf(bazaDir, writtenNs, cards, search, buyersFlat);
    if (!signLayout(l, cards, search, buyersFlat))
        return {};
    QByteArray out;
    out.reserve(static_cast<qsizetype>(l.header.totalSize));
    emitCache(l.header, l.parts, l.folder, cards, l.sorted, search, buyersFlat,
              [&out](QByteArrayView bytes) { out.append(bytes); });
    return out;
}

bool IndexCache::write(const QString& path,
                       const QString& bazaDir,
                       qint64 writtenNs,
                       const Cards& cards,
                       const SearchIndex& search,
                       QByteArrayView buyersFlat)
{
    Layout l = layoutOf(bazaDir, writtenNs, cards, search, buyersFlat);
    if (!signLayout(l, cards, search, buyersFlat) || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    StreamedFile file(path);
    if (file.open() != FileError::None)
        return false;
    // Small pieces gathered into writes of a few megabytes; a big one goes as it is, so the
    // file's bytes are never all in memory.
    QByteArray pending;
    constexpr qsizetype kPiece = 4 << 20;
    const auto flush = [&] {
        if (!pending.isEmpty())
            file.write(pending);
        pending.clear();
    };
    const bool whole =
        emitCache(l.header, l.parts, l.folder, cards, l.sorted, search, buyersFlat, [&](QByteArrayView bytes) {
            if (pending.size() + bytes.size() > kPiece)
                flush();
            if (bytes.size() >= kPiece)
                file.write(bytes);
            else
                pending.append(bytes);
        });
    flush();
    if (!whole) {
        file.cancel();
        return false;
    }
    return file.commit() == FileError::None;
}

IndexCache::Card IndexCache::card(size_t row) const
{
    Card c;
    std::memcpy(&c, m_records + row * sizeof c, sizeof c);
    return c;
}

std::string_view IndexCache::name(size_t row) const
{
    const Card c = card(row);
    return m_names.substr(c.nameOffset, c.nameLength);
}

IndexCache::Cards IndexCache::cards() const
{
    Cards out;
    out.names.assign(m_names);
    out.rows.resize(m_count);
    if (m_count > 0)
        std::memcpy(out.rows.data(), m_records, m_count * sizeof(Card));
    return out;
}

int IndexCache::rowOf(std::string_view name) const
{
    size_t lo = 0;
    size_t hi = m_sorted.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const int c = compareNames(this->name(m_sorted[mid]), name);
        if (c < 0)
            lo = mid + 1;
        else if (c > 0)
            hi = mid;
        else
            return static_cast<int>(m_sorted[mid]);
    }
    return -1;
}

bool IndexCache::holds(int row, const Stamp& now) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_count)
        return false;
    const Card c = card(static_cast<size_t>(row));
    if (!c.whole || c.size != now.size || c.seconds != now.seconds || c.nanoseconds != now.nanoseconds)
        return false;
    // A card changed again within the file system's resolution of the reading keeps its
    // time: only a card already older than that is taken from here.
    return nanosecondsOf(c.seconds, c.nanoseconds) + kRacyNanoseconds <= m_writtenNs;
}

bool IndexCache::loadIndexes(SearchIndex& search, BuyerIndex& buyers) const
{
    if (!m_valid)
        return false;
    const auto release = [this](QByteArrayView done) { m_file->release(done.data() - m_file->data(), done.size()); };
    bool searchOk = false;
    bool buyersOk = false;
    Parallel::run(2, [&](unsigned job) {
        if (job == 0)
            searchOk = search.loadFlat(m_search, [&](QByteArrayView done) { release(done); });
        else
            buyersOk = buyers.loadFlat(m_buyers);
        if (job == 1)
            release(m_buyers);
    });
    const size_t rows = m_count;
    if (searchOk && buyersOk && static_cast<size_t>(search.cardCount()) == rows &&
        static_cast<size_t>(buyers.buyerCount()) == rows)
        return true;
    search = SearchIndex();
    BuyerIndex none;
    buyers.swap(none);
    return false;
}
