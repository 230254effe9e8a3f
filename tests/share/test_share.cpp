#include "card_format.h"
#include "card_lock.h"
#include "card_names.h"
#include "card_store.h"
#include "change_journal.h"
#include "leftover_files.h"
#include "safe_file.h"
#include "share_check.h"
#include "test_files.h"
#include "till.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A port nobody listens on right now, for the test's own sshd.
int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(s);
    return port;
}

} // namespace

class TestShare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void lockHeldAtOneTillIsBusyAtTheOther();
    void appendAfterTheOtherTillsSaveLandsAtTheEnd_data();
    void appendAfterTheOtherTillsSaveLandsAtTheEnd();
    void saveTakesInWhatTheOtherTillAppended();
    void newBuyerSkipsNameTheOtherTillTook();
    void twoTillsLoseNothing();
    void tillKilledOnTheShareBlocksNothing();

private:
    QString run(const QStringList& args, int& code);

    QTemporaryDir m_root;
    QString m_export;
    QString m_till1;
    QString m_till2;
    QString m_state;
    bool m_mounted = false;
    int m_case = 0;
    // This case's Baza as the server, the first and the second till see it.
    QString m_server;
    QString m_a;
    QString m_b;
};

QString TestShare::run(const QStringList& args, int& code)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(TALLYROLL_SHARE_SCRIPT), args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        code = -1;
    } else {
        code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    return QString::fromLocal8Bit(p.readAll()).trimmed();
}

void TestShare::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_export = m_root.path() + QStringLiteral("/server");
    m_till1 = m_root.path() + QStringLiteral("/till1");
    m_till2 = m_root.path() + QStringLiteral("/till2");
    m_state = m_root.path() + QStringLiteral("/sshd");
    const int port = freePort();
    QVERIFY(port > 0);
    int code = 0;
    const QString out =
        run({QStringLiteral("start"), m_state, m_export, m_till1, m_till2, QString::number(port)}, code);
    if (code == 77)
        QSKIP(qPrintable(QStringLiteral("share test skipped, this machine cannot mount sshfs: ") + out));
    QVERIFY2(code == 0, qPrintable(out));
    m_mounted = true;
}

void TestShare::cleanupTestCase()
{
    if (!m_mounted)
        return;
    int code = 0;
    const QString out = run({QStringLiteral("stop"), m_state, m_till1, m_till2}, code);
    QVERIFY2(code == 0, qPrintable(out));
}

void TestShare::init()
{
    const QString name = QStringLiteral("/Baza%1/").arg(++m_case);
    QVERIFY(QDir().mkpath(m_export + name));
    m_server = m_export + name;
    m_a = m_till1 + name;
    m_b = m_till2 + name;
}

// The share answered the second till's lock with EPERM; that was taken for a folder
// without locks, and the purchase was appended during the other till's save.
void TestShare::lockHeldAtOneTillIsBusyAtTheOther()
{
    QVERIFY(writeBytes(m_server + QStringLiteral("00000001.dat"), "card\r\n"));
    CardLock first(m_a + QStringLiteral("00000001.dat"));
    QCOMPARE(first.acquire(), CardLock::Result::Locked);
    for (int i = 0; i < 5; ++i) {
        CardLock second(m_b + QStringLiteral("00000001.dat"));
        QCOMPARE(second.acquire(100), CardLock::Result::Busy);
    }
    first.release();
    CardLock second(m_b + QStringLiteral("00000001.dat"));
    QCOMPARE(second.acquire(), CardLock::Result::Locked);
}

// The second till still had the card's old size cached; the record went in at that size,
// inside what the other till had just written.
void TestShare::appendAfterTheOtherTillsSaveLandsAtTheEnd_data()
{
    QTest::addColumn<bool>("throughStore");
    QTest::newRow("safe file") << false;
    QTest::newRow("card store") << true;
}

void TestShare::appendAfterTheOtherTillsSaveLandsAtTheEnd()
{
    QFETCH(bool, throughStore);
    const QString a = m_a + QStringLiteral("00000001.dat");
    const QString b = m_b + QStringLiteral("00000001.dat");
    const QByteArray card = cp1251Lines({u"Петров", u"Пётр", u"", u"", u"", u"1", u" 0 ", u"1970"});
    const QByteArray iron = cp1251Lines({u"5", u" 2 ", u"2026", u"Утюг", u"990", u" 0 "});
    const QByteArray old = card + iron;
    QVERIFY(writeBytes(m_server + QStringLiteral("00000001.dat"), old));
    QCOMPARE(SafeFile::readAll(b).data, old);
    // A purchase recorded before the iron comes in front of it, so the old size now ends
    // inside a record.
    const QByteArray saved =
        card + cp1251Lines({u"4", u" 2 ", u"2026", u"Пылесос", u"15000", u" 2 ", u"Пылесос", u"V-9"}) + iron;
    {
        CardLock lock(a);
        QCOMPARE(lock.acquire(), CardLock::Result::Locked);
        QCOMPARE(SafeFile::replace(a, saved), FileError::None);
    }
    const Purchase p = Till::purchaseFor(QStringLiteral("B-1"), 1);
    if (throughStore) {
        CardStore store(m_b);
        QVERIFY(store.append(QStringLiteral("00000001.dat"), p).ok());
    } else {
        CardLock lock(b);
        QCOMPARE(lock.acquire(), CardLock::Result::Locked);
        QCOMPARE(SafeFile::append(b, CardFile::encodePurchase(p), true), FileError::None);
    }
    QCOMPARE(readBytes(m_server + QStringLiteral("00000001.dat")), saved + CardFile::encodePurchase(p));
}

