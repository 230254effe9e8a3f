/*
 * Checks CardStore against real files in a temporary folder, with the disk altered between steps
 * to play a second till, a killed till, a protected folder or a full disk. A typical test writes a
 * card, opens it into an OpenCard, changes the disk and calls the store. It then compares the
 * outcome, the file's bytes, the folder's entries, the OpenCard's own copy of the bytes and what
 * the observer was told. Expected bytes come largely from the sample plus literal record lines.
 * Journal notes are written behind the card, so a test that reads the journal after a write first
 * calls ChangeNotes::finish().
 */
#include "card_format.h"
#include "card_lock.h"
#include "card_store.h"
#include "change_journal.h"
#include "change_notes.h"
#include "cp1251.h"
#include "fault_seam.h"
#include "file_messages.h"
#include "file_owner.h"
#include "lock_files.h"
#include "small_disk.h"
#include "test_data.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <sys/stat.h>

namespace {

// A folder's read-only flag stops nothing on Windows, and QFile::link makes a shortcut
// file there, not a symbolic link: those rows are Linux's alone.
#ifdef Q_OS_WIN
constexpr bool kLinux = false;
#else
constexpr bool kLinux = true;
#endif

// The card has two purchases, the first with four item lines. Several rows below depend on that
// shape, so a change to the data file means going through their line numbers and byte counts
// again.
QByteArray sample()
{
    return testData(QStringLiteral("records/card_petrov.dat"));
}

// The sample's lines, so a test can change one and write the file it expects without the
// writer under test.
QStringList sampleLines()
{
    QStringList lines = Cp1251::decode(sample()).split(QStringLiteral("\r\n"));
    // The file ends with a line end, so split() yields one empty string after the last line. It
    // has to go, because cp1251Lines() ends each line it is given and would otherwise add an empty
    // line to the expected file.
    lines.removeLast();
    return lines;
}

// What another till appends: two whole purchase records, as it writes them.
QByteArray vacuumRecord()
{
    // The layout is day, month, year, goods, sum, item count, then that many item lines. Here the
    // count " 2 " is followed by two lines, which makes the record whole. The spaces around the
    // month and the count belong to the format.
    return cp1251Lines({u"5", u" 2 ", u"2006", u"Пылесос", u"3500", u" 2 ", u"Пылесос", u"V-9"});
}

QByteArray kettleRecord()
{
    // With a count of " 0 " the record ends right there, so six lines are the shortest whole
    // purchase.
    return cp1251Lines({u"6", u" 2 ", u"2006", u"Чайник", u"700", u" 0 "});
}

// The same purchase as vacuumRecord(), as a value instead of bytes; the two must be changed
// together, as must kettle() and kettleRecord(). The month is a number here and " 2 " in the file.
// The item count is not set anywhere: it follows from the two addItemLine() calls.
Purchase vacuum()
{
    Purchase p;
    p.day = QStringLiteral("5");
    p.month = 2;
    p.year = QStringLiteral("2006");
    p.goods = u"Пылесос"_qs;
    p.sum = QStringLiteral("3500");
    p.addItemLine(u"Пылесос"_qs);
    p.addItemLine(QStringLiteral("V-9"));
    return p;
}

Purchase kettle()
{
    Purchase p;
    p.day = QStringLiteral("6");
    p.month = 2;
    p.year = QStringLiteral("2006");
    p.goods = u"Чайник"_qs;
    p.sum = QStringLiteral("700");
    return p;
}

// Gives an empty string when both are equal and the first difference found otherwise. Callers
// compare the result with QString(), so a failing test prints the reason instead of a bare false.
QString sameData(const CardData& a, const CardData& b)
{
    if (!(a.card == b.card))
        return QStringLiteral("card fields differ");
    if (a.birthMonthValid != b.birthMonthValid)
        return QStringLiteral("month validity differs");
    if (a.purchases != b.purchases)
        return QStringLiteral("purchases differ: %1 against %2").arg(a.purchases.size()).arg(b.purchases.size());
    return QString();
}

// The result of chmod is dropped, so a path that no longer exists is passed over. cleanup() relies
// on this after tests that remove the whole folder.
void setMode(const QString& path, int mode)
{
    ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode));
}

} // namespace

// Qt Test runs each private slot as a test, once for every row of the slot with the same name plus
// _data. init() and cleanup() run around each row, so no row sees files or observer calls of the
// one before.
class TestCardStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void open_data();
    void open();
    void saveAfterSecondWriter_data();
    void saveAfterSecondWriter();
    void takenInSurvivesRefusedWrite();
    void newCard_data();
    void newCard();
    void lockHeldElsewhere_data();
    void lockHeldElsewhere();
    void takenOverLockSweepsItsCard_data();
    void takenOverLockSweepsItsCard();
    void writeProtected_data();
    void writeProtected();
    void fullDisk();
    void append_data();
    void append();
    void appendToVanishedCardRefuses();
    void linkOrPipeNamedLikeACard_data();
    void linkOrPipeNamedLikeACard();
    void everyWriteIsJournalled();
    void writeStandsWhenJournalFails_data();
    void writeStandsWhenJournalFails();
    void quickWritesAreJournalledInOrder();

private:
    QString path(const QString& name) const { return m_baza + name; }
    void watch(CardStore& store);
    // Empty when the observer was called exactly once, for `name`, with what the file
    // now holds; otherwise what went wrong.
    QString observedMismatch(const QString& name) const;

    // One call of the observer. The data is a copy, so it can still be compared after the store
    // has returned and the card has changed.
    struct Seen
    {
        QString fileName;
        CardData now;
    };
    // Owned by the class: made in init() and deleted in cleanup(), since every row needs a folder
    // of its own while the test object lives through them all.
    QTemporaryDir* m_tmp = nullptr;
    // Ends with a slash, which path() relies on when it simply joins the name to it.
    QString m_baza;
    std::vector<Seen> m_seen;
};

