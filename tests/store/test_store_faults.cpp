#include "card_format.h"
#include "card_lock.h"
#include "card_store.h"
#include "catalogue_file.h"
#include "change_notes.h"
#include "fault_seam.h"
#include "test_data.h"
#include "test_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>

// The real store run through every failing system call of a save, an append and a new
// card: what is on disk is the old card or the new one, never a mix; what the store says
// is what is on disk; and the clerk's retry never writes a purchase twice.

using namespace Qt::StringLiterals;
using Platform::FaultSeam::Call;
using Platform::FaultSeam::When;

namespace {

const QString kCard = QStringLiteral("00000001.dat");

Purchase vacuum()
{
    Purchase p;
    p.day = QStringLiteral("5");
    p.month = 2;
    p.year = QStringLiteral("2006");
    p.goods = u"Пылесос"_s;
    p.sum = QStringLiteral("3500");
    return p;
}

Purchase kettle()
{
    Purchase p;
    p.day = QStringLiteral("6");
    p.month = 2;
    p.year = QStringLiteral("2006");
    p.goods = u"Чайник"_s;
    p.sum = QStringLiteral("700");
    p.addItemLine(u"Чайник"_s);
    p.addItemLine(QStringLiteral("K-1"));
    return p;
}

int countOf(const QByteArray& card, const Purchase& p)
{
    const CardData data = CardFile::decode(card);
    return static_cast<int>(std::count(data.purchases.begin(), data.purchases.end(), p));
}

int kettles(const QByteArray& card)
{
    return countOf(card, kettle());
}

QStringList cardFiles(const QString& baza)
{
    return QDir(baza).entryList({QStringLiteral("*.dat")}, QDir::Files | QDir::System, QDir::Name);
}

// One clerk's operation, from a fresh folder, and its retry when told it failed.
class Operation
{
public:
    Operation(const QString& kind, const QString& baza)
        : m_kind(kind)
        , m_store(baza)
    {
        m_store.setLockWaitMs(200);
        if (m_kind != QLatin1String("new card")) {
            OpenCard read;
            if (!m_store.open(kCard, read).ok())
                qFatal("cannot open the card");
            m_card = read;
            m_fields = read.data().card;
            m_purchases = read.data().purchases;
            m_fields.workPhone = QStringLiteral("5");
        } else {
            m_fields = CardFile::decode(testData(QStringLiteral("records/card_petrov.dat"))).card;
        }
        m_purchases.push_back(kettle());
    }

    // The write and the change journal's note behind it, so that every call of both is
    // counted and faulted in the same order on each run.
    StoreOutcome run()
    {
        StoreOutcome out;
        if (m_kind == QLatin1String("append")) {
            out = m_store.append(kCard, kettle());
        } else {
            out = m_store.save(m_card, m_fields, m_purchases, 0);
            // As the window does: what was taken in is the card's from now on.
            m_purchases.insert(m_purchases.end(), out.takenIn.begin(), out.takenIn.end());
        }
        (void)ChangeNotes::finish();
        return out;
    }

private:
    QString m_kind;
    CardStore m_store;
    OpenCard m_card;
    CardFields m_fields;
    std::vector<Purchase> m_purchases;
};

struct Tally
{
    int tried = 0;
    int lost = 0; // reported written, not on disk
    int garbled = 0; // neither the old card nor the new one
    int misreported = 0; // reported not written, yet on disk
    int duplicated = 0; // the retry wrote the purchase a second time
    int stuck = 0; // the retry was refused, or a lock was left behind
    QStringList cases;

    void note(int& column, const QString& what)
    {
        ++column;
        if (cases.size() < 8)
            cases << what;
    }
};

const char* callName(Call call)
{
    static const char* const names[] = {"write", "fsync",  "rename",    "open", "link",
                                        "close", "unlink", "ftruncate", "read"};
    return names[static_cast<int>(call)];
}

} // namespace

class TestStoreFaults : public QObject
{
    Q_OBJECT

private slots:
    void everyFailingCall_data();
    void everyFailingCall();
    void everyFailedSyncFailsTheCatalogue();
    void stalledTillLosesNothing_data();
    void stalledTillLosesNothing();

private:
    QString freshBaza(QTemporaryDir& tmp) const;
    QByteArray m_old;
};