// What the first till appended reaches the second till's save, even while its client
// still holds the card as it was before.
void TestShare::saveTakesInWhatTheOtherTillAppended()
{
    ShareCheck::makeBaza(m_server, 1, 2);
    Till second(m_b);
    QVERIFY(second.open(QStringLiteral("00000001.dat")));
    const CardData opened = second.openCard();
    Till first(m_a);
    const Purchase p = Till::purchaseFor(QStringLiteral("A-1"), 1);
    QVERIFY(first.append(QStringLiteral("00000001.dat"), p).done);

    CardFields fields = opened.card;
    fields.workPhone = QStringLiteral("123");
    const Till::Outcome o = second.save(fields, opened.purchases);
    QVERIFY2(o.done, qPrintable(o.why));
    const CardData now = CardFile::decode(readBytes(m_server + QStringLiteral("00000001.dat")));
    QCOMPARE(now.card.workPhone, QStringLiteral("123"));
    QCOMPARE(now.purchases.size(), opened.purchases.size() + 1);
    QCOMPARE(now.purchases.back(), p);
}

// A name the other till had just taken came back as EPERM from the link and EEXIST from the
// exclusive create; that was told as "сохранить не возможно." instead of trying the next.
void TestShare::newBuyerSkipsNameTheOtherTillTook()
{
    QVERIFY(writeBytes(m_server + QStringLiteral("00000001.dat"), "one\r\n"));
    constexpr int kEach = 60;
    QStringList made[2];
    QStringList failed[2];
    const QString mounts[2] = {m_a, m_b};
    std::thread tills[2];
    for (int i = 0; i < 2; ++i) {
        tills[i] = std::thread([&, i] {
            for (int k = 0; k < kEach; ++k) {
                // Both tills start from the same count, as two tills that have not seen
                // each other's new buyers yet.
                const QByteArray bytes = QByteArray::number(i) + "\r\n";
                const CardNames::NewCard c = CardNames::createNewCard(1 + k, mounts[i], bytes);
                (c.error == FileError::None ? made[i] : failed[i]) << c.name;
            }
        });
    }
    for (std::thread& t : tills)
        t.join();
    QCOMPARE(failed[0] + failed[1], QStringList());
    QStringList all = made[0] + made[1];
    all.sort();
    all.removeDuplicates();
    QCOMPARE(all.size(), 2 * kEach);
    for (int i = 0; i < 2; ++i) {
        for (const QString& name : made[i])
            QCOMPARE(readBytes(m_server + name), QByteArray(QByteArray::number(i) + "\r\n"));
    }
}