void TestCardStore::init()
{
    m_tmp = new QTemporaryDir;
    QVERIFY(m_tmp->isValid());
    QVERIFY(QDir(m_tmp->path()).mkdir(QStringLiteral("Baza")));
    m_baza = m_tmp->path() + QStringLiteral("/Baza/");
    m_seen.clear();
}

void TestCardStore::cleanup()
{
    // Undoes the read-only modes some tests set, or the temporary folder could not be removed. The
    // folder comes first, because deleting its files needs write permission on the folder itself.
    // Entries get 0755 rather than 0644 because one of them may be a folder.
    setMode(m_baza, 0755);
    for (const QString& e : folderEntries(m_baza))
        setMode(m_baza + e, 0755);
    delete m_tmp;
    m_tmp = nullptr;
}

// Records every observer call in m_seen. The lambda holds a pointer to this object, which is fine
// as the stores are locals of a test and go before it does.
void TestCardStore::watch(CardStore& store)
{
    store.setObserver([this](const QString& fileName, const CardData& now) { m_seen.push_back({fileName, now}); });
}

// Compares what the observer was given with a fresh decode of the file, so a store that announced
// data other than what it wrote is caught. The size check comes first because front() needs an
// element. It looks in m_baza through path(), so it does not fit a store opened on another folder.
QString TestCardStore::observedMismatch(const QString& name) const
{
    if (m_seen.size() != 1)
        return QStringLiteral("observer called %1 times").arg(m_seen.size());
    if (m_seen.front().fileName != name)
        return QStringLiteral("observer told of ") + m_seen.front().fileName;
    return sameData(m_seen.front().now, CardFile::decode(readBytes(path(name))));
}

void TestCardStore::open_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // Written is the success status of open() too. The message column is not looked at in this
    // row, as the test returns before it compares messages.
    QTest::newRow("sample card") << QString() << int(StoreStatus::Written) << QString();
    QTest::newRow("missing file") << QStringLiteral("remove") << int(StoreStatus::NotFound)
                                  << u"Файл \"00000005.dat\" не найден."_qs;
    // A folder under the card's name counts as WriteProtected, while the message speaks of a file
    // that cannot be opened: status and text are checked separately.
    QTest::newRow("folder in place of the file") << QStringLiteral("folder") << int(StoreStatus::WriteProtected)
                                                 << u"Файл \"00000005.dat\" открыть не возможно."_qs;
    // NotFound is kept for a file missing from a folder that exists. When the folder itself is
    // gone the status is Other, and the user reads a different message.
    QTest::newRow("no Baza folder") << QStringLiteral("no Baza") << int(StoreStatus::Other)
                                    << u"Файл \"00000005.dat\" открыть не возможно."_qs;
}

// Opens one card, alters the disk, then opens a second card into the same OpenCard. That order
// shows that a failed open leaves the earlier card in place instead of a half-filled or empty one.
// The setup has to come after the first open, since "no Baza" removes both files.
void TestCardStore::open()
{
    QFETCH(QString, setup);
    QFETCH(int, status);
    QFETCH(QString, message);

    const QByteArray other = cp1251Lines({u"Сидоров", u"Пётр", u"", u"", u"", u"1", u" 0 ", u"1960"});
    QVERIFY(writeBytes(path(QStringLiteral("00000002.dat")), other));
    QVERIFY(writeBytes(path(QStringLiteral("00000005.dat")), sample()));
    CardStore store(m_baza);
    watch(store);
    OpenCard card;
    QVERIFY(store.open(QStringLiteral("00000002.dat"), card).ok());

    if (setup == QStringLiteral("remove")) {
        QVERIFY(QFile::remove(path(QStringLiteral("00000005.dat"))));
    } else if (setup == QStringLiteral("folder")) {
        QVERIFY(QFile::remove(path(QStringLiteral("00000005.dat"))));
        QVERIFY(QDir(m_baza).mkdir(QStringLiteral("00000005.dat")));
    } else if (setup == QStringLiteral("no Baza")) {
        QVERIFY(QDir(m_baza).removeRecursively());
    }
    const StoreOutcome out = store.open(QStringLiteral("00000005.dat"), card);

    QCOMPARE(int(out.status), status);
    QCOMPARE(out.fileName, QStringLiteral("00000005.dat"));
    // Holds for the successful row as well: opening is not a write, so the observer must stay
    // silent.
    QVERIFY(m_seen.empty());
    if (out.ok()) {
        QCOMPARE(card.fileName(), QStringLiteral("00000005.dat"));
        QCOMPARE(card.bytesOnDisk(), sample());
        QCOMPARE(card.data().card.surname, u"Петров"_qs);
        QCOMPARE(card.data().purchases.size(), size_t(2));
        // The outer parentheses are needed because the preprocessor would take the commas inside
        // the braces for further arguments of QCOMPARE.
        QCOMPARE(card.data().purchases[0].itemLines(),
                 (QStringList {u"Телевизор"_qs, QStringLiteral("A100200"), u"Пульт"_qs, QStringLiteral("P-17")}));
        return;
    }
    QCOMPARE(FileMessages::openFailed(out.fileName, out.fileError()), message);
    // The card open before stays as it was.
    QCOMPARE(card.fileName(), QStringLiteral("00000002.dat"));
    QCOMPARE(card.bytesOnDisk(), other);
    QCOMPARE(card.data().card.surname, u"Сидоров"_qs);
}

