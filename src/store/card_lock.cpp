#include "card_lock.h"

#include "atomic_write.h"
#include "exclusive_create.h"
#include "file_owner.h"
#include "file_status.h"
#include "native_path.h"
#include "safe_file.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QList>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>

namespace {

constexpr char kMagic[] = "tallyroll-lock 1";

QByteArray uniqueName(const QByteArray& cardPath, const char* kind)
{
    static std::atomic<unsigned> counter {0};
    return Platform::folderOf(cardPath) + "/." + Platform::baseOf(cardPath) + kind +
        FileOwner::nameTag(FileOwner::self()) + '-' + QByteArray::number(counter.fetch_add(1));
}

QByteArray contentFor(const FileOwner::Owner& me)
{
    return QByteArray(kMagic) + "\nhost " + me.host + "\nboot " + me.boot + "\npid " + QByteArray::number(me.pid) +
        "\nstart " + QByteArray::number(me.start) + "\nnonce " +
        QByteArray::number(QRandomGenerator::global()->generate64(), 16) + '\n' +
        (me.installation.isEmpty() ? QByteArray() : QByteArray("installation " + me.installation + '\n'));
}

// The lock of earlier versions (Qt's QLockFile): pid, program, host, machine id, boot id.
// Its owner is judged the same way, so a till upgraded after a crash is not kept waiting.
bool parseEarlierLock(const QList<QByteArray>& lines, FileOwner::Owner& owner)
{
    if (lines.size() < 5)
        return false;
    bool pidOk = false;
    owner.pid = lines.at(0).toLongLong(&pidOk);
    const QByteArray& host = lines.at(2);
    const QByteArray& machine = lines.at(3);
    owner.host = machine.isEmpty() ? host : host + '/' + machine;
    owner.boot = lines.at(4);
    owner.start = 0;
    return pidOk && owner.pid > 0 && !host.isEmpty() && !owner.boot.isEmpty();
}

bool parseContent(const QByteArray& content, FileOwner::Owner& owner)
{
    const QList<QByteArray> lines = content.split('\n');
    if (!lines.isEmpty() && lines.at(0) != kMagic)
        return parseEarlierLock(lines, owner);
    if (lines.size() < 6)
        return false;
    const auto value = [&](int i, const char* key) -> QByteArray {
        const QByteArray prefix = QByteArray(key) + ' ';
        return lines.at(i).startsWith(prefix) ? lines.at(i).mid(prefix.size()) : QByteArray();
    };
    owner.host = value(1, "host");
    owner.boot = value(2, "boot");
    bool pidOk = false;
    bool startOk = false;
    owner.pid = value(3, "pid").toLongLong(&pidOk);
    owner.start = value(4, "start").toLongLong(&startOk);
    // Added later; a lock without it is judged by its host alone.
    owner.installation = lines.size() > 6 ? value(6, "installation") : QByteArray();
    return !owner.host.isEmpty() && !owner.boot.isEmpty() && pidOk && startOk && !value(5, "nonce").isEmpty();
}

// The contents of the locks this process holds right now (the same card may be reached by
// two paths). One that names this process and is not among them was left behind by a
// release that failed: it is taken back, never waited on. It also keeps which locks this
// process let go of a moment ago.
class HeldHere
{
public:
    using Clock = std::chrono::steady_clock;

