#include "index_cache.h"

#include "native_path.h"
#include "safe_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// The layout, in this machine's byte order (the file never leaves the till): a header,
// `count` records sorted by name, then one area of strings holding the folder's path, the
// names and the cards' bytes. The checksum covers everything after the header.
constexpr char kMagic[8] = {'T', 'R', 'L', 'I', 'D', 'X', '\r', '\n'};

struct Header
{
    char magic[8];
    quint32 version;
    quint32 headerSize;
    quint64 count;
    quint64 stringsSize;
    qint64 writtenSeconds;
    qint32 writtenNanoseconds;
    quint32 folderLength; // the folder's path, at the start of the string area
    quint64 checksum;
    quint64 reserved;
};
static_assert(sizeof(Header) == 64);

struct Record
{
    quint64 nameOffset;
    quint32 nameLength;
    quint32 reserved;
    quint64 bytesOffset;
    quint64 bytesLength;
    qint64 size;
    qint64 seconds;
    qint32 nanoseconds;
    quint32 reserved2;
    quint64 hash; // of the card's bytes
};
static_assert(sizeof(Record) == 64);

Record recordAt(const QByteArray& data, qsizetype i)
{
    Record r;
    std::memcpy(&r, data.constData() + sizeof(Header) + static_cast<size_t>(i) * sizeof(Record), sizeof r);
    return r;
}

QByteArray folderKey(const QString& bazaDir)
{
    const QString path = QDir::cleanPath(QFileInfo(bazaDir).absoluteFilePath());
    const QByteArray key = QFile::encodeName(path);
    // A path the local encoding cannot hold (a stray byte, a lone surrogate) is told from
    // its neighbours by the platform's own spelling, which keeps every unit.
    return QFile::decodeName(key) == path ? key : Platform::encodePath(path);
}

int compareNames(const char* a, size_t alen, const char* b, size_t blen)
{
    const int c = std::memcmp(a, b, std::min(alen, blen));
    if (c != 0)
        return c;
    return alen < blen ? -1 : alen > blen ? 1 : 0;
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

QString IndexCache::pathFor(const QString& cacheDir, const QString& bazaDir)
{
    const QByteArray key = QCryptographicHash::hash(folderKey(bazaDir), QCryptographicHash::Sha256).toHex().left(24);
    return QDir(cacheDir).filePath(QStringLiteral("cards-") + QString::fromLatin1(key) + QStringLiteral(".index"));
}

IndexCache IndexCache::load(const QString& path, const QString& bazaDir)
{
    IndexCache out;
    ReadResult read = SafeFile::readAll(path);
    if (read.error != FileError::None)
        return out;
    const QByteArray& data = read.data;
    const auto total = static_cast<quint64>(data.size());
    if (total < sizeof(Header))
        return out;
    Header h;
    std::memcpy(&h, data.constData(), sizeof h);
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.version != kVersion || h.headerSize != sizeof(Header))
        return out;
    if (h.count > (total - sizeof(Header)) / sizeof(Record) ||
        total != sizeof(Header) + h.count * sizeof(Record) + h.stringsSize || h.folderLength > h.stringsSize)
        return out;
    const QByteArrayView body(data.constData() + sizeof(Header), data.size() - static_cast<qsizetype>(sizeof(Header)));
    if (indexCacheHash(body) != h.checksum)
        return out;
    const quint64 stringsAt = sizeof(Header) + h.count * sizeof(Record);
    if (QByteArrayView(data.constData() + stringsAt, static_cast<qsizetype>(h.folderLength)) != folderKey(bazaDir))
        return out;
    const auto count = static_cast<qsizetype>(h.count);
    for (qsizetype i = 0; i < count; ++i) {
        const Record r = recordAt(data, i);
        if (r.nameOffset > h.stringsSize || r.nameLength > h.stringsSize - r.nameOffset ||
            r.bytesOffset > h.stringsSize || r.bytesLength > h.stringsSize - r.bytesOffset)
            return out;
    }
    // Offsets count from the start of the string area; the records keep them so.
    out.m_data = std::move(read.data);
    out.m_count = count;
    out.m_writtenSeconds = h.writtenSeconds;
    out.m_writtenNanoseconds = h.writtenNanoseconds;
    return out;
}