void TestCardStore::saveAfterSecondWriter_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QString>("change"); // "write", "remove", "dangling link", or nothing
    QTest::addColumn<QByteArray>("elsewhere"); // what "write" puts in the file
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("takenIn"); // how many of the vacuum and kettle records
    QTest::addColumn<bool>("recreated");

    const QByteArray card = sample();
    const QByteArray none;
    const int written = int(StoreStatus::Written);
    const int changed = int(StoreStatus::ChangedElsewhere);
    QStringList renamed = sampleLines();
    renamed[0] = u"Петровский"_qs;

    QTest::newRow("untouched") << card << QString() << none << written << 0 << false;
    QTest::newRow("one record appended") << card << QStringLiteral("write") << card + vacuumRecord() << written << 1
                                         << false;
    // Both records are taken in, in file order: the test expects the vacuum cleaner first and the
    // kettle second.
    QTest::newRow("two records appended")
        << card << QStringLiteral("write") << card + vacuumRecord() + kettleRecord() << written << 2 << false;
    QTest::newRow("appended after a last line without its end")
        << card.chopped(2) << QStringLiteral("write") << card + vacuumRecord() << written << 1 << false;
    QTest::newRow("card line changed") << card << QStringLiteral("write") << cp1251Lines(renamed) << changed << 0
                                       << false;
    // The card block is 8 lines and the first purchase 6 lines plus 4 item lines, so 8 + 10 = 18
    // lines keep the card and its first purchase and drop the second. What is left is a
    // well-formed card, yet the save must refuse, as the file no longer continues what was read.
    QTest::newRow("purchase removed") << card << QStringLiteral("write") << cp1251Lines(sampleLines().mid(0, 18))
                                      << changed << 0 << false;
    // Three lines of the six a purchase needs. An incomplete tail may be a record still being
    // written or damaged, so nothing is taken in and the save is refused.
    QTest::newRow("half a record appended")
        << card << QStringLiteral("write") << card + cp1251Lines({u"4", u" 1 ", u"2006"}) << changed << 0 << false;
    QTest::newRow("a whole record and half a one")
        << card << QStringLiteral("write") << card + vacuumRecord() + cp1251Lines({u"4", u" 1 ", u"2006"}) << changed
        << 0 << false;
    QTest::newRow("emptied") << card << QStringLiteral("write") << QByteArray("") << changed << 0 << false;
    QTest::newRow("file gone") << card << QStringLiteral("remove") << none << written << 0 << true;
    // The name of the vanished file is taken again before the save creates it.
    if (kLinux)
        QTest::newRow("file gone, name taken meanwhile")
            << card << QStringLiteral("dangling link") << none << changed << 0 << false;
}

// Plays two tills on one card: this one opens it, the other changes the file, then this one saves
// an edit. Whole records added at the end are merged and reported in takenIn, a vanished file is
// made again and reported in recreated, and other changes stop the save with ChangedElsewhere.
void TestCardStore::saveAfterSecondWriter()
{
    QFETCH(QByteArray, start);
    QFETCH(QString, change);
    QFETCH(QByteArray, elsewhere);
    QFETCH(int, status);
    QFETCH(int, takenIn);
    QFETCH(bool, recreated);

    const QString name = QStringLiteral("00000005.dat");
    QVERIFY(writeBytes(path(name), start));
    CardStore store(m_baza);
    watch(store);
    OpenCard card;
    QVERIFY(store.open(name, card).ok());

    if (change == QStringLiteral("write")) {
        QVERIFY(writeBytes(path(name), elsewhere));
    } else if (change == QStringLiteral("remove")) {
        QVERIFY(QFile::remove(path(name)));
    } else if (change == QStringLiteral("dangling link")) {
        QVERIFY(QFile::remove(path(name)));
        QVERIFY(QFile::link(m_tmp->path() + QStringLiteral("/elsewhere.dat"), path(name)));
    }
    // Read after the change and before the save: a refused save must leave the other till's
    // version, not the one this till opened.
    const QByteArray onDisk = readBytes(path(name));

    // The edit of this till. The work phone is the fifth line of the card block, which is why the
    // expected file below has "5" at index 4.
    CardFields fields = card.data().card;
    fields.workPhone = QStringLiteral("5");
    const std::vector<Purchase> purchases = card.data().purchases;
    const StoreOutcome out = store.save(card, fields, purchases, 1);

    QCOMPARE(int(out.status), status);
    QCOMPARE(out.fileName, name);
    QCOMPARE(out.recreated, recreated);
    const std::vector<Purchase> records {vacuum(), kettle()};
    // The column is a count of records from the front of the list: 0 expects none, 1 the vacuum
    // cleaner, 2 the vacuum cleaner and the kettle.
    QCOMPARE(out.takenIn, std::vector<Purchase>(records.begin(), records.begin() + takenIn));
    // The card must be the only entry, so a lock or temporary copy left behind fails the row,
    // whether the save went through or not.
    QCOMPARE(folderEntries(m_baza), QStringList {name});
    if (!out.ok()) {
        QCOMPARE(readBytes(path(name)), onDisk);
        QVERIFY(QFileInfo(path(name)).isSymLink() == (change == QStringLiteral("dangling link")));
        // After a refusal the open card still holds the bytes it was opened with. Had it moved on
        // to the new bytes, the other till's change would no longer show as a difference.
        QCOMPARE(card.bytesOnDisk(), start);
        QVERIFY(m_seen.empty());
        return;
    }

    QStringList lines = sampleLines();
    lines[4] = QStringLiteral("5");
    // Built from the full sample even in the row that starts without the last line end: a saved
    // card ends its last line again.
    QByteArray expected = cp1251Lines(lines);
    if (takenIn >= 1)
        expected += vacuumRecord();
    if (takenIn >= 2)
        expected += kettleRecord();
    QCOMPARE(readBytes(path(name)), expected);
    QCOMPARE(card.bytesOnDisk(), expected);
    QCOMPARE(sameData(card.data(), CardFile::decode(expected)), QString());
    // Must stay ahead of the second save below, because observedMismatch() accepts exactly one
    // observer call.
    QCOMPARE(observedMismatch(name), QString());

    // Saved again as the window then holds it: nothing is taken in twice.
    std::vector<Purchase> all = purchases;
    // save() is handed the complete list of purchases, so the caller has to add what was taken in,
    // as done here. The file must then come out byte for byte the same.
    all.insert(all.end(), out.takenIn.begin(), out.takenIn.end());
    const StoreOutcome again = store.save(card, fields, all, 1);
    QVERIFY(again.ok());
    QVERIFY(again.takenIn.empty());
    QVERIFY(!again.recreated);
    QCOMPARE(readBytes(path(name)), expected);
}