    void released(const QByteArray& lockPath)
    {
        const std::lock_guard<std::mutex> hold(m_guard);
        m_released[m_nextReleased] = {lockPath, Clock::now()};
        m_nextReleased = (m_nextReleased + 1) % m_released.size();
    }
    bool releasedWithin(const QByteArray& lockPath, Clock::duration within)
    {
        const std::lock_guard<std::mutex> hold(m_guard);
        const Clock::time_point since = Clock::now() - within;
        return std::any_of(m_released.begin(), m_released.end(),
                           [&](const auto& r) { return r.second >= since && r.first == lockPath; });
    }
    void add(const QByteArray& content)
    {
        const std::lock_guard<std::mutex> hold(m_guard);
        m_contents.insert(content);
    }
    void remove(const QByteArray& content)
    {
        const std::lock_guard<std::mutex> hold(m_guard);
        m_contents.erase(content);
    }
    bool contains(const QByteArray& content)
    {
        const std::lock_guard<std::mutex> hold(m_guard);
        return m_contents.count(content) != 0;
    }
    // Runs `judge` while no lock of this process is being taken or let go.
    void whileSettled(const std::function<void(const std::set<QByteArray>&)>& judge)
    {
        const std::lock_guard<std::mutex> hold(m_guard);
        judge(m_contents);
    }

private:
    std::mutex m_guard;
    std::set<QByteArray> m_contents;
    std::array<std::pair<QByteArray, Clock::time_point>, 16> m_released {};
    size_t m_nextReleased = 0;
};

HeldHere& heldHere()
{
    static HeldHere held;
    return held;
}

// What sits at the lock name, read afresh.
struct Seen
{
    bool exists = false;
    bool regular = false;
    bool readable = false;
    QByteArray content;
    Platform::FileInfo info;
};

Seen look(const QByteArray& path)
{
    Seen seen;
    if (const int err = Platform::statusOf(path, seen.info, Platform::Links::Keep)) {
        // Anything but a missing name is something we cannot look at: not ours to break.
        seen.exists = err != ENOENT;
        return seen;
    }
    seen.exists = true;
    seen.regular = seen.info.kind == Platform::FileInfo::Kind::Regular;
    if (!seen.regular)
        return seen;
    // Past the share client's caches: a lock read short through a cached size would look
    // like someone else's, and ours would then never be let go.
    const ReadResult read = SafeFile::readFresh(Platform::decodePath(path));
    seen.readable = read.error == FileError::None;
    seen.content = read.data.left(4096);
    return seen;
}

// No fsync: a lock outlives only its process, never the machine; one emptied by a power
// cut is broken after a few seconds like any unreadable lock.
constexpr Platform::NewFile kLockFile {.synced = false, .othersMayWrite = false};

// Whether a lock file found in place was left over: its owner is gone, or it is older
// than any save takes. Ages are measured against a file we just wrote on the same folder,
// so a file server whose clock is off does not make a live lock look old.
bool isStale(const Seen& seen, qint64 serverNow, CardLock::OldLock oldLock)
{
    if (!seen.regular)
        return false;
    const qint64 age = serverNow - seen.info.modifiedSeconds;
    FileOwner::Owner owner;
    if (!seen.readable || !parseContent(seen.content, owner))
        return age >= CardLock::kUnreadableStaleSeconds;
    if (FileOwner::isThisProcess(owner))
        return !heldHere().contains(seen.content);
    switch (FileOwner::stateOf(owner)) {
    case FileOwner::State::Dead:
        return true;
    case FileOwner::State::Alive:
        return false;
    case FileOwner::State::Unknown:
        break;
    }
    return oldLock == CardLock::OldLock::Break && age > FileOwner::kLongestHoldSeconds;
}

// Moves a left-over lock out of the way. Two programs may decide to break the same lock;
// the one that finds someone else's fresh lock under the moved name puts it back.
void breakLock(const QByteArray& lockPath, const QByteArray& seen, const QByteArray& cardPath)
{
    const QByteArray aside = uniqueName(cardPath, ".lkx-");
    if (Platform::renameFile(lockPath, aside) != 0)
        return;
    const Seen moved = look(aside);
    if (!moved.readable || moved.content != seen)
        (void)Platform::hardLink(aside, lockPath);
    Platform::removeFile(aside);
}

// A lock naming this very process is left behind only when none of its locks holds it.
// It is judged afresh and moved while no thread of ours takes or lets go of one: judged
// apart, another thread's lock could take its place between the look and the move.
void breakOwnLeftover(const QByteArray& lockPath, const QByteArray& cardPath)
{
    heldHere().whileSettled([&](const std::set<QByteArray>& held) {
        const Seen now = look(lockPath);
        FileOwner::Owner owner;
        if (now.readable && parseContent(now.content, owner) && FileOwner::isThisProcess(owner) &&
            held.count(now.content) == 0)
            breakLock(lockPath, now.content, cardPath);
    });
}

// A lock hands out no turns of its own: whoever looks while it is free gets it, and a
// program that lets go and takes again at once would get it every time. So a waiter that
// has waited a while takes the turn, a second lock file beside the lock holding its content,
// and anyone who gets the lock while another's turn is up lets go of it again at once,
// for up to half its own wait. Only a take that had to wait, or that comes just after this
// process let go of the same lock, looks for a turn: a lone take makes no call more than
// before. Programs that know no turns take the lock as ever; they are only served unfairly.
constexpr qint64 kTurnAfterMs = 100;
constexpr unsigned long kTurnPollMs = 2;
constexpr auto kTakenAgainWithin = std::chrono::seconds(1);
// Older than any wait: left over by a waiter that died or stalled.
constexpr qint64 kTurnLongestSeconds = 10;

QByteArray turnPathOf(const QByteArray& cardPath)
{
    // Ends in ".lock", so the sweep at start removes one whose owner is gone.
    return cardPath + ".turn.lock";
}

// Whether the turn in place is another live waiter's.
bool othersTurn(const Seen& turn, const QByteArray& mine, qint64 serverNow)
{
    if (!turn.readable || turn.content == mine || serverNow - turn.info.modifiedSeconds > kTurnLongestSeconds)
        return false;
    FileOwner::Owner owner;
    if (!parseContent(turn.content, owner))
        return false;
    if (FileOwner::isThisProcess(owner))
        return heldHere().contains(turn.content);
    return FileOwner::stateOf(owner) != FileOwner::State::Dead;
}

// Takes the turn by linking our own lock file under its name, breaking a left-over one.
bool takeTurn(const QByteArray& unique, const QByteArray& cardPath, const QByteArray& mine, qint64 serverNow)
{
    const QByteArray turnPath = turnPathOf(cardPath);
    for (int attempt = 0; attempt < 2; ++attempt) {
        (void)Platform::hardLink(unique, turnPath);
        const Seen turn = look(turnPath);
        if (turn.readable && turn.content == mine)
            return true;
        const bool unreadableLong = turn.regular && !turn.readable &&
            serverNow - turn.info.modifiedSeconds >= CardLock::kUnreadableStaleSeconds;
        if (!turn.regular || (!unreadableLong && (!turn.readable || othersTurn(turn, mine, serverNow))))
            return false;
        breakLock(turnPath, turn.content, cardPath);
    }
    return false;
}

void dropTurn(const QByteArray& cardPath, const QByteArray& mine)
{
    const QByteArray turnPath = turnPathOf(cardPath);
    const Seen turn = look(turnPath);
    if (turn.readable && turn.content == mine)
        Platform::removeFile(turnPath);
}

} // namespace

