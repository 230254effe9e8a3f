#include "buyer_index.h"
#include "card_format.h"
#include "card_scan.h"
#include "change_journal.h"
#include "change_notes.h"
#include "fault_seam.h"
#include "folder_watch.h"
#include "index_cache.h"
#include "index_loader.h"
#include "seen_cards.h"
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

// Where a part of the cache file starts, by its place in the file's table of parts: the
// folder, the records, the names, the sorted rows, the search index, the buyer index.
qsizetype partAt(const QByteArray& data, int part)
{
    quint64 offset = 0;
    std::memcpy(&offset, data.constData() + IndexCache::kHeaderSize + static_cast<qsizetype>(16) * part, sizeof offset);
    return static_cast<qsizetype>(offset);
}

// The checksum made right again after a change, as a hostile file would have it.
void resign(QByteArray& data)
{
    const quint64 sum = IndexCache::checksumOf(QByteArrayView(data).sliced(IndexCache::kHeaderSize));
    std::memcpy(data.data() + 48, &sum, sizeof sum);
}

void flip(QByteArray& data, qsizetype at, char bits = 0x01)
{
    data[at] = static_cast<char>(data[at] ^ bits);
}

// The bytes of a cache file after `change`, its checksum made right again when asked.
QByteArray damaged(QByteArray data, const QString& change)
{
    if (change == u"flip header"_s)
        flip(data, 20);
    else if (change == u"flip table of parts"_s)
        flip(data, IndexCache::kHeaderSize + 16 + 1);
    else if (change == u"flip record"_s)
        flip(data, partAt(data, 1) + 12);
    else if (change == u"flip name"_s)
        flip(data, partAt(data, 2) + 3);
    else if (change == u"flip search index"_s)
        flip(data, partAt(data, 4) + (partAt(data, 5) - partAt(data, 4)) / 2, 0x20);
    else if (change == u"flip buyer index"_s)
        flip(data, partAt(data, 5) + (data.size() - partAt(data, 5)) / 2, 0x20);
    else if (change == u"flip last byte"_s)
        flip(data, data.size() - 1);
    else if (change == u"cut"_s)
        data.chop(7);
    else if (change == u"cut to header"_s)
        data.truncate(40);
    else if (change == u"empty"_s)
        data.clear();
    else if (change == u"another version"_s) {
        const quint32 version = IndexCache::kVersion - 1;
        std::memcpy(data.data() + 8, &version, sizeof version);
        // The checksum of the body still holds: only the version tells it apart.
        resign(data);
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
        for (const char* c : {"flip header", "flip table of parts", "flip record", "flip name", "flip search index",
                              "flip buyer index", "flip last byte", "cut", "cut to header", "empty", "another version"})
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

    // The file written in pieces holds exactly the bytes made whole, however the pieces
    // fall: a card far bigger than a piece between two small ones.
    void writtenInPiecesAsMadeWhole()
    {
        SearchIndex::Part part;
        CardData small;
        small.card.surname = u"Малый"_s;
        CardData big;
        big.card.surname = u"Большой"_s;
        for (int i = 0; i < 200000; ++i)
            big.purchases.push_back({u"1"_s, 0, u"2020"_s, u"Товар"_s, u"10"_s, {u"Изделие"_s, u"SN-%1"_s.arg(i)}});
        part.addCard(small);
        part.addCard(big);
        part.addCard(small);
        SearchIndex search;
        search.append(std::move(part));
        IndexCache::Cards cards;
        for (int i = 1; i <= 3; ++i)
            cards.add(CardFile::fileNameFor(i).toStdString(), {i, 100, 5}, 7, true);
        QByteArray buyersFlat;
        BuyerIndex().appendFlat(buyersFlat);
        QTemporaryDir dir;
        const QString baza = dir.filePath(u"Baza"_s);
        const QString path = dir.filePath(u"cache/cards.index"_s);
        const QByteArray whole = IndexCache::serialize(baza, 1234, cards, search, buyersFlat);
        QVERIFY(whole.size() > qsizetype(8) << 20);
        QVERIFY(IndexCache::write(path, baza, 1234, cards, search, buyersFlat));
        QVERIFY(readBytes(path) == whole);
        QVERIFY(IndexCache::load(path, baza).valid());
    }

    void foldersApartOnlyWhereNoTextIsAreToldApart()
    {
        // A stray byte of a POSIX name, a lone surrogate of a Windows one: the local encoding
        // holds neither, and two such folders must not share a cache.
        QTemporaryDir dir;
        const QString one = dir.path() + u"/Baza"_s + QChar(char16_t(0xDC80));
        const QString two = dir.path() + u"/Baza"_s + QChar(char16_t(0xDC81));
        const SearchIndex search;
        const BuyerIndex buyers;
        QByteArray buyersFlat;
        buyers.appendFlat(buyersFlat);
        const QString path = dir.filePath(u"cards.index"_s);
        QVERIFY(IndexCache::write(path, one, 1, {}, search, buyersFlat));
        QVERIFY(IndexCache::load(path, one).valid());
        QVERIFY(!IndexCache::load(path, two).valid());
        QVERIFY(IndexCache::pathFor(dir.path(), one) != IndexCache::pathFor(dir.path(), two));
    }

    void changedCardsAreReadAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("reads");
        QTest::newRow("none") << u"none"_s << 0;
        QTest::newRow("card added") << u"add"_s << 1;
        // Rows are never taken out of a loaded index: a whole build numbers them anew.
        QTest::newRow("card removed") << u"remove"_s << kCards - 1;
        QTest::newRow("card grown") << u"grow"_s << 1;
        QTest::newRow("purchase appended to one of many") << u"append"_s << 1;
        QTest::newRow("three rewritten and one added") << u"several"_s << 4;
        QTest::newRow("same bytes, new time") << u"touch"_s << 1;
        QTest::newRow("same size and time, just after the reading") << u"racy"_s << 1;
    }
    void changedCardsAreReadAgain()
    {
        using namespace Platform::FaultSeam;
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
        const Purchase sold {u"24"_s, 11, u"2006"_s, u"Пылесос"_s, u"4500"_s, {u"Пылесос"_s, u"VC-42"_s}};
        if (change == u"add"_s) {
            writeBytesOrDie(f.baza() + u"00000009.dat"_s, serialChanged);
        } else if (change == u"remove"_s) {
            QVERIFY(QFile::remove(f.baza() + u"00000002.dat"_s));
        } else if (change == u"grow"_s) {
            writeBytesOrDie(card, serialChanged + "\r\n");
            QVERIFY(setModified(card, pastTime(0)));
        } else if (change == u"append"_s) {
            const QString copy = f.baza() + u"10000050.dat"_s;
            writeBytesOrDie(copy, readBytes(copy) + CardFile::encodePurchase(sold));
        } else if (change == u"several"_s) {
            for (const QString& name : {u"00000002.dat"_s, u"00000004.dat"_s, u"10000007.dat"_s}) {
                const QString path = f.baza() + name;
                writeBytesOrDie(path, readBytes(path) + CardFile::encodePurchase(sold));
            }
            writeBytesOrDie(f.baza() + u"00000009.dat"_s, readBytes(f.baza() + u"00000003.dat"_s));
        } else if (change == u"touch"_s) {
            QVERIFY(setModified(card, pastTime(5000)));
        } else if (change == u"racy"_s) {
            writeBytesOrDie(card, serialChanged);
            QVERIFY(setModified(card, justNow));
        }
        startCounting();
        const Start cached = start(f.appDir(), f.cache.path());
        const int opens = count(Call::Open);
        disarm();
        QCOMPARE(cached.reads, reads);
        // The cards read, the cache, and the new cache's temporary file when it is written.
        QVERIFY2(opens <= reads + 2, qPrintable(QString::number(opens)));
        const Start fresh = start(f.appDir(), QString());
        // A card added since the cache takes the next row, as between builds: buyers of
        // the same name may then stand in another order of their files.
        if (change == u"add"_s || change == u"several"_s)
            QCOMPARE(cached.unnamedView, fresh.unnamedView);
        else
            QCOMPARE(cached.contents, fresh.contents);
        // The cache written after those reads holds them; a card written just now is read
        // at every start until its time is past the racy window.
        const bool justWritten = change != u"grow"_s && change != u"touch"_s && change != u"remove"_s;
        QCOMPARE(start(f.appDir(), f.cache.path()).reads, justWritten ? reads : 0);
    }

    // A card written while the cache is made from the search index goes in once it is made;
    // the cache, made from before the write, has that card read again at the next start.
    void cardWrittenWhileTheCacheIsMadeIsFound()
    {
        ShopFolder f;
        Shop shop;
        shop.appDir = f.appDir();
        shop.indexCacheDir = f.cache.path();
        IndexLoader loader(shop);
        loader.start();
        loader.wait();
        const Purchase sold {u"24"_s, 11, u"2006"_s, u"Пылесос"_s, u"4500"_s, {u"Пылесос"_s, u"VC-55"_s}};
        QVERIFY(shop.cardStore().append(u"00000003.dat"_s, sold).ok());
        loader.waitForCache();
        QCOMPARE(shop.search.find(u"VC-55"_s, 10).total, 1);
        const Start next = start(f.appDir(), f.cache.path());
        QCOMPARE(next.reads, 1);
        QCOMPARE(next.contents, start(f.appDir(), QString()).contents);
    }

    // A cache whose checksum was made right after a change must still never be read out of
    // its bounds: every count and place is checked as the indexes are loaded from it.
    void resignedDamageNeverReadsOutOfBounds()
    {
        ShopFolder f;
        QCOMPARE(start(f.appDir(), f.cache.path()).reads, kCards);
        const QByteArray sound = readBytes(f.cacheFile());
        QTemporaryDir elsewhere;
        const QString path = elsewhere.path() + u"/cache"_s;
        int refused = 0;
        for (qsizetype at = 0; at < sound.size(); at += std::max<qsizetype>(1, sound.size() / 1500)) {
            for (const char bits : {char(0x01), char(0x80), char(0x7f)}) {
                QByteArray data = sound;
                flip(data, at, bits);
                resign(data);
                writeBytesOrDie(path, data);
                const IndexCache cache = IndexCache::load(path, f.baza());
                SearchIndex search;
                BuyerIndex buyers;
                if (!cache.valid() || !cache.loadIndexes(search, buyers)) {
                    ++refused;
                    QCOMPARE(search.cardCount(), 0);
                    QCOMPARE(buyers.buyerCount(), 0);
                    continue;
                }
                // Whatever was taken answers without reading out of its arrays.
                QCOMPARE(search.cardCount(), buyers.buyerCount());
                for (const QString& q : kQueries) {
                    for (const SearchIndex::Hit& h : search.find(q, 50).hits)
                        search.line(h);
                }
                search.forEachPurchase([](const IndexedPurchase&) {});
                for (int i = 0; i < buyers.viewCount(); ++i)
                    buyers.viewLine(i);
            }
        }
        QVERIFY(refused > 0);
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

    // The table of cards seen grows from empty past many rehashes, and a card taken out
    // neither hides the cards placed after it nor comes back unasked.
    void seenCardsHoldWhatWasSet()
    {
        SeenCards seen;
        // Names of several lengths: each ends where the next begins.
        const auto nameOf = [](int i) { return std::to_string(i) + ".dat"; };
        constexpr int kNames = 3000;
        for (int i = 0; i < kNames; ++i)
            seen.set(nameOf(i), {i, static_cast<qint64>(i) * 2, i % 7});
        for (int i = 0; i < kNames; i += 3)
            QVERIFY(seen.remove(nameOf(i)));
        QVERIFY(!seen.remove(nameOf(0)));
        QVERIFY(!seen.remove("00000000.dat"));
        seen.set(nameOf(3), {-1, 0, 0});
        // A time part no file system gives is not kept as another time.
        seen.set(nameOf(4), {4, 8, 1'000'000'000});
        QCOMPARE(seen.size(), kNames - kNames / 3 + 1);
        for (int i = 0; i < kNames; ++i) {
            const std::optional<IndexCache::Stamp> s = seen.find(nameOf(i));
            if (i == 3 || i == 4) {
                QVERIFY(s && s->size == -1);
            } else if (i % 3 == 0) {
                QVERIFY(!s);
            } else {
                QVERIFY(s);
                QCOMPARE(*s, (IndexCache::Stamp {i, static_cast<qint64>(i) * 2, i % 7}));
            }
        }
        int listed = 0;
        seen.forEach([&](std::string_view name, const IndexCache::Stamp& s) {
            ++listed;
            QVERIFY(seen.find(name) == s);
        });
        QCOMPARE(listed, seen.size());
        QVERIFY(!SeenCards().find("00000001.dat"));
    }

    // The clerk's rebuild, once the folder is followed, looks at every card and reads what
    // changed into the indexes in place, without a second pair of them; a card gone takes a
    // build. Either way the list is new, as after a build, and as a fresh start has it.
    void reloadReadsWhatChangedInPlace_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("reads");
        QTest::addColumn<bool>("build");
        QTest::newRow("none") << u"none"_s << 0 << false;
        QTest::newRow("purchase appended") << u"append"_s << 1 << false;
        QTest::newRow("card added") << u"add"_s << 1 << false;
        QTest::newRow("card removed") << u"remove"_s << 0 << true;
        QTest::newRow("card unreadable at first") << u"unreadable"_s << 1 << false;
    }
    void reloadReadsWhatChangedInPlace()
    {
        QFETCH(QString, change);
        QFETCH(int, reads);
        QFETCH(bool, build);
        ShopFolder f;
        const QString card = f.baza() + u"00000002.dat"_s;
        const QByteArray bytes = readBytes(card);
        Shop shop;
        shop.appDir = f.appDir();
        shop.followFolder = true;
        IndexLoader loader(shop);
        // As a card the system refused to read, and read once its permissions are put right,
        // which leaves its size and time as they were.
        if (change == u"unreadable"_s)
            Platform::FaultSeam::arm(Platform::FaultSeam::Call::Read, 1, EIO, Platform::FaultSeam::When::Before);
        loader.start();
        loader.wait();
        Platform::FaultSeam::disarm();
        QCOMPARE(loader.skipped().size(), size_t(change == u"unreadable"_s ? 1 : 0));
        const Purchase sold {u"24"_s, 11, u"2006"_s, u"Пылесос"_s, u"4500"_s, {u"Пылесос"_s, u"VC-77"_s}};
        if (change == u"append"_s)
            writeBytesOrDie(card, bytes + CardFile::encodePurchase(sold));
        else if (change == u"add"_s)
            writeBytesOrDie(f.baza() + u"00000009.dat"_s, bytes + CardFile::encodePurchase(sold));
        else if (change == u"remove"_s)
            QVERIFY(QFile::remove(card));
        QSignalSpy loaded(&loader, &IndexLoader::loaded);
        QSignalSpy progress(&loader, &IndexLoader::progressChanged);
        loader.reload();
        // As the window waits when it reads in the foreground.
        loader.wait();
        QCOMPARE(loaded.count(), 1);
        QVERIFY(!loader.running());
        QVERIFY(!loader.refreshing());
        // A build shows its progress; a look in place leaves the list in sight.
        QCOMPARE(progress.count() > 0, build);
        if (!build)
            QCOMPARE(loader.refreshReads(), reads);
        QVERIFY(loader.skipped().empty());
        const Start fresh = start(f.appDir(), QString());
        if (change == u"add"_s)
            QCOMPARE(contents(shop, false), fresh.unnamedView);
        else
            QCOMPARE(contents(shop), fresh.contents);
        QCOMPARE(shop.search.find(u"VC-77"_s, 10).total, change == u"append"_s || change == u"add"_s ? 1 : 0);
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
