#pragma once

#include <QByteArray>
#include <QString>

// Keeps two programs on one shared folder from writing the same card file at once: held
// from reading the file to compare it until the new one is in place, and around appends.
// The lock file is written whole under a name of its own and then linked to the lock
// name, so it always names its owner; it is broken only when that owner is known to be
// gone, or, where no clerk can be asked, when it is older than any save can take.
class CardLock
{
public:
    enum class Result {
        Locked,
        Busy, // not taken, for whatever reason: another program holds it, or the share failed
        Denied, // the folder is write-protected: nothing can be written there at all
        Failed, // the folder is not there: nothing to wait for
    };

    // Who holds a lock this one could not take, where only the clerk can tell whether that
    // till still lives: another installation, on this machine or another.
    struct Holder
    {
        QString till; // the holder's machine name
        qint64 ageSeconds = -1; // how long it has held it, by the folder's own clock
        QByteArray lock; // the lock file's content, to break exactly that lock and no later one
        bool known() const { return !lock.isEmpty(); }
    };

    // What becomes of a lock of another installation, whose life this till cannot check,
    // once it is older than any save takes.
    enum class OldLock {
        Break, // taken as left over: for files written with no clerk to ask
        Keep, // left for the clerk to judge by holder(): a card's lock, as that till may only be slow
    };

    explicit CardLock(const QString& cardPath, OldLock oldLock = OldLock::Break);
    // Lets go of the lock if it is still ours.
    ~CardLock();
    CardLock(const CardLock&) = delete;
    CardLock& operator=(const CardLock&) = delete;

    // Waits up to waitMs for another program to let go.
    Result acquire(int waitMs = kDefaultWaitMs);
    bool held() const { return m_held; }
    // Whether the lock file still holds our own content, read afresh: a till that took
    // the lock as left over (after the owner stalled past any save's time) has broken it.
    bool stillHeld() const;
    // Whether the lock was taken over from a program that left it behind: that program
    // may have died in the middle of a write, and left its files beside the card.
    bool tookOver() const { return m_tookOver; }
    // Tried a few times; false when the lock file could not be removed. It names this
    // process, which takes it back at its next write instead of waiting on it.
    bool release();
    // After Busy: the holder the clerk may be asked about; none when the lock is another
    // program's of this very machine, alive, or could not be read.
    const Holder& holder() const { return m_holder; }

    // Breaks the card's lock if it still holds exactly `lock` (the clerk said its till is
    // gone); a lock taken since is left alone. True when that lock is no longer in place.
    static bool breakHeld(const QString& cardPath, const QByteArray& lock);

    // Removes the card's lock when it names a process of this host that is gone; run at
    // start-up. True when one was removed.
    static bool removeIfOwnerGone(const QString& cardPath);

    // Beside the card, and not ending in ".dat", or the index would take it for a buyer.
    static QString lockPath(const QString& cardPath);

    // An empty or unreadable lock file is never left by this lock; it is broken once it is
    // this old, as a program may have died between creating and writing it.
    static constexpr int kUnreadableStaleSeconds = 3;
    static constexpr int kDefaultWaitMs = 2000;

private:
    QByteArray m_cardPath;
    QByteArray m_lockPath;
    QByteArray m_content;
    bool m_held = false;
    bool m_tookOver = false;
    OldLock m_oldLock;
    Holder m_holder;
};
