#include "card_lock.h"
#include "change_journal.h"
#include "leftover_files.h"
#include "share_check.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

class TestKillLoop : public QObject
{
    Q_OBJECT

private slots:
    void killedTillsLeaveEveryCardOldOrNew();
};

// A till is killed over and over in the middle of its work (saves, appends, deletes, new
// buyers); after each kill the program starts again on the folder, as a clerk would.
void TestKillLoop::killedTillsLeaveEveryCardOldOrNew()
{
    const int kills = ShareCheck::envInt("TALLYROLL_KILLS", 200);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString baza = dir.path() + QStringLiteral("/Baza/");
    QVERIFY(QDir().mkpath(baza));
    // Cards large enough that a save takes a while to write.
    ShareCheck::makeBaza(baza, 6, 60);
    QRandomGenerator rng(12345);
    ShareCheck::Tally tally;
    QHash<QString, int> killedIn;
    qint64 longestBlockMs = 0;
    int leftoversSwept = 0;

    for (int k = 0; k < kills; ++k) {
        QProcess till;
        // A start the system refuses (seen once under wine, with other tests beside it) means
        // the till never ran: there is nothing to check, and it is started again.
        for (int tries = 1;; ++tries) {
            till.start(ShareCheck::tillProgram(),
                       {baza, QStringLiteral("K%1").arg(k), QStringLiteral("1000000"), QString::number(k)});
            if (till.waitForStarted())
                break;
            qWarning("kill %d: the till did not start (try %d): %s", k + 1, tries, qPrintable(till.errorString()));
            QVERIFY2(tries < 5 && till.error() == QProcess::FailedToStart, "the till cannot be started");
        }
        // Killed right after it says it starts its n-th operation, so the kill lands inside it.
        const int n = 1 + static_cast<int>(rng.bounded(12u));
        QByteArray out;
        QByteArray lastOp;
        int started = 0;
        while (started < n) {
            QVERIFY2(till.waitForReadyRead(10000), "the till stopped talking");
            out += till.readAllStandardOutput();
            started = static_cast<int>(out.count("op "));
        }
        till.kill();
        QVERIFY(till.waitForFinished(10000));
        out += till.readAllStandardOutput();
        const qsizetype at = out.lastIndexOf("op ");
        killedIn[QString::fromLatin1(out.mid(at).split('\n').first().split(' ').value(2))] += 1;
        ShareCheck::readReport(out, true, tally);

        // The restart: every card can be locked at once (its dead owner's lock is broken),
        // and the start-up sweep leaves nothing of the dead process behind. Only a card
        // with a lock file can be blocked; the starting cards are tried whatever.
        QStringList cards = QDir(baza).entryList({QStringLiteral("*.dat.lock")}, QDir::Files);
        for (QString& card : cards)
            card.chop(5);
        for (int c = 1; c <= 6; ++c)
            cards << CardFile::fileNameFor(c);
        for (const QString& card : cards) {
            QElapsedTimer t;
            t.start();
            CardLock lock(baza + card);
            QCOMPARE(lock.acquire(1000), CardLock::Result::Locked);
            longestBlockMs = qMax(longestBlockMs, t.elapsed());
        }
        leftoversSwept += LeftoverFiles::sweepFolder(baza);
        const QStringList left = QDir(baza).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : left)
            QVERIFY2((name.endsWith(QStringLiteral(".dat")) && !name.startsWith(QLatin1Char('.'))) ||
                         name == QLatin1String(ChangeJournal::kFileName),
                     qPrintable(name));

        // Reading every card after every kill would make the loop quadratic.
        if (k % 10 != 9 && k != kills - 1)
            continue;
        const ShareCheck::Findings f = ShareCheck::checkBaza(baza, tally);
        if (f.lost || f.garbled || f.duplicated || f.refusedButWritten || f.buyersMissing || f.deletedButThere) {
            for (const QString& d : f.details.mid(0, 20))
                qWarning("%s", qPrintable(d));
            QFAIL(qPrintable(QStringLiteral("after kill %1: ").arg(k + 1) + ShareCheck::summary(tally, f)));
        }
    }
    const ShareCheck::Findings f = ShareCheck::checkBaza(baza, tally);
    QStringList where;
    for (auto it = killedIn.cbegin(); it != killedIn.cend(); ++it)
        where << it.key() + QLatin1Char('=') + QString::number(it.value());
    where.sort();
    qInfo("kills=%d (during %s) swept=%d longest-block-ms=%lld %s", kills, qPrintable(where.join(QLatin1Char(' '))),
          leftoversSwept, longestBlockMs, qPrintable(ShareCheck::summary(tally, f)));
    QCOMPARE(tally.untold, 0);
}

QTEST_GUILESS_MAIN(TestKillLoop)
#include "test_kill_loop.moc"