CardLock::CardLock(const QString& cardPath, OldLock oldLock)
    : m_cardPath(Platform::encodePath(cardPath))
    , m_lockPath(Platform::encodePath(lockPath(cardPath)))
    , m_oldLock(oldLock)
{
}

CardLock::~CardLock()
{
    release();
}

CardLock::Result CardLock::acquire(int waitMs)
{
    if (m_held)
        return Result::Locked;
    m_tookOver = false;
    m_holder = Holder {};
    if (!SafeFile::nameFits(Platform::decodePath(m_cardPath)))
        return Result::Busy;
    if (SafeFile::isFolderWriteProtected(Platform::decodePath(Platform::folderOf(m_cardPath))))
        return Result::Denied;

    m_content = contentFor(FileOwner::self());
    const QByteArray unique = uniqueName(m_cardPath, ".lk-");
    Platform::FileInfo mine;
    if (const int err = Platform::createExclusive(unique, m_content, kLockFile, &mine).error)
        return err == ENOENT || err == ENOTDIR ? Result::Failed : Result::Busy;

    // Known as ours before it can be seen: another thread of this process would take a lock
    // naming this process that it does not know for one a failed release left behind.
    heldHere().add(m_content);
    const QDeadlineTimer deadline(waitMs);
    QElapsedTimer waiting;
    waiting.start();
    // By the folder's own clock, as the ages of the files in it.
    const auto serverNow = [&] { return mine.modifiedSeconds + waiting.elapsed() / 1000; };
    bool mayMeetTurn = heldHere().releasedWithin(m_lockPath, kTakenAgainWithin);
    bool myTurn = false;
    int breaks = 0;
    int pause = 5;
    Seen seen;
    for (;;) {
        const int linkErr = Platform::hardLink(unique, m_lockPath);
        const bool linked = linkErr == 0;
        seen = look(m_lockPath);
        // The link counts only when the lock name now holds our own content: a share may
        // report a link as failed that was made, or as made when it was not.
        if (seen.readable && seen.content == m_content) {
            const bool yields = mayMeetTurn && !myTurn && waiting.elapsed() < waitMs / 2 &&
                othersTurn(look(turnPathOf(m_cardPath)), m_content, serverNow()) &&
                Platform::removeFile(m_lockPath) == 0;
            if (!yields) {
                m_held = true;
                break;
            }
        } else {
            if (!seen.exists && !linked && Platform::linkMayBeUnsupported(linkErr)) {
                // Perhaps a file system without hard links: an exclusive create, written at once.
                if (Platform::createExclusive(m_lockPath, m_content, kLockFile).error == 0) {
                    m_held = true;
                    break;
                }
            }
            // Breaking is tried a few times whatever the wait, so that a dead till's lock never
            // counts as busy.
            if (breaks < 10 && isStale(seen, mine.modifiedSeconds, m_oldLock)) {
                ++breaks;
                FileOwner::Owner owner;
                if (seen.readable && parseContent(seen.content, owner) && FileOwner::isThisProcess(owner))
                    breakOwnLeftover(m_lockPath, m_cardPath);
                else
                    breakLock(m_lockPath, seen.content, m_cardPath);
                continue;
            }
        }
        mayMeetTurn = true;
        if (deadline.hasExpired())
            break;
        // Only a lock someone holds is waited for in turns.
        if (!myTurn && seen.exists && waiting.elapsed() >= kTurnAfterMs)
            myTurn = takeTurn(unique, m_cardPath, m_content, serverNow());
        // The turn's holder looks often, so that it finds the lock in the moment it is free;
        // past the first moments, the longer a waiter has waited for a lock someone holds,
        // the more often it looks, so that the longest waiter is the likeliest to take the
        // turn when it comes free.
        const qint64 waited = waiting.elapsed();
        if (myTurn)
            QThread::msleep(kTurnPollMs);
        else if (waited < kTurnAfterMs || !seen.exists)
            QThread::msleep(static_cast<unsigned long>(pause));
        else
            QThread::msleep(static_cast<unsigned long>(qMax<qint64>(kTurnPollMs, 50 - (waited - kTurnAfterMs) / 10)));
        pause = qMin(pause * 2, 50);
    }
    if (myTurn)
        dropTurn(m_cardPath, m_content);
    Platform::removeFile(unique);
    if (!m_held) {
        heldHere().remove(m_content);
        FileOwner::Owner owner;
        if (seen.readable && parseContent(seen.content, owner) && !FileOwner::isThisProcess(owner) &&
            FileOwner::stateOf(owner) == FileOwner::State::Unknown) {
            const qsizetype slash = owner.host.indexOf('/');
            m_holder.till = QString::fromUtf8(slash < 0 ? owner.host : owner.host.left(slash));
            m_holder.ageSeconds = qMax<qint64>(0, mine.modifiedSeconds - seen.info.modifiedSeconds);
            m_holder.lock = seen.content;
        }
    }
    m_tookOver = m_held && breaks > 0;
    return m_held ? Result::Locked : Result::Busy;
}

