#include "card_store.h"

#include "card_format.h"
#include "card_lock.h"
#include "card_names.h"
#include "change_notes.h"
#include "file_status.h"
#include "leftover_files.h"
#include "native_path.h"
#include "safe_file.h"

#include <cerrno>

// Cards are read through SafeFile::readFresh: a share's client may still hold a card as it
// was before another till's save, and a read through its cache stops at the old size.

namespace {

// The errno of the call that just failed, read before anything else can change it. Only an
// unexplained failure carries one; the kinds the user is told about speak for themselves.
StoreOutcome failed(FileError error, const QString& fileName, bool forOpen = false)
{
    const int err = errno;
    StoreOutcome out;
    out.fileName = fileName;
    switch (error) {
    case FileError::None:
        break;
    case FileError::NotFound:
        // A write that finds no such path (no Baza folder) is no "not found" to the user.
        out.status = forOpen ? StoreStatus::NotFound : StoreStatus::Other;
        break;
    case FileError::WriteProtected:
        out.status = StoreStatus::WriteProtected;
        break;
    case FileError::Exists:
        out.status = StoreStatus::ChangedElsewhere;
        break;
    case FileError::Other:
        out.status = StoreStatus::Other;
        break;
    }
    if (out.status == StoreStatus::Other)
        out.osError = err;
    return out;
}

StoreOutcome lockFailed(CardLock::Result result, const CardLock& lock, const QString& fileName)
{
    StoreOutcome out;
    out.fileName = fileName;
    if (result == CardLock::Result::Busy && lock.holder().known()) {
        out.busyTill = lock.holder().till;
        out.busySeconds = lock.holder().ageSeconds;
        out.busyLock = lock.holder().lock;
    }
    switch (result) {
    case CardLock::Result::Locked:
        break;
    case CardLock::Result::Busy:
        out.status = StoreStatus::Busy;
        break;
    case CardLock::Result::Denied:
        out.status = StoreStatus::WriteProtected;
        break;
    case CardLock::Result::Failed:
        out.status = StoreStatus::Other;
        break;
    }
    return out;
}

CardLock::Result acquire(CardLock& lock, const QString& path, int waitMs)
{
    const CardLock::Result locked = lock.acquire(waitMs);
    // A till that died holding the lock may have died in the middle of a replace, leaving
    // a full copy of the card under a hidden name. Only then is the folder searched: on
    // every save it would cost a listing of all cards.
    if (locked == CardLock::Result::Locked && lock.tookOver())
        LeftoverFiles::sweepFor(path);
    return locked;
}

// A link to something, a pipe or a device where a card should be: never read or written
// through. A folder, or a link that names nothing, has outcomes of its own.
bool danglingLink(const QString& path)
{
    const QByteArray native = Platform::encodePath(path);
    Platform::FileInfo info;
    return Platform::statusOf(native, info, Platform::Links::Keep) == 0 &&
        info.kind == Platform::FileInfo::Kind::Link &&
        Platform::statusOf(native, info, Platform::Links::Follow) == ENOENT;
}

bool notPlainFile(const QString& path)
{
    using Kind = Platform::FileInfo::Kind;
    const QByteArray native = Platform::encodePath(path);
    Platform::FileInfo info;
    if (Platform::statusOf(native, info, Platform::Links::Keep) != 0)
        return false;
    if (info.kind == Kind::Link)
        return Platform::statusOf(native, info, Platform::Links::Follow) == 0;
    return info.kind == Kind::Other;
}

StoreOutcome notPlain(const QString& fileName)
{
    StoreOutcome out;
    out.fileName = fileName;
    out.status = StoreStatus::Other;
    out.notPlainFile = true;
    return out;
}

enum class Landed { Yes, No, Unknown };

// After a step of a write reported a failure: what the card, read afresh under the lock,
// says happened. `before` is what it held before the write, none for a new file.
Landed landed(const QString& path, const QByteArray& wanted, const QByteArray* before)
{
    // The failure's own errno is what the outcome tells of it, not this read's.
    const int failure = errno;
    const ReadResult now = SafeFile::readFresh(path);
    errno = failure;
    if (now.error == FileError::None) {
        // Another till may have appended after our write already.
        if (now.data.startsWith(wanted))
            return Landed::Yes;
        if (before && now.data == *before)
            return Landed::No;
        return Landed::Unknown;
    }
    if (now.error == FileError::NotFound && !before)
        return Landed::No;
    return Landed::Unknown;
}

StoreOutcome unknown(const QString& fileName)
{
    StoreOutcome out;
    out.fileName = fileName;
    out.status = StoreStatus::Unknown;
    return out;
}

// The last look before a write lands: the lock is still ours (a till that stalled past
// any save's time may have had it broken) and the card is still what was compared.
// Either change refuses the write; lockLost tells which.
SafeFile::Fence fenceFor(const CardLock& lock, const QString& path, const QByteArray& compared, bool& lockLost)
{
    return [&lock, path, &compared, &lockLost]() {
        if (!lock.stillHeld()) {
            lockLost = true;
            return FileError::Exists;
        }
        const ReadResult again = SafeFile::readFresh(path);
        return again.error == FileError::None && again.data == compared ? FileError::None : FileError::Exists;
    };
}

StoreOutcome fenceRefused(bool lockLost, const QString& fileName)
{
    StoreOutcome out;
    out.fileName = fileName;
    out.status = lockLost ? StoreStatus::Busy : StoreStatus::ChangedElsewhere;
    return out;
}

StoreOutcome nameTooLong(const QString& fileName)
{
    StoreOutcome out;
    out.fileName = fileName;
    out.status = StoreStatus::Other;
    out.osError = ENAMETOOLONG;
    out.nameTooLong = true;
    return out;
}

} // namespace