// Purchases taken in belong to the card even when the write then fails: the next save
// writes them and does not take them in again.
void TestCardStore::takenInSurvivesRefusedWrite()
{
    const QString name = QStringLiteral("00000005.dat");
    QVERIFY(writeBytes(path(name), sample()));
    CardStore store(m_baza);
    watch(store);
    OpenCard card;
    QVERIFY(store.open(name, card).ok());
    QVERIFY(writeBytes(path(name), sample() + vacuumRecord()));
    // A read-only file can still be read, so the save gets as far as finding the new record and is
    // stopped only when it writes.
    setMode(path(name), 0444);

    CardFields fields = card.data().card;
    fields.workPhone = QStringLiteral("5");
    std::vector<Purchase> purchases = card.data().purchases;
    const StoreOutcome refused = store.save(card, fields, purchases, 1);
    QCOMPARE(refused.status, StoreStatus::WriteProtected);
    QCOMPARE(refused.takenIn, std::vector<Purchase> {vacuum()});
    QCOMPARE(readBytes(path(name)), sample() + vacuumRecord());
    // The open card has moved on to the bytes that include the vacuum cleaner although the write
    // failed. This is what keeps the next save from reporting the same record as new.
    QCOMPARE(card.bytesOnDisk(), sample() + vacuumRecord());
    QVERIFY(m_seen.empty());

    setMode(path(name), 0644);
    // The caller's part of the bargain: takenIn was reported with the refusal, so the purchase is
    // now in its list. The next save then has to write it once and report nothing.
    purchases.push_back(vacuum());
    const StoreOutcome out = store.save(card, fields, purchases, 1);
    QVERIFY(out.ok());
    QVERIFY(out.takenIn.empty());
    QStringList lines = sampleLines();
    lines[4] = QStringLiteral("5");
    QCOMPARE(readBytes(path(name)), cp1251Lines(lines) + vacuumRecord());
    QCOMPARE(observedMismatch(name), QString());
}

void TestCardStore::newCard_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<int>("buyerCount");
    QTest::addColumn<bool>("noBaza");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("name");
    QTest::newRow("empty folder") << QStringList() << 0 << false << int(StoreStatus::Written)
                                  << QStringLiteral("00000001.dat");
    // The third name has its extension in capitals and still counts as taken, even where the file
    // system tells the two spellings apart. The first free name is therefore 00000004.dat,
    // although the buyer count passed in is only 1.
    QTest::newRow("names taken") << QStringList {QStringLiteral("00000001.dat"), QStringLiteral("00000002.dat"),
                                                 QStringLiteral("00000003.DAT")}
                                 << 1 << false << int(StoreStatus::Written) << QStringLiteral("00000004.dat");
    QTest::newRow("no Baza folder") << QStringList() << 0 << true << int(StoreStatus::Other)
                                    << QStringLiteral("00000001.dat");
}

void TestCardStore::newCard()
{
    QFETCH(QStringList, present);
    QFETCH(int, buyerCount);
    QFETCH(bool, noBaza);
    QFETCH(int, status);
    QFETCH(QString, name);

    for (const QString& p : present)
        QVERIFY(writeBytes(path(p), "x\r\n"));
    if (noBaza)
        QVERIFY(QDir(m_baza).removeRecursively());
    CardStore store(m_baza);
    watch(store);
    OpenCard card;
    CardFields fields;
    fields.surname = u"Кузнецов"_qs;
    fields.name = u"Илья"_qs;
    fields.birthDay = QStringLiteral("9");
    fields.birthYear = QStringLiteral("1980");
    // A default OpenCard has no file yet, so this save has to pick a name and create the file. The
    // name is reported in the outcome even when the creation fails.
    const StoreOutcome out = store.save(card, fields, {}, buyerCount);

    QCOMPARE(int(out.status), status);
    QCOMPARE(out.fileName, name);
    if (!out.ok()) {
        // A failed save leaves the card new, without a file name, so it is not tied to a file that
        // was never made.
        QVERIFY(card.isNew());
        QCOMPARE(out.osError, ENOENT);
        QCOMPARE(FileMessages::saveFailed(out.fileName, out.fileError()),
                 u"Файл \"00000001.dat\" сохранить не возможно."_qs);
        // The missing folder is reported, not created: a card saved into a fresh folder would be
        // cut off from the others.
        QVERIFY(!QFileInfo::exists(m_baza));
        QVERIFY(m_seen.empty());
        return;
    }
    const QByteArray expected = cp1251Lines({u"Кузнецов", u"Илья", u"", u"", u"", u"9", u" 0 ", u"1980"});
    QCOMPARE(readBytes(path(name)), expected);
    QCOMPARE(card.fileName(), name);
    QCOMPARE(card.bytesOnDisk(), expected);
    QCOMPARE(observedMismatch(name), QString());

    // From now on it is that file's card: the next save writes it again, no new name.
    fields.patronymic = u"Ильич"_qs;
    QVERIFY(store.save(card, fields, {}, buyerCount + 1).ok());
    // One file more than at the start after two saves. A second name picked for the same card
    // would make it two.
    QCOMPARE(folderEntries(m_baza).size(), present.size() + 1);
    QCOMPARE(CardFile::decode(readBytes(path(name))).card.patronymic, u"Ильич"_qs);
}

void TestCardStore::lockHeldElsewhere_data()
{
    QTest::addColumn<bool>("appending");
    QTest::newRow("save") << false;
    QTest::newRow("append") << true;
}