QString TestStoreFaults::freshBaza(QTemporaryDir& tmp) const
{
    QString baza = tmp.path() + QStringLiteral("/Baza/");
    QDir().mkpath(baza);
    writeBytesOrDie(baza + kCard, m_old);
    return baza;
}

void TestStoreFaults::everyFailingCall_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("call");
    for (const char* op : {"save", "append", "new card"}) {
        for (int c = 0; c < static_cast<int>(Call::Kinds); ++c)
            QTest::addRow("%s, %s", op, callName(Call(c))) << QString::fromLatin1(op) << c;
    }
}

void TestStoreFaults::everyFailingCall()
{
    QFETCH(QString, operation);
    QFETCH(int, call);
    const Call kind = Call(call);
    m_old = testData(QStringLiteral("records/card_petrov.dat"));
    const bool newCard = operation == QLatin1String("new card");

    // A clean run: what the new card is, and how many calls of this kind it makes.
    QByteArray wanted;
    int calls = 0;
    {
        QTemporaryDir tmp;
        const QString baza = freshBaza(tmp);
        if (newCard)
            QVERIFY(QFile::remove(baza + kCard));
        Operation op(operation, baza);
        Platform::FaultSeam::startCounting();
        const StoreOutcome out = op.run();
        // A cut back only follows a failure: each sync fails, and the cut after it too.
        calls = Platform::FaultSeam::count(kind == Call::Ftruncate ? Call::Fsync : kind);
        Platform::FaultSeam::disarm();
        QVERIFY(out.ok());
        const QStringList cards = cardFiles(baza);
        QCOMPARE(cards.size(), 1);
        wanted = readBytes(baza + cards.first());
        QCOMPARE(kettles(wanted), 1);
    }

    Tally t;
    for (const When when : {When::Before, When::After}) {
        for (const int error : {EIO, ENOSPC}) {
            for (int nth = 1; nth <= calls; ++nth) {
                QTemporaryDir tmp;
                const QString baza = freshBaza(tmp);
                if (newCard)
                    QVERIFY(QFile::remove(baza + kCard));
                const QString what = QStringLiteral("%1 %2 of %3 %4")
                                         .arg(when == When::Before ? u"before"_s : u"after"_s)
                                         .arg(nth)
                                         .arg(calls)
                                         .arg(error == EIO ? u"EIO"_s : u"ENOSPC"_s);
                Operation op(operation, baza);
                if (kind == Call::Ftruncate) {
                    Platform::FaultSeam::arm(Call::Fsync, nth, error, When::After);
                    Platform::FaultSeam::alsoFail(Call::Ftruncate, 1, error, when);
                } else {
                    Platform::FaultSeam::arm(kind, nth, error, when);
                }
                const StoreOutcome out = op.run();
                Platform::FaultSeam::disarm();
                ++t.tried;

                const QStringList cards = cardFiles(baza);
                QByteArray now = cards.isEmpty() ? QByteArray() : readBytes(baza + cards.first());
                const bool isNew = cards.size() == 1 && now == wanted;
                const bool isOld = newCard ? cards.isEmpty() : cards.size() == 1 && now == m_old;
                if (!isNew && !isOld)
                    t.note(t.garbled, what);
                else if (out.ok() && !isNew)
                    t.note(t.lost, what);
                else if (!out.ok() && out.status != StoreStatus::Unknown && isNew)
                    t.note(t.misreported, what);
                if (!folderEntries(baza).filter(QStringLiteral(".lock")).isEmpty())
                    t.note(t.stuck, what + u", lock left"_s);

                if (out.ok())
                    continue;
                const StoreOutcome again = op.run();
                if (!again.ok()) {
                    t.note(t.stuck, what + u", retry refused"_s);
                    continue;
                }
                const QStringList after = cardFiles(baza);
                int found = 0;
                for (const QString& name : after)
                    found += kettles(readBytes(baza + name));
                if (found != 1)
                    t.note(t.duplicated, what);
            }
        }
    }
    qInfo("%s, %s: tried %d, lost %d, garbled %d, misreported %d, duplicated %d, stuck %d", qPrintable(operation),
          callName(kind), t.tried, t.lost, t.garbled, t.misreported, t.duplicated, t.stuck);
    QVERIFY2(t.lost + t.garbled + t.misreported + t.duplicated + t.stuck == 0, qPrintable(t.cases.join(u"; ")));
}