FileError StoreOutcome::fileError() const
{
    switch (status) {
    case StoreStatus::Written:
        return FileError::None;
    case StoreStatus::NotFound:
        return FileError::NotFound;
    case StoreStatus::WriteProtected:
        return FileError::WriteProtected;
    case StoreStatus::ChangedElsewhere:
    case StoreStatus::Busy:
    case StoreStatus::Other:
    case StoreStatus::Unknown:
        break;
    }
    return FileError::Other;
}

CardStore::CardStore(QString bazaDir)
    : m_lockWaitMs(CardLock::kDefaultWaitMs)
{
    setBazaDir(std::move(bazaDir));
}

void CardStore::setBazaDir(QString bazaDir)
{
    if (!bazaDir.isEmpty() && !bazaDir.endsWith(QLatin1Char('/')))
        bazaDir += QLatin1Char('/');
    m_bazaDir = std::move(bazaDir);
}

qint64 CardStore::sizeOf(const QString& fileName) const
{
    Platform::FileInfo info;
    if (Platform::statusOf(Platform::encodePath(cardPath(fileName)), info, Platform::Links::Follow) != 0)
        return -1;
    return info.size;
}

StoreOutcome CardStore::open(const QString& fileName, OpenCard& card) const
{
    if (notPlainFile(cardPath(fileName)))
        return notPlain(fileName);
    ReadResult read = SafeFile::readFresh(cardPath(fileName));
    if (read.error != FileError::None)
        return failed(read.error, fileName, /*forOpen=*/true);
    card.m_fileName = fileName;
    card.m_data = CardFile::decode(read.data);
    card.m_bytes = std::move(read.data);
    StoreOutcome out;
    out.fileName = fileName;
    return out;
}

