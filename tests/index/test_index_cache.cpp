#include "card_format.h"
#include "card_scan.h"
#include "change_journal.h"
#include "change_notes.h"
#include "fault_seam.h"
#include "folder_watch.h"
#include "index_cache.h"
#include "index_loader.h"
#include "shop.h"
#include "test_data.h"
#include "test_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

const QStringList kFixtureCards {u"00000001.dat"_s, u"00000002.dat"_s, u"00000003.dat"_s, u"00000004.dat"_s};
constexpr int kCopies = 96; // of the first card, so that one change is one card in a hundred
constexpr int kCards = 4 + kCopies;
const QStringList kQueries {u"SN123A"_s, u"SN999Z"_s, u"Петров"_s, u"Телевизор"_s, u"912"_s, u"1"_s};

// An hour ago, with a distinct millisecond per card: well past any reading's racy window.
QDateTime pastTime(int i)
{
    return QDateTime::currentDateTimeUtc().addSecs(-3600).addMSecs(i);
}

[[nodiscard]] bool setModified(const QString& path, const QDateTime& when)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime);
}

struct ShopFolder
{
    QTemporaryDir dir;
    QTemporaryDir cache;
    ShopFolder()
    {
        QDir().mkpath(baza());
        int i = 0;
        for (const QString& name : kFixtureCards) {
            writeBytesOrDie(baza() + name, testData(u"search/Baza/"_s + name));
            QVERIFY(setModified(baza() + name, pastTime(i++)));
        }
        const QByteArray first = testData(u"search/Baza/00000001.dat"_s);
        for (int c = 0; c < kCopies; ++c) {
            const QString name = baza() + QString::number(10000000 + c) + u".dat"_s;
            writeBytesOrDie(name, first);
            QVERIFY(setModified(name, pastTime(i++)));
        }
    }
    QString appDir() const { return dir.path() + u'/'; }
    QString baza() const { return appDir() + u"Baza/"_s; }
    QString cacheFile() const { return IndexCache::pathFor(cache.path(), baza()); }
};

