/*
 * Loads a catalogue as a list of entries and writes it back whole, either as given or merged under
 * a lock with what the file holds by then.
 */
#include "catalogue_file.h"

#include "card_lock.h"
#include "safe_file.h"

#include <QSet>

namespace CatalogueFile {

QStringList load(const QString& path)
{
    const ReadResult r = SafeFile::readAll(path);
    if (r.error != FileError::None)
        return {};
    return decode(r.data);
}

FileError save(const QString& path, const QStringList& entries)
{
    return SafeFile::replace(path, encode(entries));
}

FileError saveMerged(const QString& path, const QStringList& entries)
{
    CardLock lock(path);
    switch (lock.acquire()) {
    case CardLock::Result::Locked:
        break;
    case CardLock::Result::Denied:
        return FileError::WriteProtected;
    case CardLock::Result::Busy:
    case CardLock::Result::Failed:
        return FileError::Other;
    }
    // Read only once the lock is held: another saveMerged landing between this read and the
    // replace would lose its additions.
    const ReadResult now = SafeFile::readAll(path);
    if (now.error != FileError::None && now.error != FileError::NotFound)
        return now.error;
    QStringList merged = decode(now.data);
    // save keeps the caller's order, so the file may be unsorted, and sortedInsertPosition below
    // needs a sorted list.
    sortEntries(merged);
    QSet<QString> held;
    for (const QString& entry : std::as_const(merged))
        held.insert(entry.toLower());
    for (const QString& entry : entries) {
        if (held.contains(entry.toLower()))
            continue;
        // Of "Abc" and "abc" both in entries, only the first goes in.
        held.insert(entry.toLower());
        merged.insert(sortedInsertPosition(merged, entry), entry);
    }
    return SafeFile::replace(path, encode(merged));
}

} // namespace CatalogueFile