void TestCardStore::lockHeldElsewhere()
{
    QFETCH(bool, appending);
    const QString name = QStringLiteral("00000005.dat");
    QVERIFY(writeBytes(path(name), sample()));
    CardStore store(m_baza);
    // Long enough to see the lock is not let go of; the program waits longer.
    store.setLockWaitMs(100);
    watch(store);
    OpenCard card;
    QVERIFY(store.open(name, card).ok());
    CardFields fields = card.data().card;
    fields.workPhone = QStringLiteral("5");
    // Both attempts below go through this one lambda, so the second differs from the first only in
    // the lock being free.
    const auto write = [&] {
        return appending ? store.append(name, vacuum()) : store.save(card, fields, card.data().purchases, 1);
    };

    {
        // Another till is in the middle of writing this card.
        CardLock other(path(name));
        QCOMPARE(other.acquire(), CardLock::Result::Locked);
        const StoreOutcome out = write();
        QCOMPARE(out.status, StoreStatus::Busy);
        QCOMPARE(out.fileName, name);
        QCOMPARE(readBytes(path(name)), sample());
        // A busy save has no effect on the open card either, so the same call can simply be made
        // again. The other lock is let go at the end of this block, when its CardLock is
        // destroyed.
        QCOMPARE(card.bytesOnDisk(), sample());
        QVERIFY(m_seen.empty());
    }
    // Once it is done, the write goes through and leaves no lock behind.
    QVERIFY(write().ok());
    QStringList lines = sampleLines();
    if (!appending)
        lines[4] = QStringLiteral("5");
    QCOMPARE(readBytes(path(name)), cp1251Lines(lines) + (appending ? vacuumRecord() : QByteArray()));
    QCOMPARE(folderEntries(m_baza), QStringList {name});
    QCOMPARE(observedMismatch(name), QString());
}

void TestCardStore::takenOverLockSweepsItsCard_data()
{
    QTest::addColumn<bool>("appending");
    QTest::addColumn<bool>("lockLeft");
    QTest::newRow("save") << false << true;
    QTest::newRow("append") << true << true;
    QTest::newRow("save, no lock left") << false << false;
    QTest::newRow("append, no lock left") << true << false;
}

// A till killed in the middle of a replace leaves its lock and a copy of the card; the next
// write that takes the lock over removes that card's left-overs, and only that card's.
// Without a lock to take over, the folder is not searched at all.
void TestCardStore::takenOverLockSweepsItsCard()
{
    QFETCH(bool, appending);
    QFETCH(bool, lockLeft);
    const QString name = QStringLiteral("00000001.dat");
    QVERIFY(writeBytes(path(name), sample()));
    // A copy of this process's own identity with only the pid exchanged. Whatever else tells
    // owners apart matches this process, so the dead pid alone marks the lock as abandoned.
    FileOwner::Owner dead = FileOwner::self();
    dead.pid = deadPid();
    // The name of a temporary copy carries both the card and the owner. The two files here differ
    // only in the card, which shows that the sweep goes by card and not merely by dead owner.
    const QString mine = QString::fromLatin1(".00000001.dat.tmp-" + FileOwner::nameTag(dead) + "-0");
    const QString other = QString::fromLatin1(".00000002.dat.tmp-" + FileOwner::nameTag(dead) + "-0");
    QVERIFY(writeBytes(path(mine), "copy"));
    QVERIFY(writeBytes(path(other), "copy"));
    if (lockLeft)
        QVERIFY(writeBytes(CardLock::lockPath(path(name)), lockContent(dead)));

    CardStore store(m_baza);
    OpenCard card;
    QVERIFY(store.open(name, card).ok());
    const StoreOutcome out =
        appending ? store.append(name, vacuum()) : store.save(card, card.data().card, card.data().purchases, 1);
    QCOMPARE(out.status, StoreStatus::Written);
    // folderEntries() lists dot files too, and the comparison depends on order: names with a
    // leading dot come first, and the copy for card 1 sorts ahead of the one for card 2. That is
    // why it is prepended.
    QStringList left {other, name};
    if (!lockLeft)
        left.prepend(mine);
    QCOMPARE(folderEntries(m_baza), left);
    QCOMPARE(readBytes(path(name)), sample() + (appending ? vacuumRecord() : QByteArray()));
}

void TestCardStore::writeProtected_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("appendStatus");
    QTest::addColumn<int>("newStatus"); // -1: not tried
    const int wp = int(StoreStatus::WriteProtected);
    // A read-only file says nothing about whether another card can be created beside it, so the
    // new-card step is left out with -1. Only the read-only folder stops all three operations.
    QTest::newRow("read-only file") << QStringLiteral("file444") << wp << -1;
    // A purchase must not land in a card that saving would refuse to touch.
    if (kLinux)
        QTest::newRow("read-only folder") << QStringLiteral("folder555") << wp << wp;
    QTest::newRow("folder in place of the file") << QStringLiteral("folder") << wp << -1;
}

// Nothing on disk changes, as root too.
void TestCardStore::writeProtected()
{
    QFETCH(QString, kind);
    QFETCH(int, appendStatus);
    QFETCH(int, newStatus);

    const QString name = QStringLiteral("00000005.dat");
    QVERIFY(writeBytes(path(name), sample()));
    CardStore store(m_baza);
    watch(store);
    OpenCard card;
    QVERIFY(store.open(name, card).ok());
    if (kind == QStringLiteral("file444")) {
        setMode(path(name), 0444);
    } else if (kind == QStringLiteral("folder555")) {
        setMode(m_baza, 0555);
    } else {
        QVERIFY(QFile::remove(path(name)));
        QVERIFY(QDir(m_baza).mkdir(name));
    }
    // Taken once the obstacle is in place, so the comparisons below measure only what the store
    // did and not the setup.
    const QByteArray before = readBytes(path(name));
    const QStringList names = folderEntries(m_baza);

    CardFields fields = card.data().card;
    fields.workPhone = QStringLiteral("5");
    const StoreOutcome saved = store.save(card, fields, card.data().purchases, 1);
    QCOMPARE(saved.status, StoreStatus::WriteProtected);
    QCOMPARE(FileMessages::saveFailed(saved.fileName, saved.fileError()),
             u"Файл \"00000005.dat\" защищён от записи."_qs);
    QCOMPARE(readBytes(path(name)), before);
    QCOMPARE(folderEntries(m_baza), names);
    QVERIFY(m_seen.empty());

    const StoreOutcome appended = store.append(name, vacuum());
    QCOMPARE(int(appended.status), appendStatus);
    QCOMPARE(readBytes(path(name)), appended.ok() ? before + vacuumRecord() : before);
    QCOMPARE(folderEntries(m_baza), names);

    // A new card needs a new entry in the folder, so the read-only folder must refuse it, and the
    // card object must stay without a file name.
    if (newStatus >= 0) {
        OpenCard fresh;
        fields.surname = u"Кузнецов"_qs;
        const StoreOutcome created = store.save(fresh, fields, {}, 5);
        QCOMPARE(int(created.status), newStatus);
        QVERIFY(fresh.isNew());
        QCOMPARE(folderEntries(m_baza), names);
    }
}