QByteArray IndexCache::serialize(const QString& bazaDir,
                                 qint64 writtenSeconds,
                                 int writtenNanoseconds,
                                 std::vector<Entry>& entries)
{
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return compareNames(a.name.constData(), static_cast<size_t>(a.name.size()), b.name.constData(),
                            static_cast<size_t>(b.name.size())) < 0;
    });
    const QByteArray folder = folderKey(bazaDir);
    quint64 strings = static_cast<quint64>(folder.size());
    for (const Entry& e : entries)
        strings += static_cast<quint64>(e.name.size() + e.bytes.size());
    const quint64 recordsAt = sizeof(Header);
    const quint64 stringsAt = recordsAt + entries.size() * sizeof(Record);
    QByteArray out(static_cast<qsizetype>(stringsAt + strings), Qt::Uninitialized);
    char* base = out.data();
    std::memcpy(base + stringsAt, folder.constData(), static_cast<size_t>(folder.size()));
    quint64 at = static_cast<quint64>(folder.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        Record r {};
        r.nameOffset = at;
        r.nameLength = static_cast<quint32>(e.name.size());
        std::memcpy(base + stringsAt + at, e.name.constData(), static_cast<size_t>(e.name.size()));
        at += static_cast<quint64>(e.name.size());
        r.bytesOffset = at;
        r.bytesLength = static_cast<quint64>(e.bytes.size());
        std::memcpy(base + stringsAt + at, e.bytes.constData(), static_cast<size_t>(e.bytes.size()));
        at += static_cast<quint64>(e.bytes.size());
        r.size = e.stamp.size;
        r.seconds = e.stamp.seconds;
        r.nanoseconds = e.stamp.nanoseconds;
        r.hash = indexCacheHash(e.bytes);
        std::memcpy(base + recordsAt + i * sizeof(Record), &r, sizeof r);
    }
    Header h {};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.version = kVersion;
    h.headerSize = sizeof(Header);
    h.count = entries.size();
    h.stringsSize = strings;
    h.writtenSeconds = writtenSeconds;
    h.writtenNanoseconds = writtenNanoseconds;
    h.folderLength = static_cast<quint32>(folder.size());
    h.checksum =
        indexCacheHash(QByteArrayView(base + sizeof(Header), out.size() - static_cast<qsizetype>(sizeof(Header))));
    std::memcpy(base, &h, sizeof h);
    return out;
}

bool IndexCache::save(const QString& path, QByteArrayView data)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return SafeFile::replace(path, data) == FileError::None;
}

bool IndexCache::find(const char* name, const Stamp& now, QByteArrayView& bytes) const
{
    if (m_count == 0)
        return false;
    const size_t len = std::strlen(name);
    const char* strings = m_data.constData() + sizeof(Header) + static_cast<size_t>(m_count) * sizeof(Record);
    qsizetype lo = 0;
    qsizetype hi = m_count;
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        const Record r = recordAt(m_data, mid);
        const int c = compareNames(strings + r.nameOffset, r.nameLength, name, len);
        if (c < 0) {
            lo = mid + 1;
        } else if (c > 0) {
            hi = mid;
        } else {
            if (r.size != now.size || r.seconds != now.seconds || r.nanoseconds != now.nanoseconds)
                return false;
            // A card changed again within the file system's resolution of the reading keeps
            // its time: only a card already older than that is taken from here.
            if (nanosecondsOf(r.seconds, r.nanoseconds) + kRacyNanoseconds >
                nanosecondsOf(m_writtenSeconds, m_writtenNanoseconds))
                return false;
            bytes = QByteArrayView(strings + r.bytesOffset, static_cast<qsizetype>(r.bytesLength));
            return true;
        }
    }
    return false;
}