bool CardLock::stillHeld() const
{
    if (!m_held)
        return false;
    const Seen seen = look(m_lockPath);
    return seen.readable && seen.content == m_content;
}

bool CardLock::release()
{
    if (!m_held)
        return true;
    m_held = false;
    const auto removed = [this] {
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (attempt > 0)
                QThread::msleep(5UL * static_cast<unsigned long>(attempt));
            const Seen seen = look(m_lockPath);
            if (!seen.exists)
                return true;
            // Someone may have broken a lock we held too long; theirs is not ours to remove.
            if (seen.readable && seen.content != m_content)
                return true;
            if (seen.readable && Platform::removeFile(m_lockPath) == 0)
                return true;
        }
        return false;
    }();
    // Ours until it is gone, for the same reason as in acquire(); one left in place is then
    // taken back at this process's next write.
    heldHere().remove(m_content);
    heldHere().released(m_lockPath);
    return removed;
}

bool CardLock::removeIfOwnerGone(const QString& cardPath)
{
    const QByteArray card = Platform::encodePath(cardPath);
    const QByteArray lock = Platform::encodePath(lockPath(cardPath));
    const Seen seen = look(lock);
    FileOwner::Owner owner;
    if (!seen.readable || !parseContent(seen.content, owner) || FileOwner::stateOf(owner) != FileOwner::State::Dead)
        return false;
    breakLock(lock, seen.content, card);
    return !look(lock).exists;
}

bool CardLock::breakHeld(const QString& cardPath, const QByteArray& lock)
{
    const QByteArray card = Platform::encodePath(cardPath);
    const QByteArray lockFile = Platform::encodePath(lockPath(cardPath));
    const Seen seen = look(lockFile);
    if (!seen.exists)
        return true;
    if (!seen.readable)
        return false;
    if (seen.content != lock)
        return true;
    breakLock(lockFile, lock, card);
    const Seen after = look(lockFile);
    return !after.exists || (after.readable && after.content != lock);
}

QString CardLock::lockPath(const QString& cardPath)
{
    return cardPath + QStringLiteral(".lock");
}