void TestCardStore::fullDisk()
{
    SmallDisk disk(64);
    if (!disk.mounted())
        QSKIP(qPrintable(QStringLiteral("full-disk test skipped: ") + disk.why()));
    // The store works on the small disk, not in m_baza, so files and entries are compared here
    // directly, without path().
    const QString baza = disk.path() + QLatin1Char('/');
    const QString name = QStringLiteral("00000001.dat");
    QVERIFY(writeBytes(baza + name, sample()));
    CardStore store(baza);
    watch(store);
    OpenCard card;
    QVERIFY(store.open(name, card).ok());
    // Room for a lock file, none for a card with a long item line.
    QVERIFY(disk.fill(8192));
    const QStringList names = folderEntries(disk.path());
    Purchase big = vacuum();
    // In CP1251 these 40000 characters take 40000 bytes, well beyond the 8192 given to fill(). The
    // short line after it completes the pair, as item lines come in twos in this data.
    big.addItemLine(QString(40000, QLatin1Char('x')));
    big.addItemLine(QStringLiteral("1"));

    std::vector<Purchase> purchases = card.data().purchases;
    purchases.push_back(big);
    const StoreOutcome saved = store.save(card, card.data().card, purchases, 1);
    QCOMPARE(saved.status, StoreStatus::Other);
    QCOMPARE(saved.osError, ENOSPC);
    QCOMPARE(FileMessages::saveFailed(saved.fileName, saved.fileError()),
             u"Файл \"00000001.dat\" сохранить не возможно."_qs);
    QCOMPARE(readBytes(baza + name), sample());
    QCOMPARE(card.bytesOnDisk(), sample());
    // Compared after each of the three failed writes: a temporary copy or lock left on a full disk
    // would take up space and show up here as an extra name.
    QCOMPARE(folderEntries(disk.path()), names);

    const StoreOutcome appended = store.append(name, big);
    QCOMPARE(appended.status, StoreStatus::Other);
    QCOMPARE(appended.osError, ENOSPC);
    // The append must leave no part of the record behind. A torn tail would make the card's last
    // purchase unreadable or swallow the next one.
    QCOMPARE(readBytes(baza + name), sample());
    QCOMPARE(folderEntries(disk.path()), names);

    OpenCard fresh;
    const StoreOutcome created = store.save(fresh, card.data().card, {big}, 1);
    QCOMPARE(created.status, StoreStatus::Other);
    QCOMPARE(created.osError, ENOSPC);
    QVERIFY(fresh.isNew());
    QCOMPARE(folderEntries(disk.path()), names);
    QVERIFY(m_seen.empty());
}

void TestCardStore::append_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("card") << true << sample() << sample() + vacuumRecord();
    // Without the missing line end the record's first line would run on from the card's last one.
    // The append supplies it, so the result equals that of the row above.
    QTest::newRow("last line without its end") << true << sample().chopped(2) << sample() + vacuumRecord();
    // A card whose file vanished since the index was built: the record alone is written.
    // A torn last record is completed with empty lines up to its count, its own lines kept.
    const QByteArray shortOfItems = sample().chopped(5) + cp1251Lines({u" 4 ", u"Утюг", u"U-1"});
    // The last five bytes, the length of a count line such as " 0 " with its line end, give way to
    // a count of 4 followed by only two item lines. Two empty lines fill the gap. Without them the
    // reader would take the new record's first two lines for the missing items.
    QTest::newRow("last record short of items") << true << shortOfItems << shortOfItems + "\r\n\r\n" + vacuumRecord();
    QTest::newRow("torn, last line without its end")
        << true << shortOfItems.chopped(2) << shortOfItems + "\r\n\r\n" + vacuumRecord();
    const QByteArray shortOfLines = sample() + cp1251Lines({u"7", u" 1 ", u"2006"});
    // Day, month and year are there; goods, sum and item count are not. Three empty lines bring
    // the record to its six before the new one starts.
    QTest::newRow("last record short of lines")
        << true << shortOfLines << shortOfLines + "\r\n\r\n\r\n" + vacuumRecord();
    const QByteArray shortCard = cp1251Lines({u"Петров", u"Иван"});
    // Empty lines at the end would swallow the record as well: the card is written anew
    // without them.
    QTest::newRow("empty lines at the end") << true << sample() + "\r\n \r\n" << sample() + vacuumRecord();
    // Two of the card block's eight lines are present, so six empty ones are added. Otherwise the
    // purchase's day and month would be read as fields of the buyer.
    QTest::newRow("card block short") << true << shortCard
                                      << shortCard + QByteArray("\r\n").repeated(6) + vacuumRecord();
}

void TestCardStore::append()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, expected);

    const QString name = QStringLiteral("00000005.dat");
    if (exists)
        QVERIFY(writeBytes(path(name), start));
    CardStore store(m_baza);
    watch(store);
    OpenCard card;
    if (exists)
        QVERIFY(store.open(name, card).ok());

    const StoreOutcome out = store.append(name, vacuum());
    QVERIFY(out.ok());
    QCOMPARE(out.fileName, name);
    // Compared byte by byte, so apart from the repair each row describes, the append may not alter
    // what the card already held.
    QCOMPARE(readBytes(path(name)), expected);
    QCOMPARE(folderEntries(m_baza), QStringList {name});
    QCOMPARE(observedMismatch(name), QString());
    // An open card of that file is left to take the record in at its next save.
    QCOMPARE(card.bytesOnDisk(), start);
    if (!exists)
        return;
    // Read back, the new record is a purchase of its own, the last one.
    const CardData back = CardFile::decode(readBytes(path(name)));
    QVERIFY(!back.purchases.empty());
    QCOMPARE(back.purchases.back(), vacuum());
    // And the open card's next save takes it in as one.
    const StoreOutcome saved = store.save(card, card.data().card, card.data().purchases, 1);
    QVERIFY(saved.ok());
    // Exactly one record in each row, even where append() had to repair the file. With empty lines
    // at the end, the card was opened with bytes the file no longer starts with, and the save must
    // still see one added purchase and not a foreign change.
    QCOMPARE(int(saved.takenIn.size()), 1);
    QCOMPARE(saved.takenIn.front(), vacuum());
}

