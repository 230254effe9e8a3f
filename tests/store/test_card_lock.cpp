#include "card_lock.h"
#include "exclusive_create.h"
#include "file_owner.h"
#include "leftover_files.h"
#include "lock_files.h"
#include "process_identity.h"
#include "safe_file.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <ctime>
#include <future>
#include <thread>
#ifdef Q_OS_WIN
#include <QProcess>
#else
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#endif

namespace {

void makeOld(const QString& path, int seconds)
{
#ifdef Q_OS_WIN
    QFile file(path);
    if (file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime);
#else
    const std::time_t then = std::time(nullptr) - seconds;
    const struct timeval times[2] = {{then, 0}, {then, 0}};
    ::lutimes(QFile::encodeName(path).constData(), times);
#endif
}

// Another live process of this machine: the parent on Linux; on Windows, which does not
// tell a parent, a child that waits for its input until the test is over.
qint64 liveOtherPid()
{
#ifdef Q_OS_WIN
    static QProcess* waiting = nullptr;
    if (!waiting) {
        waiting = new QProcess;
        waiting->start(QStringLiteral("cmd.exe"), {QStringLiteral("/c"), QStringLiteral("pause")});
        waiting->waitForStarted();
    }
    return waiting->processId();
#else
    return static_cast<qint64>(::getppid());
#endif
}

} // namespace

class TestCardLock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lockNamesItsOwnerAndLeavesNothing();
    void heldLockIsBusy();
    void threadsOfOneProgramTakeTurns();
    void aWaiterIsNotPassedOver_data();
    void aWaiterIsNotPassedOver();
    void leftOverLock_data();
    void leftOverLock();
    void sweepRemovesOnlyWhatDeadOwnersLeft();
    void anotherTillsLockIsNamedAndBrokenOnlyAsSeen();
    void oldLockOfAnotherTillIsKeptForTheClerk_data();
    void oldLockOfAnotherTillIsKeptForTheClerk();
    void tooLongNamesAreRefusedUntouched_data();
    void tooLongNamesAreRefusedUntouched();

private:
    QTemporaryDir* m_tmp = nullptr;
    // This machine's installation record: its id, and a boot it saw before this one.
    QTemporaryDir m_config;
    QString m_baza;
    QString m_card;
};

constexpr char kInstallation[] = "0123456789abcdef0123456789abcdef";
constexpr char kEarlierBoot[] = "22222222-3333-4444-5555-666666666666";

void TestCardLock::initTestCase()
{
    QVERIFY(m_config.isValid());
    QVERIFY(writeBytes(m_config.path() + QStringLiteral("/installation"),
                       QByteArray("id ") + kInstallation + "\nboot " + kEarlierBoot + '\n'));
    FileOwner::setInstallationFolder(m_config.path());
    QCOMPARE(FileOwner::self().installation, QByteArray(kInstallation));
    // This boot is added to the record, so that a later one tells it from a clone's
    // (Windows gives no boot id).
    if (!Platform::bootId().isEmpty())
        QVERIFY(readBytes(m_config.path() + QStringLiteral("/installation"))
                    .contains(QByteArray("boot " + FileOwner::self().boot)));
}

void TestCardLock::init()
{
    m_tmp = new QTemporaryDir;
    QVERIFY(m_tmp->isValid());
    m_baza = m_tmp->path() + QStringLiteral("/Baza/");
    QVERIFY(QDir().mkpath(m_baza));
    m_card = m_baza + QStringLiteral("00000001.dat");
    QVERIFY(writeBytes(m_card, "Петров\r\n"));
}

void TestCardLock::cleanup()
{
    delete m_tmp;
    m_tmp = nullptr;
}

void TestCardLock::lockNamesItsOwnerAndLeavesNothing()
{
    {
        CardLock lock(m_card);
        QCOMPARE(lock.acquire(), CardLock::Result::Locked);
        QVERIFY(!lock.tookOver());
        const QByteArray content = readBytes(CardLock::lockPath(m_card));
        QVERIFY2(content.contains(QByteArray("\npid " + QByteArray::number(QCoreApplication::applicationPid()) + '\n')),
                 content.constData());
        QVERIFY(content.contains(QByteArray("\nhost " + FileOwner::self().host + '\n')));
        QVERIFY(content.contains(QByteArray("\nboot " + FileOwner::self().boot + '\n')));
        // The file it was written under before the link is gone.
        QCOMPARE(folderEntries(m_baza),
                 (QStringList {QStringLiteral("00000001.dat"), QStringLiteral("00000001.dat.lock")}));
    }
    QCOMPARE(folderEntries(m_baza), QStringList {QStringLiteral("00000001.dat")});
}