// Everything a clerk can see of both indexes: the buyer list in its order, every purchase,
// and the answers to a few searches, rows named by their files. Without viewFiles, the view
// is its lines alone: buyers of the same name stand in the order of their rows, which a
// card added since the last build has later than a new build would give it.
QStringList contents(const Shop& shop, bool viewFiles = true)
{
    QStringList out;
    for (int i = 0; i < shop.buyers.viewCount(); ++i)
        out << u"view "_s + shop.buyers.viewLine(i) +
                (viewFiles ? u' ' + shop.buyers.row(shop.buyers.viewRow(i)).fileName : QString());
    shop.search.forEachPurchase([&](const IndexedPurchase& p) {
        out << QStringList {u"purchase"_s,
                            shop.buyers.row(p.row).fileName,
                            QString::number(p.number),
                            p.day,
                            QString::number(p.month),
                            p.year,
                            p.goods,
                            p.sum,
                            p.itemLines.join(u'|')}
                   .join(u' ');
    });
    for (const QString& q : kQueries) {
        const SearchIndex::Found found = shop.search.find(q, 1000);
        QStringList rows;
        for (const SearchIndex::Hit& h : found.hits)
            rows << shop.buyers.row(h.row).fileName + u':' + QString::number(h.purchase) + u':' +
                    QString::number(h.item);
        rows.sort();
        out << u"find "_s + q + u' ' + QString::number(found.total) + u' ' + rows.join(u',');
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct Start
{
    int reads = 0;
    QStringList contents;
    QStringList unnamedView;
};

// A start of the program on appDir, with the cache in cacheDir (none when empty).
Start start(const QString& appDir, const QString& cacheDir)
{
    Shop shop;
    shop.appDir = appDir;
    shop.indexCacheDir = cacheDir;
    IndexLoader loader(shop);
    loader.start();
    loader.wait();
    loader.waitForCache();
    return {loader.readCards(), contents(shop), contents(shop, false)};
}

// The bytes of a cache file after `change`, its checksum made right again when asked.
QByteArray damaged(QByteArray data, const QString& change)
{
    if (change == u"flip header"_s)
        data[20] = static_cast<char>(data[20] ^ 0x01);
    else if (change == u"flip record"_s)
        data[64 + 40] = static_cast<char>(data[64 + 40] ^ 0x01);
    else if (change == u"flip card bytes"_s)
        data[data.size() - 10] = static_cast<char>(data[data.size() - 10] ^ 0x20);
    else if (change == u"cut"_s)
        data.chop(7);
    else if (change == u"cut to header"_s)
        data.truncate(40);
    else if (change == u"empty"_s)
        data.clear();
    else if (change == u"another version"_s) {
        const quint32 version = IndexCache::kVersion + 1;
        std::memcpy(data.data() + 8, &version, sizeof version);
        // The checksum of the body still holds: only the version tells it apart.
        const quint64 sum = indexCacheHash(QByteArrayView(data).sliced(64));
        std::memcpy(data.data() + 48, &sum, sizeof sum);
    }
    return data;
}

} // namespace

class TestIndexCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void damagedCacheIsReadAgain_data()
    {
        QTest::addColumn<QString>("change");
        for (const char* c :
             {"flip header", "flip record", "flip card bytes", "cut", "cut to header", "empty", "another version"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void damagedCacheIsReadAgain()
    {
        QFETCH(QString, change);
        ShopFolder f;
        const Start fresh = start(f.appDir(), QString());
        QCOMPARE(fresh.reads, kCards);
        QCOMPARE(start(f.appDir(), f.cache.path()).reads, kCards);
        // The cache works before it is damaged...
        QCOMPARE(start(f.appDir(), f.cache.path()).reads, 0);
        writeBytesOrDie(f.cacheFile(), damaged(readBytes(f.cacheFile()), change));
        // ...and is not trusted after: every card read again, and the cache made anew.
        const Start after = start(f.appDir(), f.cache.path());
        QCOMPARE(after.reads, kCards);
        QCOMPARE(after.contents, fresh.contents);
        QCOMPARE(start(f.appDir(), f.cache.path()).reads, 0);
    }

    void cacheOfAnotherFolderIsReadAgain()
    {
        ShopFolder a;
        ShopFolder b; // the same cards, another folder
        QCOMPARE(start(a.appDir(), a.cache.path()).reads, kCards);
        QVERIFY(QFile::copy(a.cacheFile(), IndexCache::pathFor(b.cache.path(), b.baza())));
        QCOMPARE(start(b.appDir(), b.cache.path()).reads, kCards);
    }

    void changedCardsAreReadAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("reads");
        QTest::newRow("none") << u"none"_s << 0;
        QTest::newRow("card added") << u"add"_s << 1;
        QTest::newRow("card removed") << u"remove"_s << 0;
        QTest::newRow("card grown") << u"grow"_s << 1;
        QTest::newRow("same bytes, new time") << u"touch"_s << 1;
        QTest::newRow("same size and time, just after the reading") << u"racy"_s << 1;
    }
    void changedCardsAreReadAgain()
    {
        QFETCH(QString, change);
        QFETCH(int, reads);
        ShopFolder f;
        const QString card = f.baza() + u"00000001.dat"_s;
        const QByteArray bytes = readBytes(card);
        // Written in the second before the reading: its time cannot tell a later rewrite.
        const QDateTime justNow = QDateTime::currentDateTimeUtc();
        if (change == u"racy"_s)
            QVERIFY(setModified(card, justNow));
        QVERIFY(start(f.appDir(), f.cache.path()).reads == kCards);

        QByteArray serialChanged = bytes;
        serialChanged.replace("SN123A", "SN999Z");
        QCOMPARE(serialChanged.size(), bytes.size());
        if (change == u"add"_s) {
            writeBytesOrDie(f.baza() + u"00000009.dat"_s, serialChanged);
        } else if (change == u"remove"_s) {
            QVERIFY(QFile::remove(f.baza() + u"00000002.dat"_s));
        } else if (change == u"grow"_s) {
            writeBytesOrDie(card, serialChanged + "\r\n");
            QVERIFY(setModified(card, pastTime(0)));
        } else if (change == u"touch"_s) {
            QVERIFY(setModified(card, pastTime(5000)));
        } else if (change == u"racy"_s) {
            writeBytesOrDie(card, serialChanged);
            QVERIFY(setModified(card, justNow));
        }
        const Start cached = start(f.appDir(), f.cache.path());
        QCOMPARE(cached.reads, reads);
        QCOMPARE(cached.contents, start(f.appDir(), QString()).contents);
    }

    // Another till writes while this one runs: the next look reads what changed into both
    // indexes, which then answer as a fresh start on the folder does.
    void otherProgramsChangesAreReadIn_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("reads");
        QTest::addColumn<bool>("build");
        QTest::newRow("none") << u"none"_s << 0 << false;
        QTest::newRow("purchase appended") << u"append"_s << 1 << false;
        QTest::newRow("card added") << u"add"_s << 1 << false;
        QTest::newRow("rewritten, same size") << u"rewrite"_s << 1 << false;
        QTest::newRow("same size and time, just after the look") << u"racy"_s << 1 << false;
        QTest::newRow("card removed") << u"remove"_s << 0 << true;
    }
    void otherProgramsChangesAreReadIn()
    {
        QFETCH(QString, change);
        QFETCH(int, reads);
        QFETCH(bool, build);
        ShopFolder f;
        const QString card = f.baza() + u"00000002.dat"_s;
        const QByteArray bytes = readBytes(card);
        QByteArray serialChanged = bytes;
        serialChanged.replace("WM-500.1", "WM-600.1");
        QVERIFY(serialChanged != bytes);
        QCOMPARE(serialChanged.size(), bytes.size());
        const QDateTime justNow = QDateTime::currentDateTimeUtc();

        Shop shop;
        shop.appDir = f.appDir();
        shop.followFolder = true;
        IndexLoader loader(shop);
        loader.start();
        loader.wait();
        QVERIFY(loader.folderWatch());
        QSignalSpy refreshed(&loader, &IndexLoader::refreshed);
        QSignalSpy loaded(&loader, &IndexLoader::loaded);
        if (change == u"racy"_s) {
            // Changed in the same moment as the first look, so the look cannot trust its time.
            QVERIFY(setModified(card, justNow));
            loader.refreshNow();
            QVERIFY(refreshed.wait(5000));
            refreshed.clear();
        }
        const QDateTime before = loader.readAt();

        if (change == u"append"_s) {
            const Purchase sold {u"24"_s, 11, u"2006"_s, u"Пылесос"_s, u"4500"_s, {u"Пылесос"_s, u"VC-42"_s}};
            writeBytesOrDie(card, bytes + CardFile::encodePurchase(sold));
        } else if (change == u"add"_s) {
            writeBytesOrDie(f.baza() + u"00000009.dat"_s, serialChanged);
        } else if (change == u"rewrite"_s) {
            writeBytesOrDie(card, serialChanged);
        } else if (change == u"racy"_s) {
            writeBytesOrDie(card, serialChanged);
            QVERIFY(setModified(card, justNow));
        } else if (change == u"remove"_s) {
            QVERIFY(QFile::remove(card));
        }
        loader.refreshNow();
        QVERIFY(refreshed.wait(5000));
        QCOMPARE(loader.refreshReads(), reads);
        QCOMPARE(refreshed.first().first().toBool(), reads > 0);
        if (build)
            QVERIFY(loaded.count() > 0 || loaded.wait(5000));
        QVERIFY(!loader.running());
        QVERIFY(loader.readAt() >= before);
        const Start fresh = start(f.appDir(), QString());
        if (change == u"add"_s)
            QCOMPARE(contents(shop, false), fresh.unnamedView);
        else
            QCOMPARE(contents(shop), fresh.contents);
        if (change == u"append"_s)
            QCOMPARE(shop.search.find(u"VC-42"_s, 10).total, 1);
    }

    // A share is looked at by opening each card, a local folder by name: both see an append.
    void refreshLooksByNameOrByOpening_data()
    {
        QTest::addColumn<CardScan::Look>("look");
        QTest::newRow("by name") << CardScan::Look::ByName;
        QTest::newRow("by opening") << CardScan::Look::ByOpening;
    }
    void refreshLooksByNameOrByOpening()
    {
        QFETCH(CardScan::Look, look);
        ShopFolder f;
        CardScan::Reuse reuse;
        reuse.stamps = true;
        reuse.startedNs = QDateTime::currentMSecsSinceEpoch() * 1'000'000;
        const CardScan::Result built = CardScan::build(f.baza(), nullptr, 0, reuse);
        QVERIFY(built.seen);
        QCOMPARE(built.seen->size(), kCards);
        const QString card = f.baza() + u"00000003.dat"_s;
        const Purchase sold {u"1"_s, 0, u"2007"_s, u"Чайник"_s, u"700"_s, {}};
        writeBytesOrDie(card, readBytes(card) + CardFile::encodePurchase(sold));
        const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1'000'000;

        const CardScan::Changes changes = CardScan::refresh(f.baza(), *built.seen, now, 10, look);
        QVERIFY(changes.listed);
        QVERIFY(changes.gone.empty());
        QCOMPARE(changes.readCards, 1);
        QCOMPARE(changes.changed.size(), size_t(1));
        QCOMPARE(changes.changed.front().fileName, u"00000003.dat"_s);
        QCOMPARE(changes.changed.front().data.purchases.size(), size_t(1));
        // Changed just now: read again by the next look, in case it changes again within its
        // time; once the time is well past, it is trusted.
        const qint64 later = now + 2 * IndexCache::kRacyNanoseconds;
        const CardScan::Changes again = CardScan::refresh(f.baza(), *changes.seen, later, 10, look);
        QCOMPARE(again.readCards, 1);
        QCOMPARE(CardScan::refresh(f.baza(), *again.seen, later, 10, look).readCards, 0);
    }
    // A local folder tells of a change itself, long before the slow look: the system's
    // watch, set up behind the window, asks for a look with nothing pressed.
    void localChangeIsNoticedWithNothingPressed()
    {
        ShopFolder f;
        Shop shop;
        shop.appDir = f.appDir();
        shop.followFolder = true;
        IndexLoader loader(shop);
        loader.start();
        loader.wait();
        QVERIFY(loader.folderWatch());
        QTRY_VERIFY_WITH_TIMEOUT(loader.folderWatch()->mode() == FolderWatch::Mode::Notified, 5000);
        QSignalSpy refreshed(&loader, &IndexLoader::refreshed);
        const Purchase sold {u"24"_s, 11, u"2006"_s, u"Пылесос"_s, u"4500"_s, {u"Пылесос"_s, u"VC-91"_s}};
        writeBytesOrDie(f.baza() + u"00000009.dat"_s,
                        readBytes(f.baza() + u"00000002.dat"_s) + CardFile::encodePurchase(sold));
        // Well inside the slow look's wait.
        QTRY_VERIFY_WITH_TIMEOUT(shop.search.find(u"VC-91"_s, 10).total == 1, FolderWatch::kLocalPollMs / 3);
        QVERIFY(refreshed.count() > 0);
    }

    // On a share another till's write is found through the change journal at the next look:
    // one small file and the card it names are read, no other card is looked at.
    void anotherTillsWriteIsFoundThroughTheJournal()
    {
        using namespace Platform::FaultSeam;
        ShopFolder f;
        Shop shop;
        shop.appDir = f.appDir();
        shop.followFolder = true;
        IndexLoader loader(shop);
        loader.lookAsOnShare();
        loader.start();
        loader.wait();
        QSignalSpy refreshed(&loader, &IndexLoader::refreshed);

        Shop other;
        other.appDir = f.appDir();
        const Purchase sold {u"24"_s, 11, u"2006"_s, u"Пылесос"_s, u"4500"_s, {u"Пылесос"_s, u"VC-77"_s}};
        QVERIFY(other.cardStore().append(u"00000002.dat"_s, sold).ok());
        // The other till's note, which lands behind its write.
        QVERIFY(ChangeNotes::finish());
        startCounting();
        loader.refreshNow();
        QVERIFY(refreshed.wait(5000));
        const int opens = count(Call::Open);
        disarm();
        QVERIFY(!loader.lastLookWasWhole());
        QCOMPARE(loader.refreshReads(), 1);
        // The journal and the card, each opened twice where direct reads are refused.
        QVERIFY2(opens <= 4, qPrintable(QString::number(opens)));
        QVERIFY(refreshed.first().first().toBool());
        QCOMPARE(shop.search.find(u"VC-77"_s, 10).total, 1);
        QCOMPARE(contents(shop), start(f.appDir(), QString()).contents);

        refreshed.clear();
        loader.refreshNow();
        QVERIFY(refreshed.wait(5000));
        QVERIFY(!loader.lastLookWasWhole());
        QCOMPARE(loader.refreshReads(), 0);
    }

    // A journal that is not what was read before may have lost notes: every card is looked
    // at once, so a change it does not name is found, and then the journal is followed again.
    void brokenJournalMakesAWholeLook_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("cut") << u"cut"_s;
        QTest::newRow("started anew, longer than before") << u"anew"_s;
        QTest::newRow("garbled") << u"garbled"_s;
        QTest::newRow("missing") << u"missing"_s;
    }
    void brokenJournalMakesAWholeLook()
    {
        QFETCH(QString, damage);
        ShopFolder f;
        Shop shop;
        shop.appDir = f.appDir();
        shop.followFolder = true;
        IndexLoader loader(shop);
        loader.lookAsOnShare();
        loader.start();
        loader.wait();
        QSignalSpy refreshed(&loader, &IndexLoader::refreshed);
        Shop other;
        other.appDir = f.appDir();
        const Purchase sold {u"24"_s, 11, u"2006"_s, u"Пылесос"_s, u"4500"_s, {u"Пылесос"_s, u"VC-77"_s}};
        QVERIFY(other.cardStore().append(u"00000002.dat"_s, sold).ok());
        QVERIFY(other.cardStore().append(u"00000001.dat"_s, sold).ok());
        QVERIFY(ChangeNotes::finish());
        loader.refreshNow();
        QVERIFY(refreshed.wait(5000));
        QVERIFY(!loader.lastLookWasWhole());

        // Written by hand, as no journal tells.
        const QString card = f.baza() + u"00000003.dat"_s;
        const Purchase iron {u"25"_s, 11, u"2006"_s, u"Утюг"_s, u"900"_s, {u"Утюг"_s, u"HX-9"_s}};
        writeBytesOrDie(card, readBytes(card) + CardFile::encodePurchase(iron));
        const QString journal = ChangeJournal::pathIn(f.baza());
        const QByteArray was = readBytes(journal);
        if (damage == u"cut"_s)
            writeBytesOrDie(journal, was.left(was.size() - 10));
        else if (damage == u"anew"_s)
            writeBytesOrDie(journal, QByteArray("1766700000000 other 00000004.dat\n").repeated(8));
        else if (damage == u"garbled"_s)
            writeBytesOrDie(journal, was + QByteArray("\x01\xff no card\n", 11));
        else
            QVERIFY(QFile::remove(journal));
        refreshed.clear();
        loader.refreshNow();
        QVERIFY(refreshed.wait(5000));
        QVERIFY(loader.lastLookWasWhole());
        QCOMPARE(shop.search.find(u"HX-9"_s, 10).total, 1);
        QCOMPARE(contents(shop), start(f.appDir(), QString()).contents);

        refreshed.clear();
        loader.refreshNow();
        QVERIFY(refreshed.wait(5000));
        QVERIFY(!loader.lastLookWasWhole());
    }
};

QTEST_GUILESS_MAIN(TestIndexCache)
#include "test_index_cache.moc"