// Two tills, each its own process on its own mount, through purchases, saves, deletes and
// new buyers on a few cards, so they meet often.
void TestShare::twoTillsLoseNothing()
{
    const int ops = ShareCheck::envInt("TALLYROLL_SHARE_OPS", 1000);
    ShareCheck::makeBaza(m_server, 8, 6);
    QProcess tills[2];
    const QString mounts[2] = {m_a, m_b};
    const QString names[2] = {QStringLiteral("A"), QStringLiteral("B")};
    for (int i = 0; i < 2; ++i) {
        tills[i].start(ShareCheck::tillProgram(),
                       {mounts[i], names[i], QString::number(ops), QString::number(1000 + i)});
        QVERIFY(tills[i].waitForStarted());
    }
    ShareCheck::Tally tally;
    // Some 35 s as a rule, both at once; the deadline stays inside the test function's own.
    QDeadlineTimer deadline(240000);
    for (int i = 0; i < 2; ++i) {
        if (!tills[i].waitForFinished(static_cast<int>(deadline.remainingTime()))) {
            // Where each till was, for the one that hangs.
            for (QProcess& t : tills) {
                t.kill();
                t.waitForFinished(5000);
                const QList<QByteArray> lines = t.readAllStandardOutput().split('\n');
                for (const QByteArray& l : lines.mid(qMax(0, lines.size() - 8)))
                    qWarning("%s", l.constData());
            }
            const QStringList left = QDir(m_server).entryList(QDir::Files | QDir::Hidden);
            qWarning(
                "locks left in the folder: %s",
                qPrintable((left.filter(QStringLiteral(".lock")) + left.filter(QStringLiteral(".lk-"))).join(u' ')));
            QFAIL("a till did not finish in time");
        }
        QCOMPARE(tills[i].exitCode(), 0);
        const QByteArray out = tills[i].readAllStandardOutput();
        QVERIFY(out.endsWith("done\n"));
        ShareCheck::readReport(out, false, tally);
    }
    const ShareCheck::Findings f = ShareCheck::checkBaza(m_server, tally);
    qInfo("%s", qPrintable(ShareCheck::summary(tally, f)));
    for (const QString& d : f.details.mid(0, 20))
        qWarning("%s", qPrintable(d));
    QCOMPARE(tally.operations, 2 * ops);
    QCOMPARE(tally.untold, 0);
    QCOMPARE(f.lost, 0);
    QCOMPARE(f.garbled, 0);
    QCOMPARE(f.duplicated, 0);
    QCOMPARE(f.refusedButWritten, 0);
    QCOMPARE(f.buyersMissing, 0);
    QCOMPARE(f.deletedButThere, 0);
    // Only what a clerk can act on: another till's change, or busy after the clerk gave up.
    for (auto it = tally.refusals.cbegin(); it != tally.refusals.cend(); ++it)
        QVERIFY2(it.key() == QStringLiteral("changed") || it.key() == QStringLiteral("busy"), qPrintable(it.key()));
    QVERIFY(tally.purchasesOk > 0 && tally.savesOk > 0 && tally.deletesOk > 0 && tally.buyersOk > 0);
}

// One till is killed over and over on its mount while the other works on: after each
// restart every card can be locked within a second, and in the end nothing is lost.
void TestShare::tillKilledOnTheShareBlocksNothing()
{
    const int kills = ShareCheck::envInt("TALLYROLL_SHARE_KILLS", 40);
    ShareCheck::makeBaza(m_server, 6, 20);
    QProcess steady;
    steady.start(ShareCheck::tillProgram(), {m_b, QStringLiteral("B"), QStringLiteral("300"), QStringLiteral("7")});
    QVERIFY(steady.waitForStarted());
    ShareCheck::Tally tally;
    qint64 longestBlockMs = 0;
    for (int k = 0; k < kills; ++k) {
        QProcess till;
        till.start(ShareCheck::tillProgram(),
                   {m_a, QStringLiteral("K%1").arg(k), QStringLiteral("1000000"), QString::number(k)});
        QVERIFY(till.waitForStarted());
        QByteArray out;
        const int n = 1 + k % 7;
        while (out.count("op ") < n) {
            QVERIFY2(till.waitForReadyRead(20000), "the till stopped talking");
            out += till.readAllStandardOutput();
        }
        till.kill();
        QVERIFY(till.waitForFinished(10000));
        out += till.readAllStandardOutput();
        ShareCheck::readReport(out, true, tally);
        for (int c = 1; c <= 6; ++c) {
            QElapsedTimer t;
            t.start();
            CardLock lock(m_a + CardFile::fileNameFor(c));
            QCOMPARE(lock.acquire(1000), CardLock::Result::Locked);
            longestBlockMs = qMax(longestBlockMs, t.elapsed());
        }
    }
    QVERIFY(steady.waitForFinished(150000));
    ShareCheck::readReport(steady.readAllStandardOutput(), false, tally);
    // The restart's sweep, through the killed till's mount.
    LeftoverFiles::sweepFolder(m_a);
    const QStringList left = QDir(m_server).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : left)
        QVERIFY2((name.endsWith(QStringLiteral(".dat")) && !name.startsWith(QLatin1Char('.'))) ||
                     name == QLatin1String(ChangeJournal::kFileName),
                 qPrintable(name));
    const ShareCheck::Findings f = ShareCheck::checkBaza(m_server, tally);
    qInfo("kills=%d longest-block-ms=%lld %s", kills, longestBlockMs, qPrintable(ShareCheck::summary(tally, f)));
    for (const QString& d : f.details.mid(0, 20))
        qWarning("%s", qPrintable(d));
    QCOMPARE(tally.untold, 0);
    QCOMPARE(f.lost, 0);
    QCOMPARE(f.garbled, 0);
    QCOMPARE(f.duplicated, 0);
    QCOMPARE(f.refusedButWritten, 0);
    QCOMPARE(f.buyersMissing, 0);
    QCOMPARE(f.deletedButThere, 0);
}

QTEST_GUILESS_MAIN(TestShare)
#include "test_share.moc"