void TestCardLock::heldLockIsBusy()
{
    CardLock first(m_card);
    QCOMPARE(first.acquire(), CardLock::Result::Locked);
    const QByteArray held = readBytes(CardLock::lockPath(m_card));
    {
        CardLock second(m_card);
        QCOMPARE(second.acquire(100), CardLock::Result::Busy);
    }
    // The one that waited in vain leaves the holder's lock alone.
    QCOMPARE(readBytes(CardLock::lockPath(m_card)), held);
    QCOMPARE(folderEntries(m_baza),
             (QStringList {QStringLiteral("00000001.dat"), QStringLiteral("00000001.dat.lock")}));
    first.release();
    CardLock third(m_card);
    QCOMPARE(third.acquire(100), CardLock::Result::Locked);
    // A lock let go of properly is no left-over.
    QVERIFY(!third.tookOver());
}

// A lock another thread of this program has just taken, or is letting go of, is never
// taken for one a failed release left behind.
void TestCardLock::threadsOfOneProgramTakeTurns()
{
    std::atomic<int> inside {0};
    std::atomic<int> overlaps {0};
    std::atomic<int> refused {0};
    const auto till = [&] {
        for (int i = 0; i < 100; ++i) {
            CardLock lock(m_card);
            if (lock.acquire(10000) != CardLock::Result::Locked) {
                ++refused;
                continue;
            }
            if (inside.fetch_add(1) != 0)
                ++overlaps;
            std::this_thread::yield();
            if (!lock.stillHeld())
                ++overlaps;
            inside.fetch_sub(1);
            if (!lock.release())
                ++refused;
        }
    };
    std::thread a(till);
    std::thread b(till);
    a.join();
    b.join();
    QCOMPARE(overlaps.load(), 0);
    QCOMPARE(refused.load(), 0);
    QVERIFY(!QFile::exists(CardLock::lockPath(m_card)));
}

void TestCardLock::aWaiterIsNotPassedOver_data()
{
    QTest::addColumn<bool>("deadTurn");
    QTest::newRow("no turn before") << false;
    QTest::newRow("a dead waiter's turn in place") << true;
}

// A program that takes the lock again the moment it let go, and holds it a while each time,
// would get it every time: a waiter looking now and then finds it free only by luck. The
// waiter still gets its turn, also where a waiter that died left its turn behind.
void TestCardLock::aWaiterIsNotPassedOver()
{
    QFETCH(bool, deadTurn);
    const QString turnPath = m_card + QStringLiteral(".turn.lock");
    QByteArray deadContent;
    if (deadTurn) {
        FileOwner::Owner dead = FileOwner::self();
        dead.pid = deadPid();
        deadContent = lockContent(dead);
        QVERIFY(writeBytes(turnPath, deadContent));
    }
    std::atomic<bool> stop {false};
    std::promise<void> firstTake;
    std::thread other([&] {
        bool first = true;
        while (!stop.load()) {
            CardLock lock(m_card);
            if (lock.acquire(10000) != CardLock::Result::Locked)
                continue;
            if (std::exchange(first, false))
                firstTake.set_value();
            // Held until a live waiter's turn is up, then taken again at once.
            while (!stop.load()) {
                if (QFile::exists(turnPath) && readBytes(turnPath) != deadContent)
                    break;
                std::this_thread::yield();
            }
        }
    });
    firstTake.get_future().wait();
    CardLock waiter(m_card);
    const CardLock::Result got = waiter.acquire(1000);
    waiter.release();
    stop = true;
    other.join();
    QCOMPARE(got, CardLock::Result::Locked);
    // The dead waiter's turn goes when a turn is next needed, or at the next start.
    QStringList left = folderEntries(m_baza);
    if (deadTurn)
        left.removeAll(QStringLiteral("00000001.dat.turn.lock"));
    QCOMPARE(left, QStringList {QStringLiteral("00000001.dat")});
}

