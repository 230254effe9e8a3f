#pragma once

#include "card_data.h"
#include "file_error.h"
#include "purchase.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// What became of one read or write of a card file.
enum class StoreStatus {
    Written, // the file holds what was asked (for open: it was read)
    ChangedElsewhere, // changed other than by whole appended purchases, or a vanished file's
                      // name taken by another new buyer: nothing written
    Busy, // another program holds the card's lock: nothing written
    WriteProtected, // the file or its folder may not be written: nothing written
    NotFound, // open, and append to a card deleted meanwhile: no such file, nothing written
    Other, // any other failure; osError tells which, when known
    Unknown, // a step failed and the card could not be read back: it may or may not hold
             // what was asked; nothing is known to be lost, and a retry writes it once
};

struct StoreOutcome
{
    StoreStatus status = StoreStatus::Written;
    int osError = 0;
    // The card's file name; for a new buyer, the name chosen (or the last one tried).
    QString fileName;
    // Save: purchases another program appended, in file order, taken in before writing.
    // They belong to the card even when the write itself then failed.
    std::vector<Purchase> takenIn;
    // Save: the file had vanished and was written anew by exclusive create.
    bool recreated = false;
    // Save and append refused (status Other) because the file's name leaves no room for
    // its lock and temporary names; nothing was written.
    bool nameTooLong = false;
    // Save refused (status Other): the card was read with this line (1-based) cut for
    // display, so writing it back would lose the rest of the line.
    qsizetype longLine = 0;
    // Refused (status Other): the card's name holds a link or a pipe, not a file of its own.
    bool notPlainFile = false;
    // Busy: the till holding the card's lock, when only the clerk can tell whether it
    // still lives (see CardStore::breakLock).
    QString busyTill;
    qint64 busySeconds = -1;
    QByteArray busyLock;

    bool ok() const { return status == StoreStatus::Written; }
    // The kind the user-visible file messages are built from.
    FileError fileError() const;
};

// A card as the store last read or wrote it. The bytes are what the next save compares
// the file with, to see whether another program changed it meanwhile.
class OpenCard
{
public:
    const QString& fileName() const { return m_fileName; }
    bool isNew() const { return m_fileName.isEmpty(); }
    const CardData& data() const { return m_data; }
    const QByteArray& bytesOnDisk() const { return m_bytes; }

private:
    friend class CardStore;
    QString m_fileName;
    CardData m_data;
    QByteArray m_bytes;
    // What a save wrote without learning whether it landed: found on disk later, it is
    // this program's own write, not another till's change.
    QByteArray m_attempted;
};

// Every read and write of a card file. Writes run under the card's lock; a save compares
// the file with what was last read or written and takes in whole purchases another program
// appended, refusing any other change.
class CardStore
{
public:
    explicit CardStore(QString bazaDir);

    const QString& bazaDir() const { return m_bazaDir; }
    // The folder follows the program folder, which is only known once the panel is made.
    void setBazaDir(QString bazaDir);
    QString cardPath(const QString& fileName) const { return m_bazaDir + fileName; }

    // How long a write waits for another program to let go of the card's lock; the
    // lock's own wait unless set.
    int lockWaitMs() const { return m_lockWaitMs; }
    void setLockWaitMs(int waitMs) { m_lockWaitMs = waitMs; }

    // Reads the whole card. On failure `card` is left as it was. Reads nothing of the
    // store's own, so it may run on another thread than the writes.
    StoreOutcome open(const QString& fileName, OpenCard& card) const;
    // The card file's size as the file system gives it, without reading it; -1 when that
    // cannot be learned.
    qint64 sizeOf(const QString& fileName) const;

    // Writes the card anew with these fields and purchases, followed by any purchases taken
    // in (outcome.takenIn). A new card (no file name yet) is created under the first free
    // name of the new-name rule from buyerCount; `card` then carries that name. On success
    // `card` holds what was written; after a take-in whose write failed, what was read.
    //
    // A save run on another thread than the indexes' passes Observed::ByCaller: the observer
    // is not called, and the caller tells the indexes of the written card on their thread.
    enum class Observed { Now, ByCaller };
    StoreOutcome save(OpenCard& card,
                      const CardFields& fields,
                      const std::vector<Purchase>& purchases,
                      int buyerCount,
                      Observed observed = Observed::Now);

    // Appends one purchase record to a card's file, whether or not it is open here; a
    // missing file is created. Items are the purchase's item lines, name and serial
    // alternating. An open card is not changed: its next save takes the record in. A card
    // whose last record is cut short gets empty lines up to that record's count first, so
    // the new record reads back as a purchase of its own.
    //
    // Given readBack, the observer is not called: the card as read back under the lock
    // lands there, for a caller on another thread than the indexes' to hand them.
    StoreOutcome append(const QString& fileName, const Purchase& purchase, std::optional<CardData>* readBack = nullptr);

    // Breaks the lock a Busy outcome named (busyLock), once the clerk has said its till is
    // gone; a lock taken since is left alone. The write is then tried again: a till that
    // did live is refused by its own fence, never overwritten.
    bool breakLock(const QString& fileName, const QByteArray& lock) const;

    // Called after every successful write with the card's whole content as now on disk,
    // so the indexes follow the program's own writes.
    using Observer = std::function<void(const QString& fileName, const CardData& now)>;
    void setObserver(Observer observer) { m_observer = std::move(observer); }

private:
    void notify(const QString& fileName, const CardData& now) const;
    // The retry of an append whose outcome was unknown finds the card as it would be had
    // it landed: it is, and the outcome is forgotten.
    bool retryFoundLanded(const QString& fileName, const QByteArray& now);
    // The append to remember as unknown; empty names forget it.
    void rememberUnknownAppend(const QString& fileName, const QByteArray& result);
    // Tells other tills through the folder's change journal that the card was written,
    // behind the write: see ChangeNotes.
    void noteChange(const QString& fileName) const;

    QString m_bazaDir;
    // The last append whose outcome was unknown, and the card as it would be had it
    // landed: a retry that finds exactly that is told it is done, and writes nothing.
    // Appends may run on a worker and the window's thread at once.
    std::unique_ptr<std::mutex> m_unknownAppendGuard = std::make_unique<std::mutex>();
    QString m_unknownAppendFile;
    QByteArray m_unknownAppendResult;
    int m_lockWaitMs;
    Observer m_observer;
};