StoreOutcome CardStore::save(
    OpenCard& card, const CardFields& fields, const std::vector<Purchase>& purchases, int buyerCount, Observed observed)
{
    if (card.isNew()) {
        const QByteArray bytes = CardFile::encodeCard(fields, purchases);
        const CardNames::NewCard created = CardNames::createNewCard(buyerCount, m_bazaDir, bytes);
        const Landed made =
            created.error == FileError::Other ? landed(cardPath(created.name), bytes, nullptr) : Landed::No;
        if (made == Landed::Unknown) {
            // The next save finds out, under this name, without making a second card.
            card.m_fileName = created.name;
            card.m_data = CardFile::decode(bytes);
            card.m_bytes.clear();
            card.m_attempted = bytes;
            noteChange(created.name);
            return unknown(created.name);
        }
        if (created.error != FileError::None && made == Landed::No) {
            StoreOutcome out = failed(created.error, created.name);
            // Every name tried was taken: nothing of this card is anywhere yet.
            if (out.status == StoreStatus::ChangedElsewhere)
                out.status = StoreStatus::Other;
            return out;
        }
        card.m_fileName = created.name;
        card.m_data = CardFile::decode(bytes);
        card.m_bytes = bytes;
        if (observed == Observed::Now)
            notify(card.m_fileName, card.m_data);
        noteChange(card.m_fileName);
        StoreOutcome out;
        out.fileName = created.name;
        return out;
    }

    const QString fileName = card.m_fileName;
    const QString path = cardPath(fileName);
    if (card.m_data.longLine > 0) {
        StoreOutcome out;
        out.fileName = fileName;
        out.status = StoreStatus::Other;
        out.longLine = card.m_data.longLine;
        return out;
    }
    if (!SafeFile::nameFits(path))
        return nameTooLong(fileName);
    if (notPlainFile(path))
        return notPlain(fileName);
    // Held from the comparison until the rename, so two tills cannot interleave.
    CardLock lock(path, CardLock::OldLock::Keep);
    const CardLock::Result locked = acquire(lock, path, m_lockWaitMs);
    if (locked != CardLock::Result::Locked)
        return lockFailed(locked, lock, fileName);

    const ReadResult now = SafeFile::readFresh(path);
    // A file deleted meanwhile is written anew from what the caller holds, which is all it held.
    const bool vanished = now.error == FileError::NotFound || (now.error != FileError::None && danglingLink(path));
    if (!vanished && now.error != FileError::None)
        return failed(now.error, fileName);

    StoreOutcome out;
    out.fileName = fileName;
    if (!vanished && now.data != card.m_bytes && !card.m_attempted.isEmpty() && now.data == card.m_attempted) {
        card.m_bytes = now.data;
        card.m_data = CardFile::decode(now.data);
    }
    if (!vanished && now.data != card.m_bytes) {
        auto added = CardFile::appendedPurchases(card.m_bytes, now.data);
        if (!added) {
            out.status = StoreStatus::ChangedElsewhere;
            return out;
        }
        out.takenIn = std::move(*added);
    }

    QByteArray bytes;
    if (out.takenIn.empty()) {
        bytes = CardFile::encodeCard(fields, purchases);
    } else {
        std::vector<Purchase> all;
        all.reserve(purchases.size() + out.takenIn.size());
        all.insert(all.end(), purchases.begin(), purchases.end());
        all.insert(all.end(), out.takenIn.begin(), out.takenIn.end());
        bytes = CardFile::encodeCard(fields, all);
        // The card now holds what the file holds, even if the write below fails. Only now:
        // the fields and purchases may be the card's own.
        card.m_bytes = now.data;
        card.m_data = CardFile::decode(now.data);
    }
    bool lockLost = false;
    const FileError error = vanished
        ? SafeFile::createNew(path, bytes)
        : SafeFile::replace(path, bytes, /*followLink=*/false, fenceFor(lock, path, now.data, lockLost));
    if (error == FileError::Exists && !vanished) {
        StoreOutcome refused = fenceRefused(lockLost, fileName);
        refused.takenIn = std::move(out.takenIn);
        return refused;
    }
    const Landed wrote = error == FileError::Other ? landed(path, bytes, vanished ? nullptr : &now.data) : Landed::No;
    if (wrote == Landed::Unknown) {
        card.m_attempted = bytes;
        noteChange(fileName);
        StoreOutcome doubt = unknown(fileName);
        doubt.takenIn = std::move(out.takenIn);
        return doubt;
    }
    if (error != FileError::None && wrote == Landed::No) {
        // Someone else's new buyer took the name of the deleted file: Exists reads as changed.
        StoreOutcome refused = failed(error, fileName);
        refused.takenIn = std::move(out.takenIn);
        return refused;
    }
    out.recreated = vanished;
    card.m_attempted.clear();
    card.m_data = CardFile::decode(bytes);
    card.m_bytes = std::move(bytes);
    if (observed == Observed::Now)
        notify(fileName, card.m_data);
    noteChange(fileName);
    return out;
}