void TestCardLock::leftOverLock_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("broken");

    const FileOwner::Owner me = FileOwner::self();
    FileOwner::Owner dead = me;
    dead.pid = deadPid();
    FileOwner::Owner reused = me;
    reused.start = me.start + 1;
    FileOwner::Owner rebooted = me;
    rebooted.boot = "00000000-0000-0000-0000-000000000000";
    FileOwner::Owner elsewhere = me;
    elsewhere.host = "till-" + me.host;
    // Another till that happens to have this till's name, and a boot of its own.
    FileOwner::Owner twin = me;
    twin.host = me.host.left(me.host.indexOf('/')) + "/0123456789abcdef0123456789abcdef";
    twin.boot = "11111111-2222-3333-4444-555555555555";

    // Locks that name their installation: a till of another installation may live on any
    // machine, a clone of this one included (same host name, machine id and installation
    // file, a boot this machine never had); an earlier boot of this installation is over.
    const auto withInstallation = [](FileOwner::Owner o, const QByteArray& installation) {
        o.installation = installation;
        return QByteArray(lockContent(o) + "installation " + installation + '\n');
    };
    FileOwner::Owner earlierBoot = me;
    earlierBoot.boot = kEarlierBoot;
    QTest::newRow("this installation, dead process") << withInstallation(dead, kInstallation) << 0 << true;
    QTest::newRow("this installation, an earlier boot") << withInstallation(earlierBoot, kInstallation) << 0 << true;
    QTest::newRow("this installation, a clone's boot") << withInstallation(rebooted, kInstallation) << 0 << false;
    QTest::newRow("another installation, this host, dead process")
        << withInstallation(dead, "fedcba9876543210fedcba9876543210") << 0 << false;
    QTest::newRow("this installation, this very process, not held") << withInstallation(me, kInstallation) << 0 << true;
    QTest::newRow("dead process here, just made") << lockContent(dead) << 0 << true;
    // Left by a release of this very process that failed: taken back, never waited on.
    QTest::newRow("this process, held by none of its locks") << lockContent(me) << 0 << true;
    FileOwner::Owner parent = me;
    parent.pid = liveOtherPid();
    parent.start = Platform::processStartTicks(parent.pid);
    QTest::newRow("live process here, an hour old") << lockContent(parent) << 3600 << false;
    QTest::newRow("pid now used by another process") << lockContent(reused) << 0 << true;
    QTest::newRow("this host restarted since") << lockContent(rebooted) << 0 << true;
    // A slow save on another till, or a file server whose clock is behind.
    QTest::newRow("another host, 11 s") << lockContent(elsewhere) << 11 << false;
    QTest::newRow("another host, 4 minutes") << lockContent(elsewhere) << 240 << false;
    QTest::newRow("another host of the same name, just made") << lockContent(twin) << 0 << false;
    QTest::newRow("another host, 10 minutes") << lockContent(elsewhere) << 600 << true;
    // A machine without a machine id names itself by its host name alone.
    const qsizetype slash = me.host.indexOf('/');
    const QByteArray hostPart = slash < 0 ? me.host : me.host.left(slash);
    const QByteArray machinePart = slash < 0 ? QByteArray() : me.host.mid(slash + 1);
    const QByteArray earlier = "\ntallyroll\n" + hostPart + '\n' + machinePart + '\n' + me.boot + '\n';
    QTest::newRow("earlier version's lock, dead process") << QByteArray::number(dead.pid) + earlier << 0 << true;
    QTest::newRow("earlier version's lock, live process") << QByteArray::number(me.pid) + earlier << 0 << false;
    QTest::newRow("empty, just made") << QByteArray() << 0 << false;
    QTest::newRow("empty, 5 s") << QByteArray() << 5 << true;
    QTest::newRow("foreign text, just made") << QByteArray("12345\nother program\n") << 0 << false;
    QTest::newRow("foreign text, 5 s") << QByteArray("12345\nother program\n") << 5 << true;
}

// A lock is broken only when its owner is known to be gone or it is far older than any
// save; one written by a process that died before writing its owner, after a few seconds.
void TestCardLock::leftOverLock()
{
    QFETCH(QByteArray, content);
    QFETCH(int, ageSeconds);
    QFETCH(bool, broken);
    const QString lockPath = CardLock::lockPath(m_card);
    QVERIFY(writeBytes(lockPath, content));
    makeOld(lockPath, ageSeconds);

    CardLock lock(m_card);
    QCOMPARE(lock.acquire(50), broken ? CardLock::Result::Locked : CardLock::Result::Busy);
    // The store sweeps the card's left-overs only when told the lock was taken over.
    QCOMPARE(lock.tookOver(), broken);
    if (!broken)
        QCOMPARE(readBytes(lockPath), content);
    QCOMPARE(folderEntries(m_baza),
             (QStringList {QStringLiteral("00000001.dat"), QStringLiteral("00000001.dat.lock")}));
}