// Tovary.ini and Settings.ini are written by the same replace: a sync that fails, of the
// file or of its folder after the rename, is never taken for success.
void TestStoreFaults::everyFailedSyncFailsTheCatalogue()
{
    const QByteArray old = cp1251Lines({u"Утюг"});
    const QByteArray wanted = cp1251Lines({u"Утюг", u"Чайник"});
    int calls = 0;
    {
        QTemporaryDir tmp;
        QVERIFY(writeBytes(tmp.path() + QStringLiteral("/Tovary.ini"), old));
        Platform::FaultSeam::startCounting();
        QCOMPARE(CatalogueFile::saveMerged(tmp.path() + QStringLiteral("/Tovary.ini"), {u"Чайник"_s}), FileError::None);
        calls = Platform::FaultSeam::count(Call::Fsync);
        Platform::FaultSeam::disarm();
    }
#ifdef Q_OS_WIN
    // The file's, and no folder's: there the rename writes through, and no sync is made.
    QVERIFY(calls >= 1);
#else
    QVERIFY(calls >= 2);
#endif
    for (int nth = 1; nth <= calls; ++nth) {
        QTemporaryDir tmp;
        const QString path = tmp.path() + QStringLiteral("/Tovary.ini");
        QVERIFY(writeBytes(path, old));
        Platform::FaultSeam::arm(Call::Fsync, nth, EIO, When::Before);
        const FileError error = CatalogueFile::saveMerged(path, {u"Чайник"_s});
        Platform::FaultSeam::disarm();
        QVERIFY2(error != FileError::None, qPrintable(QStringLiteral("sync %1 of %2").arg(nth).arg(calls)));
        const QByteArray now = readBytes(path);
        QVERIFY(now == old || now == wanted);
    }
}

void TestStoreFaults::stalledTillLosesNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("save") << QStringLiteral("save");
    QTest::newRow("append") << QStringLiteral("append");
}

// Till A stalls (a slow share) at one call after another; meanwhile till B takes A's lock
// as left over, as it would once the lock looked older than any save, and appends. A's
// write then lands only if nothing changed under it; otherwise it says so, and its retry
// takes B's purchase in. Both purchases end up in the card, each once.
void TestStoreFaults::stalledTillLosesNothing()
{
    QFETCH(QString, operation);
    m_old = testData(QStringLiteral("records/card_petrov.dat"));
    // Only this till's own calls are stalled: its journal note is written on a thread of its
    // own, at a time of that thread's. What the program reads once (its installation) is
    // read before the count.
    int calls = 0;
    for (const bool counted : {false, true}) {
        QTemporaryDir tmp;
        Operation op(operation, freshBaza(tmp));
        Platform::FaultSeam::startCounting(Platform::FaultSeam::thisThread());
        QVERIFY(op.run().ok());
        if (counted)
            calls = Platform::FaultSeam::count(Call::Open);
        Platform::FaultSeam::disarm();
    }
    QStringList lost;
    for (int nth = 1; nth <= calls; ++nth) {
        QTemporaryDir tmp;
        const QString baza = freshBaza(tmp);
        Operation a(operation, baza);
        bool appended = false;
        Platform::FaultSeam::stallAt(
            Call::Open, nth,
            [&] {
                QFile::remove(CardLock::lockPath(baza + kCard));
                CardStore b(baza);
                appended = b.append(kCard, vacuum()).ok();
            },
            Platform::FaultSeam::thisThread());
        StoreOutcome out = a.run();
        Platform::FaultSeam::disarm();
        for (int retry = 0; retry < 3 && !out.ok(); ++retry)
            out = a.run();
        const QByteArray now = readBytes(baza + kCard);
        if (!out.ok() || !appended || kettles(now) != 1 || countOf(now, vacuum()) != 1)
            lost << QStringLiteral("stalled at open %1 of %2: A %3, B %4, kettles %5, vacuums %6")
                        .arg(nth)
                        .arg(calls)
                        .arg(int(out.status))
                        .arg(appended)
                        .arg(kettles(now))
                        .arg(countOf(now, vacuum()));
    }
    qInfo("%s stalled at every open: tried %d, lost %lld", qPrintable(operation), calls, qlonglong(lost.size()));
    QVERIFY2(lost.isEmpty(), qPrintable(lost.join(u"; ")));
}

QTEST_GUILESS_MAIN(TestStoreFaults)
#include "test_store_faults.moc"