StoreOutcome CardStore::append(const QString& fileName, const Purchase& purchase, std::optional<CardData>* readBack)
{
    const QString path = cardPath(fileName);
    if (!SafeFile::nameFits(path))
        return nameTooLong(fileName);
    if (notPlainFile(path))
        return notPlain(fileName);
    // Another till may be writing this card anew right now; appending under its feet would
    // lose the purchase. Nothing is written without the lock.
    CardLock lock(path, CardLock::OldLock::Keep);
    const CardLock::Result locked = acquire(lock, path, m_lockWaitMs);
    if (locked != CardLock::Result::Locked)
        return lockFailed(locked, lock, fileName);

    // A card whose last record was cut short would take the new lines as that record's
    // items, and the next save would fold them in for good; empty lines up to its count
    // make the new record a purchase of its own. A card that cannot be read is appended
    // to as it is, and the append meets the failure itself.
    QByteArray record;
    const ReadResult before = SafeFile::readFresh(path);
    // A card deleted meanwhile is not made again from one purchase: it would read as a
    // buyer without a name.
    if (before.error == FileError::NotFound)
        return failed(FileError::NotFound, fileName, /*forOpen=*/true);
    const bool known = before.error == FileError::None;
    // The retry of an append whose outcome was unknown, finding it landed.
    if (known && retryFoundLanded(fileName, before.data)) {
        StoreOutcome out;
        out.fileName = fileName;
        return out;
    }
    if (known)
        record = QByteArray("\r\n").repeated(CardFile::linesMissingAtEnd(before.data));
    record += CardFile::encodePurchase(purchase);
    // Empty lines at the end would swallow the record the same way; the reader takes them
    // for no purchase and a save drops them, so the card is written anew without them.
    const qsizetype emptyFrom = known ? CardFile::emptyLinesStart(before.data) : -1;
    QByteArray result;
    if (emptyFrom >= 0) {
        result = before.data.left(emptyFrom) + record;
    } else if (known) {
        const bool endsLine = before.data.isEmpty() || before.data.back() == '\n' || before.data.back() == '\r';
        result = before.data + (endsLine ? QByteArray() : QByteArray("\r\n")) + record;
    }
    bool lockLost = false;
    const SafeFile::Fence fence = known ? fenceFor(lock, path, before.data, lockLost) : SafeFile::Fence();
    const FileError error = emptyFrom >= 0 ? SafeFile::replace(path, result, /*followLink=*/false, fence)
                                           : SafeFile::append(path, record, /*startOnNewLine=*/true,
                                                              /*mayCreate=*/false, fence);
    if (error == FileError::Exists)
        return fenceRefused(lockLost, fileName);
    const Landed wrote = error == FileError::Other && known ? landed(path, result, &before.data) : Landed::No;
    if (error == FileError::Other && !known)
        return unknown(fileName);
    if (wrote == Landed::Unknown) {
        rememberUnknownAppend(fileName, result);
        noteChange(fileName);
        return unknown(fileName);
    }
    if (error != FileError::None && wrote == Landed::No)
        return failed(error, fileName);
    rememberUnknownAppend(QString(), QByteArray());
    if (m_observer || readBack) {
        // Read back while still locked, so what the indexes get is the file as it stands.
        const ReadResult now = SafeFile::readFresh(path);
        if (now.error == FileError::None) {
            if (readBack)
                *readBack = CardFile::decode(now.data);
            else
                notify(fileName, CardFile::decode(now.data));
        }
    }
    noteChange(fileName);
    StoreOutcome out;
    out.fileName = fileName;
    return out;
}

bool CardStore::retryFoundLanded(const QString& fileName, const QByteArray& now)
{
    const std::lock_guard<std::mutex> hold(*m_unknownAppendGuard);
    if (fileName != m_unknownAppendFile || !now.startsWith(m_unknownAppendResult))
        return false;
    m_unknownAppendFile.clear();
    m_unknownAppendResult.clear();
    return true;
}

void CardStore::rememberUnknownAppend(const QString& fileName, const QByteArray& result)
{
    const std::lock_guard<std::mutex> hold(*m_unknownAppendGuard);
    m_unknownAppendFile = fileName;
    m_unknownAppendResult = result;
}

bool CardStore::breakLock(const QString& fileName, const QByteArray& lock) const
{
    return !lock.isEmpty() && CardLock::breakHeld(cardPath(fileName), lock);
}

void CardStore::notify(const QString& fileName, const CardData& now) const
{
    if (m_observer)
        m_observer(fileName, now);
}

void CardStore::noteChange(const QString& fileName) const
{
    // The card is written; a note that fails leaves other tills their slow look to find it.
    ChangeNotes::add(m_bazaDir, fileName);
}