// A lock of another till is told by its machine name and age, so that the clerk can be asked;
// broken on the clerk's word only while it is still the lock that was shown.
void TestCardLock::anotherTillsLockIsNamedAndBrokenOnlyAsSeen()
{
    FileOwner::Owner other = FileOwner::self();
    other.host = QByteArray("КАССА-2/0123456789abcdef0123456789abcdef");
    other.installation = "fedcba9876543210fedcba9876543210";
    const QByteArray content = lockContent(other) + "installation " + other.installation + '\n';
    const QString lockPath = CardLock::lockPath(m_card);
    QVERIFY(writeBytes(lockPath, content));
    makeOld(lockPath, 120);

    CardLock lock(m_card);
    QCOMPARE(lock.acquire(50), CardLock::Result::Busy);
    QCOMPARE(lock.holder().till, QStringLiteral("КАССА-2"));
    QVERIFY2(lock.holder().ageSeconds >= 118 && lock.holder().ageSeconds <= 130,
             qPrintable(QString::number(lock.holder().ageSeconds)));
    QCOMPARE(lock.holder().lock, content);

    // That till let go and took the card again meanwhile: its new lock is not the one shown.
    const QByteArray again = content + "nonce2 1\n";
    QVERIFY(writeBytes(lockPath, again));
    QVERIFY(CardLock::breakHeld(m_card, content));
    QCOMPARE(readBytes(lockPath), again);

    QVERIFY(CardLock::breakHeld(m_card, again));
    QCOMPARE(folderEntries(m_baza), QStringList {QStringLiteral("00000001.dat")});
    QCOMPARE(lock.acquire(50), CardLock::Result::Locked);

    // A live program of this very machine is not the clerk's to judge.
    FileOwner::Owner parent = FileOwner::self();
    parent.pid = liveOtherPid();
    parent.start = Platform::processStartTicks(parent.pid);
    lock.release();
    QVERIFY(writeBytes(lockPath, lockContent(parent)));
    CardLock second(m_card);
    QCOMPARE(second.acquire(50), CardLock::Result::Busy);
    QVERIFY(!second.holder().known());
}

void TestCardLock::sweepRemovesOnlyWhatDeadOwnersLeft()
{
    const FileOwner::Owner me = FileOwner::self();
    FileOwner::Owner dead = me;
    dead.pid = deadPid();
    FileOwner::Owner elsewhere = me;
    elsewhere.host = "till-" + me.host;
    const QByteArray deadTag = FileOwner::nameTag(dead);
    const QByteArray liveTag = FileOwner::nameTag(me);
    const QByteArray otherTag = FileOwner::nameTag(elsewhere);

    struct Leftover
    {
        QString name;
        QByteArray content;
        int age;
        bool removed;
    };
    const QList<Leftover> files {
        {QString::fromLatin1(".00000001.dat.tmp-" + deadTag + "-0"), "copy", 0, true},
        {QString::fromLatin1(".00000001.dat.lk-" + deadTag + "-1"), "lock", 0, true},
        {QString::fromLatin1(".00000002.dat.tmp-" + deadTag + "-2"), "copy", 0, true},
        {QString::fromLatin1(".Tovary.ini.tmp-" + deadTag + "-3"), "copy", 0, true},
        {QString::fromLatin1(".00000001.dat.tmp-" + liveTag + "-4"), "mine", 0, false},
        {QString::fromLatin1(".00000001.dat.tmp-" + otherTag + "-5"), "theirs", 60, false},
        {QString::fromLatin1(".00000001.dat.tmp-" + otherTag + "-6"), "theirs", 3600, true},
        {QStringLiteral(".00000003.dat.tmp4242-0"), "older version", 60, false},
        {QStringLiteral(".00000003.dat.tmp4242-1"), "older version", 3600, true},
        {QStringLiteral("00000002.dat.lock"), lockContent(dead), 0, true},
        // A waiter's turn, left by one that died waiting.
        {QStringLiteral("00000002.dat.turn.lock"), lockContent(dead), 0, true},
        {QStringLiteral("00000003.dat.lock"), lockContent(me), 0, false},
        {QStringLiteral("00000004.dat.lock"), QByteArray(), 3600, false},
        {QStringLiteral(".notes.tmp-1-2"), "not ours", 3600, false},
        {QStringLiteral("00000002.dat"), "card", 3600, false},
        {QString::fromLatin1(".00000009.dat.tmpx-" + deadTag + "-7"), "not ours", 0, false},
    };
    QStringList kept = folderEntries(m_baza);
    for (const Leftover& f : files) {
        QVERIFY(writeBytes(m_baza + f.name, f.content));
        makeOld(m_baza + f.name, f.age);
        if (!f.removed)
            kept << f.name;
    }
    // A dead replace's temporary file may be a second name of a live card (no symbolic
    // links are made on Windows, where QFile::link makes a shortcut file).
#ifndef Q_OS_WIN
    QVERIFY(QFile::link(m_card, m_baza + QString::fromLatin1(".00000001.dat.tmp-" + deadTag + "-8")));
    kept << QString::fromLatin1(".00000001.dat.tmp-" + deadTag + "-8");
#endif
    QCOMPARE(Platform::hardLink(QFile::encodeName(m_card),
                                QFile::encodeName(m_baza + QString::fromLatin1(".00000001.dat.tmp-" + deadTag + "-9"))),
             0);
    kept.sort();

    QCOMPARE(LeftoverFiles::sweepFolder(m_baza), 9);
    QCOMPARE(folderEntries(m_baza), kept);
    QCOMPARE(readBytes(m_card), QByteArray("Петров\r\n"));
}

