#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <vector>

// What one reading of the card folder leaves for the next start, in a file of this till's
// own: for every card its name, size, modification time and the bytes read, from which both
// indexes are made again without opening the card. The cards stay the only truth: a file
// that is damaged, of another layout or for another folder is not used, and a card whose
// size or time differs, or whose time is too close to the reading to tell a later change
// from it, is read again.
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
    // One card as read, for writing.
    struct Entry
    {
        QByteArray name;
        Stamp stamp;
        QByteArray bytes;
    };

    static constexpr quint32 kVersion = 1;
    // Two seconds: the coarsest time a file system in use keeps (FAT).
    static constexpr qint64 kRacyNanoseconds = 2'000'000'000;

    IndexCache() = default;

    // Where the cache of a card folder lives under the till's cache folder.
    static QString pathFor(const QString& cacheDir, const QString& bazaDir);
    // The cache file for bazaDir; not valid (and empty) when missing, damaged, of another
    // version or for another folder.
    static IndexCache load(const QString& path, const QString& bazaDir);
    // The file's bytes, for a reading begun at writtenAt (seconds and nanoseconds since
    // the epoch): entries in any order.
    static QByteArray
    serialize(const QString& bazaDir, qint64 writtenSeconds, int writtenNanoseconds, std::vector<Entry>& entries);
    // Written whole or not at all; false when it could not be.
    static bool save(const QString& path, QByteArrayView data);

    bool valid() const { return m_count > 0 || !m_data.isEmpty(); }
    qsizetype count() const { return m_count; }
    // The bytes of a card whose size and time are still those recorded, and were already
    // in the past when the recorded reading began; false when it must be read.
    bool find(const char* name, const Stamp& now, QByteArrayView& bytes) const;

private:
    QByteArray m_data;
    qsizetype m_count = 0;
    qint64 m_writtenSeconds = 0;
    int m_writtenNanoseconds = 0;
};

// A hash of bytes: the same on every run, for telling a damaged file from a sound one.
quint64 indexCacheHash(QByteArrayView bytes, quint64 seed = 0);