// A card deleted while the purchase was typed is not made again from the purchase alone:
// that file would read as a buyer without a name.
void TestCardStore::appendToVanishedCardRefuses()
{
    const QString name = QStringLiteral("00000005.dat");
    CardStore store(m_baza);
    watch(store);
    const StoreOutcome out = store.append(name, vacuum());
    QCOMPARE(out.status, StoreStatus::NotFound);
    QCOMPARE(FileMessages::storeFailed(out), u"Файл \"00000005.dat\" не найден."_qs);
    // No entry at all: besides not making the card, the refused append must not leave its lock in
    // the folder.
    QCOMPARE(folderEntries(m_baza), QStringList());
    QVERIFY(m_seen.empty());
}

void TestCardStore::linkOrPipeNamedLikeACard_data()
{
    // Crosses three kinds of entry with three operations, nine rows in all, because each operation
    // reaches the file in its own way and has to refuse by itself.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("operation");
    for (const char* kind : {"link out of Baza", "link to another card", "pipe"}) {
        for (const char* op : {"open", "save", "append"})
            QTest::addRow("%s, %s", kind, op) << QString::fromLatin1(kind) << QString::fromLatin1(op);
    }
}

// Anyone who may write the shared folder could otherwise make a till rewrite any file its
// user may write; and two names of one card would not exclude each other.
void TestCardStore::linkOrPipeNamedLikeACard()
{
    QFETCH(QString, kind);
    QFETCH(QString, operation);
    const QString name = QStringLiteral("00000005.dat");
    const QString outside = m_tmp->path() + QStringLiteral("/outside.txt");
    QVERIFY(writeBytes(outside, "not a card\r\n"));
    QVERIFY(writeBytes(path(QStringLiteral("00000001.dat")), sample()));
    QVERIFY(writeBytes(path(name), sample()));
    CardStore store(m_baza);
    store.setLockWaitMs(100);
    watch(store);
    OpenCard card;
    QVERIFY(store.open(name, card).ok());
    // The card was opened while it was still an ordinary file; only then is its name given to
    // something else. That is the only way the save row can start from a properly opened card.
    QVERIFY(QFile::remove(path(name)));
#ifdef Q_OS_WIN
    QSKIP("no symbolic links or pipes made on Windows");
#else
    // Opening a pipe for reading normally waits until someone opens it for writing, so a store
    // that opened it like a file would hang here. For the same reason the checks below never read
    // path(name) itself. The else reaches past the #endif to the QFile::link check, which makes
    // the entry for the two link kinds.
    if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path(name)).constData(), 0600), 0);
    else
#endif
    QVERIFY(QFile::link(kind == QLatin1String("link out of Baza") ? outside : path(QStringLiteral("00000001.dat")),
                        path(name)));

    StoreOutcome out;
    if (operation == QLatin1String("open")) {
        OpenCard other;
        out = store.open(name, other);
    } else if (operation == QLatin1String("save")) {
        CardFields fields = card.data().card;
        fields.workPhone = QStringLiteral("5");
        out = store.save(card, fields, card.data().purchases, 1);
    } else {
        out = store.append(name, vacuum());
    }
    QVERIFY(!out.ok());
    QCOMPARE(out.fileName, name);
    // Both message functions must give the same text whatever the operation was, since the cause
    // is the entry itself and not what was being done with it.
    QCOMPARE(FileMessages::storeFailed(out), u"Файл \"00000005.dat\" не является обычным файлом."_qs);
    QCOMPARE(FileMessages::storeOpenFailed(out), u"Файл \"00000005.dat\" не является обычным файлом."_qs);
    QCOMPARE(readBytes(outside), QByteArray("not a card\r\n"));
    QCOMPARE(readBytes(path(QStringLiteral("00000001.dat"))), sample());
    // The entry is still what the test put there: a save that replaced the link with an ordinary
    // file would pass the content checks above but fail here.
    QVERIFY(QFileInfo(path(name)).isSymLink() == (kind != QLatin1String("pipe")));
    QVERIFY(m_seen.empty());
}

// Supplies main() with a core application and no GUI. The tests defined below it run as well,
// because Qt Test finds them through the class's slots and not by their place in the source.
QTEST_GUILESS_MAIN(TestCardStore)
// Save, append and new card each leave one line naming the card, which a reader finds
// from where it last read, without the cards it already had.
void TestCardStore::everyWriteIsJournalled()
{
    const QString name = QStringLiteral("00000005.dat");
    QVERIFY(writeBytes(path(name), sample()));
    CardStore store(m_baza);
    // Reading from offset 0 with no last line is how a reader starts. Before any write, that gives
    // no names and no demand to look through every card.
    const ChangeJournal::Tail none = ChangeJournal::readSince(m_baza, 0, {});
    QVERIFY(none.names.empty());
    QVERIFY(!none.lookAtEveryCard);

    QVERIFY(store.append(name, vacuum()).ok());
    // The append has returned, but its line may still be waiting to be written. Without this wait
    // the read below could come too early and find nothing.
    QVERIFY(ChangeNotes::finish());
    const ChangeJournal::Tail first = ChangeJournal::readSince(m_baza, 0, {});
    QCOMPARE(first.names, std::vector<QByteArray> {"00000005.dat"});
    QVERIFY(!first.lookAtEveryCard);

    OpenCard fresh;
    CardFields fields;
    fields.surname = QStringLiteral("Orlov");
    const StoreOutcome made = store.save(fresh, fields, {}, 1);
    QVERIFY(made.ok());
    OpenCard card;
    QVERIFY(store.open(name, card).ok());
    QVERIFY(store.save(card, card.data().card, {kettle()}, 2).ok());
    QVERIFY(ChangeNotes::finish());
    // Carries on from the offset and last line of the first read. The append's line must not come
    // back, so 00000005.dat appears once, for the save, after the new card.
    const ChangeJournal::Tail next = ChangeJournal::readSince(m_baza, first.offset, first.lastLine);
    QCOMPARE(next.names, (std::vector<QByteArray> {QFile::encodeName(made.fileName), "00000005.dat"}));
    QVERIFY(!next.lookAtEveryCard);
    // The reader ends at the very end of the journal, so its next read starts with the first line
    // not yet seen.
    QCOMPARE(next.offset, QFileInfo(ChangeJournal::pathIn(m_baza)).size());
    // The journal just measured is not among these entries: folderEntries() leaves it out, which
    // is why tests can compare the folder with card names alone.
    QCOMPARE(folderEntries(m_baza), (QStringList {made.fileName, name}));
}