void TestCardLock::tooLongNamesAreRefusedUntouched_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("fits");
    QTest::newRow("longest that fits") << int(SafeFile::kLongestName) << true;
    QTest::newRow("one more") << int(SafeFile::kLongestName) + 1 << false;
    QTest::newRow("245 bytes") << 245 << false;
    QTest::newRow("as long as the folder allows") << 255 << false;
}

// A name that leaves no room for the lock or temporary name is refused before anything is
// written; one that fits works all the way through.
void TestCardLock::tooLongNamesAreRefusedUntouched()
{
    QFETCH(int, length);
    QFETCH(bool, fits);
    const QString name = QString(length - 4, QLatin1Char('7')) + QStringLiteral(".dat");
    const QString path = m_baza + name;
    QVERIFY(writeBytes(path, "old\r\n"));
    const QStringList before = folderEntries(m_baza);

    QCOMPARE(SafeFile::nameFits(path), fits);
    CardLock lock(path);
    QCOMPARE(lock.acquire(100), fits ? CardLock::Result::Locked : CardLock::Result::Busy);
    const FileError expected = fits ? FileError::None : FileError::Other;
    QCOMPARE(SafeFile::append(path, "rec\r\n"), expected);
    QCOMPARE(SafeFile::replace(path, "new\r\n"), expected);
    lock.release();
    if (fits) {
        QCOMPARE(readBytes(path), QByteArray("new\r\n"));
    } else {
        QCOMPARE(readBytes(path), QByteArray("old\r\n"));
        QCOMPARE(SafeFile::createNew(m_baza + QString(length - 4, QLatin1Char('8')) + QStringLiteral(".dat"), "x"),
                 FileError::Other);
    }
    QCOMPARE(folderEntries(m_baza), before);
}

void TestCardLock::oldLockOfAnotherTillIsKeptForTheClerk_data()
{
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("withInstallation");
    QTest::newRow("10 minutes") << 600 << true;
    QTest::newRow("a day") << 86400 << true;
    QTest::newRow("10 minutes, an earlier version's lock") << 600 << false;
}

// However old, another till's lock on a card is never taken by age: that till may only be
// slow, and its purchase would be lost. The clerk is told whose it is; files written with no
// clerk to ask still take it as left over.
void TestCardLock::oldLockOfAnotherTillIsKeptForTheClerk()
{
    QFETCH(int, ageSeconds);
    QFETCH(bool, withInstallation);
    FileOwner::Owner other = FileOwner::self();
    other.host = QByteArray("КАССА-2/0123456789abcdef0123456789abcdef");
    QByteArray content = lockContent(other);
    if (withInstallation)
        content += "installation fedcba9876543210fedcba9876543210\n";
    const QString lockPath = CardLock::lockPath(m_card);
    QVERIFY(writeBytes(lockPath, content));
    makeOld(lockPath, ageSeconds);

    CardLock card(m_card, CardLock::OldLock::Keep);
    QCOMPARE(card.acquire(50), CardLock::Result::Busy);
    QCOMPARE(card.holder().till, QStringLiteral("КАССА-2"));
    QVERIFY(card.holder().ageSeconds >= ageSeconds - 2);
    QCOMPARE(readBytes(lockPath), content);

    CardLock file(m_card, CardLock::OldLock::Break);
    QCOMPARE(file.acquire(50), CardLock::Result::Locked);
    QVERIFY(file.tookOver());
}

QTEST_GUILESS_MAIN(TestCardLock)
#include "test_card_lock.moc"
