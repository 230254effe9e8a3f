#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class BuyerIndex;
class SearchIndex;

namespace Platform {
class MappedFile;
}

// What one reading of the card folder leaves for the next start, in a file of this till's
// own: both indexes as built, and for every row the card's name, size, modification time
// and a hash of its bytes, so that a start loads the indexes instead of reading the cards.
// The cards stay the only truth: a file that is damaged, of another layout or for another
// folder is not used, and a card whose size or time differs, or whose time is too close to
// the reading to tell a later change from it, is read again.
class IndexCache
{
public:
    struct Stamp
    {
        qint64 size = 0;
        qint64 seconds = 0;
        int nanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };
    // One row's card as the file keeps it.
    struct Card
    {
        quint32 nameOffset = 0;
        quint32 nameLength = 0;
        qint64 size = 0;
        qint64 seconds = 0;
        qint32 nanoseconds = 0;
        quint32 whole = 0; // 1: read whole and sound; else read again at every start
        quint64 hash = 0; // of the card's bytes
    };
    // The cards of the indexes by row, their names in one area.
    struct Cards
    {
        std::string names;
        std::vector<Card> rows;

        void add(std::string_view name, const Stamp& stamp, quint64 hash, bool whole);
        void set(size_t row, const Stamp& stamp, quint64 hash, bool whole);
        std::string_view name(size_t row) const;
    };

    static constexpr quint32 kVersion = 4;
    // Two seconds: the coarsest time a file system in use keeps (FAT).
    static constexpr qint64 kRacyNanoseconds = 2'000'000'000;

    IndexCache() = default;

    // Where the cache of a card folder lives under the till's cache folder.
    static QString pathFor(const QString& cacheDir, const QString& bazaDir);
    // The cache file for bazaDir; not valid when missing, damaged, of another version or
    // for another folder. The indexes in it are checked as they are loaded.
    static IndexCache load(const QString& path, const QString& bazaDir);
    // The file's bytes for a reading begun at writtenNs (nanoseconds since the epoch):
    // cards.rows[r] is row r of both indexes.
    // buyersFlat: BuyerIndex::appendFlat's blob, made apart, as the buyer index may be
    // written to by then.
    static QByteArray serialize(const QString& bazaDir,
                                qint64 writtenNs,
                                const Cards& cards,
                                const SearchIndex& search,
                                QByteArrayView buyersFlat);
    // serialize's bytes as the file at path, written whole or not at all (false when it
    // could not be), in pieces: the file is never whole in memory beside the indexes it is
    // made from. The indexes must not change meanwhile.
    static bool write(const QString& path,
                      const QString& bazaDir,
                      qint64 writtenNs,
                      const Cards& cards,
                      const SearchIndex& search,
                      QByteArrayView buyersFlat);
    // What the header's checksum says of everything after the header.
    static quint64 checksumOf(QByteArrayView body);
    static constexpr qsizetype kHeaderSize = 64;

    bool valid() const { return m_valid; }
    qsizetype count() const { return static_cast<qsizetype>(m_count); }
    // The row of the card of that name; -1 when the cache has none.
    int rowOf(std::string_view name) const;
    // Whether the card at a row, of this size and time now, is what the cache holds, and
    // was already in the past when the cache was written.
    bool holds(int row, const Stamp& now) const;
    // Every row's card, for the next cache.
    Cards cards() const;
    // The name of a row's card.
    std::string_view name(size_t row) const;
    // Both indexes as the cache holds them; false (both left empty) when either does not
    // hold together. Their bytes are let go of as they are copied: only the cards stay.
    bool loadIndexes(SearchIndex& search, BuyerIndex& buyers) const;

private:
    Card card(size_t row) const;

    std::shared_ptr<Platform::MappedFile> m_file;
    // Where the records and the names lie in m_data.
    const char* m_records = nullptr;
    std::string_view m_names;
    size_t m_count = 0;
    std::vector<quint32> m_sorted; // rows in the order of their names' bytes
    QByteArrayView m_search;
    QByteArrayView m_buyers;
    qint64 m_writtenNs = 0;
    bool m_valid = false;
};

// A hash of bytes: the same on every run, for telling a damaged file from a sound one.
quint64 indexCacheHash(QByteArrayView bytes, quint64 seed = 0);