// The card is the truth: a journal that cannot be written never fails the write it tells of.
void TestCardStore::writeStandsWhenJournalFails_data()
{
    using Platform::FaultSeam::Call;
    QTest::addColumn<int>("call");
    QTest::addColumn<bool>("save");
    QTest::newRow("append, write") << int(Call::Write) << false;
    QTest::newRow("append, fsync") << int(Call::Fsync) << false;
    QTest::newRow("append, link") << int(Call::Link) << false;
    QTest::newRow("save, write") << int(Call::Write) << true;
    QTest::newRow("save, rename") << int(Call::Rename) << true;
}

void TestCardStore::writeStandsWhenJournalFails()
{
    using namespace Platform::FaultSeam;
    QFETCH(int, call);
    QFETCH(bool, save);
    const QString name = QStringLiteral("00000005.dat");
    QVERIFY(writeBytes(path(name), sample()));
    // A journal past its size is started anew by a replace, which renames.
    if (call == int(Call::Rename))
        QVERIFY(writeBytes(ChangeJournal::pathIn(m_baza), QByteArray(ChangeJournal::kLongestBytes, '\n')));
    CardStore store(m_baza);
    // Armed once the card has landed: every call of that kind from then on fails.
    store.setObserver([call](const QString&, const CardData&) {
        // Arming inside the observer spares the card's own calls. Armed before the save or append,
        // the same EIO would hit the card write, and the test would no longer be about the
        // journal.
        arm(static_cast<Call>(call), 1, EIO, When::Before);
        // Registers 39 more failures, nth 1 to 39, so that a second attempt at the journal fails
        // as well and does not succeed unnoticed.
        for (int nth = 1; nth < 40; ++nth)
            alsoFail(static_cast<Call>(call), nth, EIO, When::Before);
    });
    StoreOutcome out;
    if (save) {
        OpenCard card;
        QVERIFY(store.open(name, card).ok());
        out = store.save(card, card.data().card, {kettle()}, 1);
    } else {
        out = store.append(name, vacuum());
    }
    // The journal is written behind the card: its failure is met before the seam is let go.
    QVERIFY(ChangeNotes::finish());
    disarm();
    QCOMPARE(int(out.status), int(StoreStatus::Written));
    // The save was given the kettle as the complete list, so the sample's two purchases are
    // replaced by it. The append only adds to the bytes that were there.
    QCOMPARE(readBytes(path(name)),
             save ? CardFile::encodeCard(CardFile::decode(sample()).card, {kettle()}) : sample() + vacuumRecord());
    // Holds in the rename row too, where the journal was filled beforehand: it consists of line
    // ends alone, and empty lines give no names.
    QVERIFY(ChangeJournal::readSince(m_baza, 0, {}).names.empty());
    QCOMPARE(folderEntries(m_baza), QStringList {name});
}

// Writes made while another till holds the journal queue up behind the card writes, which
// are not kept waiting, and land in the order the cards were written.
void TestCardStore::quickWritesAreJournalledInOrder()
{
    // Deliberately not in ascending order, so a journal sorted by name could not pass for one kept
    // in the order of writing.
    const std::vector<QByteArray> order {"00000007.dat", "00000003.dat", "00000009.dat", "00000001.dat",
                                         "00000005.dat"};
    for (const QByteArray& name : order)
        QVERIFY(writeBytes(path(QFile::decodeName(name)), sample()));
    CardStore store(m_baza);
    // Holds the lock on the journal, not on a card. The card writes in the loop must therefore
    // succeed while no line can yet be added for them.
    CardLock other(ChangeJournal::pathIn(m_baza));
    QCOMPARE(int(other.acquire()), int(CardLock::Result::Locked));
    for (size_t i = 0; i < order.size(); ++i) {
        const QString name = QFile::decodeName(order[i]);
        // Even positions append and odd ones save, so 7, 9 and 5 are appended to and 3 and 1 are
        // saved. Both kinds of write have to share one queue to keep the order.
        if (i % 2 == 0) {
            QVERIFY(store.append(name, vacuum()).ok());
        } else {
            OpenCard card;
            QVERIFY(store.open(name, card).ok());
            QVERIFY(store.save(card, card.data().card, {kettle()}, 9).ok());
        }
    }
    // Has to come before finish(): the waiting lines cannot be written while this lock is held.
    QVERIFY(other.release());
    QVERIFY(ChangeNotes::finish());
    const ChangeJournal::Tail tail = ChangeJournal::readSince(m_baza, 0, {});
    QCOMPARE(tail.names, order);
    QVERIFY(!tail.lookAtEveryCard);
    // Five line ends for five writes, so no line was written twice or run together with another,
    // which the list of names alone might not show.
    QCOMPARE(readBytes(ChangeJournal::pathIn(m_baza)).count('\n'), qsizetype(order.size()));
}

#include "test_card_store.moc"
